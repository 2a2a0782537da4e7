#pragma once

// Encodes an image as WebP with the encoder's own steps, in a fixed order: configuration from
// the default preset, the caller's adjustments, validation, picture, pixel import, conversion,
// clean-up of transparent areas, encoding into memory.

#include <functional>
#include <optional>
#include <string>

#include "platform/value.h"
#include "platform/webp.h"

namespace menuvia {

class Image;

// What stopped the encoder from starting. The domain is the main bundle's identifier followed
// by ".errorDomain"; the descriptions are fixed texts.
struct WebpError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;
};

inline constexpr int kWebpErrorCode = -101;
inline constexpr const char* kWebpPresetFailed = "Configuration preset failed to initialize.";
inline constexpr const char* kWebpConfigOutOfRange =
    "One or more configuration parameters are beyond their valid ranges.";
inline constexpr const char* kWebpPictureVersionMismatch =
    "Failed to initialize structure. Version mismatch.";

class WebpConverter {
  public:
    // Receives the configuration after the preset is applied and may change any field but the
    // image hint, which is reset afterwards.
    using ConfigBlock = std::function<void(platform::webp::Config&)>;

    // The WebP file of the image. Nothing when the configuration or the picture could not be
    // set up (then error, when given, says which) or when the pixels could not be encoded (then
    // error stays empty).
    static std::optional<platform::Data> convertImageToWebP(const Image& image,
                                                            const ConfigBlock& configBlock,
                                                            std::optional<WebpError>* error);
};

// The conversion command's settings: lossy, method 4, the preset's quality of 75.
void webpConfigBlock(platform::webp::Config& config);

}  // namespace menuvia
