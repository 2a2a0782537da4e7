/*
 * A control that keeps one optional image and a scaling mode, each returned by its getter exactly
 * as last set.
 */
#pragma once

// An image view shows one image, scaled into its frame.

#include <optional>
#include <utility>

#include "platform/ui/control.h"
#include "platform/ui/image.h"

namespace platform::ui {

enum class ImageScaling { ProportionallyDown, AxesIndependently, None, ProportionallyUpOrDown };

class ImageView : public Control {
  public:
    using Control::Control;

    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image) { image_ = std::move(image); }
    ImageScaling imageScaling() const { return scaling_; }
    void setImageScaling(ImageScaling scaling) { scaling_ = scaling; }

  private:
    // Empty until setImage is called; passing std::nullopt empties it again.
    std::optional<Image> image_;
    ImageScaling scaling_ = ImageScaling::ProportionallyDown;
};

}  // namespace platform::ui
