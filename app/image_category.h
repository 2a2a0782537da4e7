#pragma once

// The image object the conversions work with: a picture loaded from a file, which hands its
// pixels to the encoders, and the image extension (CGImage, imageWithInsets).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/image.h"

namespace menuvia {

// Distances added around an image, in pixels.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

class Image {
  public:
    // The picture the file holds, judged by its content (the first frame or primary image);
    // nothing when the file cannot be read or is not an image. error, when given, says why.
    static std::optional<Image> initWithContentsOfFile(const std::string& path,
                                                       std::string* error = nullptr);
    // The picture encoded in data, as initWithContentsOfFile reads it.
    static std::optional<Image> initWithData(std::span<const std::uint8_t> data,
                                             std::string* error = nullptr);
    // Nothing when the bitmap is not a complete picture.
    static std::optional<Image> withBitmap(platform::Bitmap bitmap);

    int width() const { return bitmap_->width; }
    int height() const { return bitmap_->height; }

    // The pixels, shared and never changed after the image is made, so handing them out costs
    // nothing; a caller that needs other layouts converts a copy.
    std::shared_ptr<const platform::Bitmap> CGImage() const { return bitmap_; }

    // A larger picture with the receiver drawn over a transparent margin: width plus left plus
    // right, height plus top plus bottom. Insets are rounded to whole pixels; negative ones crop.
    // Nothing when the result would have no pixels or be too large.
    std::optional<Image> imageWithInsets(const EdgeInsets& insets) const;

  private:
    explicit Image(std::shared_ptr<const platform::Bitmap> bitmap) : bitmap_(std::move(bitmap)) {}

    std::shared_ptr<const platform::Bitmap> bitmap_;
};

}  // namespace menuvia
