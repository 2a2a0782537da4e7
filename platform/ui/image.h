#pragma once

// An image as controls, menu items and the status item hold it. Nothing is drawn: an image
// records where it came from (a resource name, a file, an application's or file's icon), the
// size it is shown at and, when it was made from data, those bytes.

#include <string>

#include "platform/ui/geometry.h"
#include "platform/value.h"

namespace platform::ui {

struct Image {
    std::string name;  // what the image shows, e.g. "menuIcon" or "/path/of/file.png"
    Size size;         // in points; 0 x 0 until set or known
    bool isTemplate = false;
    Data representation;  // the encoded bytes when the image was made from data

    friend bool operator==(const Image&, const Image&) = default;
};

}  // namespace platform::ui
