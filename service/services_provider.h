#pragma once

// The Services that MenuviaService offers on a selected text: translation in the user's browser
// by Baidu's or Google's web translator, a QR code of the text on the general pasteboard, and
// reading the text aloud.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pasteboard.h"
#include "platform/qrcode.h"

namespace menuvia::service {

// The ports the provider is registered under.
inline constexpr const char* kBaiduPort = "TranslatebyBaidu";
inline constexpr const char* kGooglePort = "TranslatebyGoogle";
inline constexpr const char* kQRCodePort = "ChangeToQRCode";

// The QR image on the pasteboard is this many pixels wide and high.
inline constexpr int kQRCodeImageSize = 200;

// The handlers take the service pasteboard, the declaration's user data (unused) and an error
// text (never set: a request that cannot be served does nothing, or writes one log line where
// the user would otherwise not know why). A pasteboard without text is left alone.
class VXServicesProvider {
  public:
    void translatebyBaidu(platform::Pasteboard& pasteboard, const std::string& userData,
                          std::string& error);
    void translatebyGoogle(platform::Pasteboard& pasteboard, const std::string& userData,
                           std::string& error);
    // Blocks until the speech tool has spoken the text.
    void readingAloud(platform::Pasteboard& pasteboard, const std::string& userData,
                      std::string& error);
    // Replaces the general pasteboard's contents with the QR code as PNG data, only when the
    // code could be made.
    void changeToQRCode(platform::Pasteboard& pasteboard, const std::string& userData,
                        std::string& error);

    static bool AllIsEnglish(std::string_view text);
    // A level-Q code of the text's UTF-8 bytes, one pixel per module with the standard quiet
    // zone; nothing when the text is too long for a QR code.
    static std::optional<platform::QrImage> generateQRCodeImageWithString(std::string_view text);
    // The picture at exactly width × height: every module the same whole number of pixels, as
    // many as fit, centred on white. Nothing for nothing, or for a size the code does not fit.
    static std::optional<platform::QrImage> resizeCodeImage(
        const std::optional<platform::QrImage>& image, double width, double height);
};

// Registers the provider under the three ports, in the order Baidu, Google, QR code.
void registerServicesProvider(const std::shared_ptr<VXServicesProvider>& provider);

}  // namespace menuvia::service
