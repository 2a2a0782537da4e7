#pragma once

// The agent of a program run without a person, answering from a script: one line per expected
// prompt, met in order (the format is described in docs/user-agent.md):
//
//   alert "Warm reminder" -> button 1
//   alert ~"Sonoma" -> suppress button "OK"
//   alert "Please give this directory a name:" -> text "Projects" button 1
//   panel open -> choose "/Users/me/Documents"
//   panel save -> popup "png" save "/Users/me/Desktop/untitled.png"
//   menu -> pick "Copy Files To ... > Documents"
//   panel -> cancel
//
// Prompts the script does not expect, and answers that cannot be carried out, are logged and
// cancelled.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/scripted_user_agent.h"

namespace platform::ui {

// Adds the expectations of an answer script to the agent. On a malformed line, adds nothing,
// sets error to a message naming the line and returns false.
bool parseAnswerScript(std::string_view text, ScriptedUserAgent& agent, std::string* error);

class ScriptFileUserAgent : public ScriptedUserAgent {
  public:
    // The agent of the script in file, or nullptr with error set when it cannot be read or
    // parsed.
    static std::shared_ptr<ScriptFileUserAgent> load(const std::filesystem::path& file,
                                                     std::string* error);

    ScriptFileUserAgent() { setLogsFailures(true); }

    // With echo on (MENUVIA_ECHO_PROMPTS=1 when loaded), every prompt is printed to standard
    // output as the terminal agent would show it, before the script answers it, so that an
    // unattended run can be followed.
    void setEchoesPrompts(bool echoes) { echoesPrompts_ = echoes; }
    void answerPrompt(Prompt& prompt) override;

  private:
    bool echoesPrompts_ = false;
};

}  // namespace platform::ui
