#pragma once

// Every control of the user-interface object model.

#include "platform/ui/button.h"         // IWYU pragma: export
#include "platform/ui/image_view.h"     // IWYU pragma: export
#include "platform/ui/pop_up_button.h"  // IWYU pragma: export
#include "platform/ui/text_field.h"     // IWYU pragma: export
#include "platform/ui/text_view.h"      // IWYU pragma: export
