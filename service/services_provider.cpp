#include "service/services_provider.h"

#include <cmath>

#include "platform/log.h"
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

// The pasteboard's text; nothing when it has none, or holds bytes that are no text.
std::optional<std::string> textOn(const platform::Pasteboard& pasteboard) {
    auto text = pasteboard.string(platform::pasteboard_type::String);
    if (text && !isValidUTF8(*text)) {
        platform::log::warning("Services: the pasteboard's text is not UTF-8; nothing done");
        return std::nullopt;
    }
    return text;
}

void openTranslation(const std::string& address) {
    if (address.size() > kMaxAddressLength) {
        platform::log::warning("Services: the text is too long to translate ({} bytes of address)",
                               address.size());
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

void VXServicesProvider::translatebyBaidu(platform::Pasteboard& pasteboard, const std::string&,
                                          std::string&) {
    if (const auto text = textOn(pasteboard)) {
        openTranslation(baiduTranslationAddress(*text));
    }
}

void VXServicesProvider::translatebyGoogle(platform::Pasteboard& pasteboard, const std::string&,
                                           std::string&) {
    if (const auto text = textOn(pasteboard)) {
        openTranslation(googleTranslationAddress(*text));
    }
}

void VXServicesProvider::readingAloud(platform::Pasteboard& pasteboard, const std::string&,
                                      std::string&) {
    const auto text = textOn(pasteboard);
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
        platform::log::warning(
            "Services: the speech tool failed ({})",
            result.launched ? "status " + std::to_string(result.exitStatus) : result.launchError);
    }
}

void VXServicesProvider::changeToQRCode(platform::Pasteboard& pasteboard, const std::string&,
                                        std::string&) {
    const auto text = textOn(pasteboard);
    if (!text) {
        return;
    }
    const auto image =
        resizeCodeImage(generateQRCodeImageWithString(*text), kQRCodeImageSize, kQRCodeImageSize);
    const auto png = image ? platform::pngData(*image) : std::vector<std::uint8_t>{};
    if (png.empty()) {
        platform::log::warning("Services: no QR code for a text of {} bytes (too long for level Q)",
                               text->size());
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
