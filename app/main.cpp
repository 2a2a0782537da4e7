#include "platform/log.h"

int main() {
    platform::log::setProgramName("MenuviaPro");
    platform::log::info("starting");
    return 0;
}
