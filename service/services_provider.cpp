#include "service/services_provider.h"

#include <cmath>
#include <string>

#include "platform/services.h"
#include "platform/task.h"
#include "platform/workspace.h"
#include "service/text_scan.h"
#include "service/translation_address.h"

namespace menuvia::service {
namespace {

constexpr const char* kSpeechTool = "/usr/bin/say";

// Longer addresses are not opened: browsers cut or refuse them well before this, and the
// translators' pages take only a few thousand characters of text anyway.
constexpr std::size_t kMaxAddressLength = std::size_t{64} * 1024;

// An argument longer than this cannot reach a program on Linux (MAX_ARG_STRLEN is 128 KiB).
constexpr std::size_t kMaxArgumentLength = std::size_t{128} * 1024 - 1;

// The pasteboard's text; nothing when it has none, or holds bytes that are no text (error then
// says so).
std::optional<std::string> textOn(const platform::Pasteboard& pasteboard, std::string& error) {
    auto text = pasteboard.string(platform::pasteboard_type::String);
    if (text && !isValidUTF8(*text)) {
        error = "the pasteboard's text is not UTF-8; nothing done";
        return std::nullopt;
    }
    return text;
}

void openTranslation(const std::string& address, std::string& error) {
    if (address.size() > kMaxAddressLength) {
        error = "the text is too long to translate (" + std::to_string(address.size()) +
                " bytes of address)";
        return;
    }
    platform::Workspace::shared().openURL(address);
}

int pixels(double size) {
    return std::isfinite(size) && size >= 1 && size <= platform::kMaxQrImagePixels
               ? static_cast<int>(size)
               : 0;
}

}  // namespace

// A text that cannot be served is refused through error: the one who asked (and the log of the
// services layer) learns why.
void VXServicesProvider::translatebyBaidu(platform::Pasteboard& pasteboard, const std::string&,
                                          std::string& error) {
    if (const auto text = textOn(pasteboard, error)) {
        openTranslation(baiduTranslationAddress(*text), error);
    }
}

void VXServicesProvider::translatebyGoogle(platform::Pasteboard& pasteboard, const std::string&,
                                           std::string& error) {
    if (const auto text = textOn(pasteboard, error)) {
        openTranslation(googleTranslationAddress(*text), error);
    }
}

void VXServicesProvider::readingAloud(platform::Pasteboard& pasteboard, const std::string&,
                                      std::string& error) {
    const auto text = textOn(pasteboard, error);
    if (!text) {
        return;
    }
    // After "--" nothing is taken for an option. A text that cannot be one argument (too long,
    // or holding NUL) is handed over on standard input, which the tool reads when given none.
    std::vector<std::string> arguments;
    platform::TaskOptions options;
    if (text->size() <= kMaxArgumentLength && text->find('\0') == std::string::npos) {
        arguments = {"--", *text};
    } else {
        options.standardInput = *text;
    }
    const auto result = platform::runTask(kSpeechTool, arguments, options);
    if (!result.succeeded()) {
        error =
            "the speech tool failed (" +
            (result.launched ? "status " + std::to_string(result.exitStatus) : result.launchError) +
            ")";
    }
}

void VXServicesProvider::changeToQRCode(platform::Pasteboard& pasteboard, const std::string&,
                                        std::string& error) {
    const auto text = textOn(pasteboard, error);
    if (!text) {
        return;
    }
    const auto image =
        resizeCodeImage(generateQRCodeImageWithString(*text), kQRCodeImageSize, kQRCodeImageSize);
    const auto png = image ? platform::pngData(*image) : std::vector<std::uint8_t>{};
    if (png.empty()) {
        error = "no QR code for a text of " + std::to_string(text->size()) +
                " bytes (too long for level Q)";
        return;
    }
    auto general = platform::Pasteboard::general();
    general.clearContents();
    general.setData(png, platform::pasteboard_type::PNG);
}

bool VXServicesProvider::AllIsEnglish(std::string_view text) {
    return service::AllIsEnglish(text);
}

std::optional<platform::QrImage> VXServicesProvider::generateQRCodeImageWithString(
    std::string_view text) {
    platform::QrOptions options;
    options.correction = platform::QrErrorCorrection::Quartile;
    return platform::qrCodeImage(text, options);
}

std::optional<platform::QrImage> VXServicesProvider::resizeCodeImage(
    const std::optional<platform::QrImage>& image, double width, double height) {
    if (!image) {
        return std::nullopt;
    }
    return platform::scaledToFit(*image, pixels(width), pixels(height));
}

void registerServicesProvider(const std::shared_ptr<VXServicesProvider>& provider) {
    using Handler =
        void (VXServicesProvider::*)(platform::Pasteboard&, const std::string&, std::string&);
    const auto handle = [&provider](Handler method) {
        return [provider, method](platform::Pasteboard& pasteboard, const std::string& userData,
                                  std::string& error) {
            ((*provider).*method)(pasteboard, userData, error);
        };
    };
    auto offered = std::make_shared<platform::services::ServicesProvider>();
    offered->addHandler("translatebyBaidu", handle(&VXServicesProvider::translatebyBaidu));
    offered->addHandler("translatebyGoogle", handle(&VXServicesProvider::translatebyGoogle));
    offered->addHandler("readingAloud", handle(&VXServicesProvider::readingAloud));
    offered->addHandler("changeToQRCode", handle(&VXServicesProvider::changeToQRCode));
    for (const char* port : {kBaiduPort, kGooglePort, kQRCodePort}) {
        platform::services::registerServicesProvider(offered, port);
    }
}

}  // namespace menuvia::service
