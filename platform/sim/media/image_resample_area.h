#pragma once

#include <optional>
#include <string>

#include "platform/image.h"

namespace platform::sim::media {

// resampleBitmap of the part of the bitmap from its top left corner to (right, bottom), both
// fractions of its size: a shrunk bitmap whose last blocks were partial stands for a little more
// than the picture, and only the picture's part may be stretched to the wanted size.
std::optional<Bitmap> resampleArea(const Bitmap& bitmap, int width, int height, float right,
                                   float bottom, std::string* error);

}  // namespace platform::sim::media
