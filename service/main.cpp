#include "platform/log.h"

int main() {
    platform::log::setProgramName("MenuviaService");
    platform::log::info("starting");
    return 0;
}
