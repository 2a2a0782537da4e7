#include "app/entry.h"
#include "platform/program.h"
#include "platform/ui/user_agent.h"

int main(int argc, char** argv) {
    platform::initializeProgram(argc, argv, "MenuviaPro");
    platform::ui::installDefaultUserAgent(argc, argv);
    return menuvia::applicationMain(argc, argv);
}
