-- Installed by Menuvia into its Application Scripts folder. Scripts there run outside the
-- application's sandbox, which is how Menuvia starts programs it cannot start itself.

on doShellScript(commandText)
	do shell script commandText
end doShellScript
