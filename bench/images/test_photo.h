#pragma once

// The benchmark's input: a 12-megapixel picture with the texture of a photograph (smooth
// gradients, shapes with edges and sensor-like noise), written as PNG and as JPEG.

#include <string>

namespace menuvia::bench {

inline constexpr int kPhotoWidth = 4000;
inline constexpr int kPhotoHeight = 3000;

// Writes NAME.png and NAME.jpg (quality 90) into the folder, scale times the default size on
// each side (2 makes 48 megapixels); false when either failed.
bool writeTestPhotos(const std::string& folder, const std::string& name, int scale = 1);
// The same picture as NAME.bmp (24 bits a pixel), NAME-8.bmp (a palette of 256 colours),
// NAME-16.bmp (5-6-5 bit fields), NAME-32.bmp (a fourth byte of zero), NAME-os2.bmp and
// NAME-os2-8.bmp (the oldest, 12-byte header; 24 bits and a palette of 256), rows bottom up.
bool writeTestBmp(const std::string& folder, const std::string& name, int scale = 1);
// The same picture as NAME.heic.
bool writeTestHeic(const std::string& folder, const std::string& name, int scale = 1);

}  // namespace menuvia::bench
