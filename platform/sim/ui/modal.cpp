/*
 * Names each presentation for prompt descriptions; a value outside the enumeration is named modal.
 */
#include "platform/ui/modal.h"

namespace platform::ui {

const char* describe(Presentation presentation) {
    switch (presentation) {
        case Presentation::Modal:
            return "modal";
        case Presentation::Sheet:
            return "sheet";
        case Presentation::Asynchronous:
            return "asynchronous";
        case Presentation::PopUp:
            return "pop-up";
    }
    return "modal";
}

}  // namespace platform::ui
