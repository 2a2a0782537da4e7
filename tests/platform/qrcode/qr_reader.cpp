/*
 * Reads a one-byte-per-pixel luminance picture with ZXing, limited to QR codes; a failed read
 * gives nullopt rather than empty text.
 */
#include "tests/platform/qrcode/qr_reader.h"

#include <ReadBarcode.h>

namespace menuvia::testing {

std::optional<std::string> readQrCode(const platform::QrImage& image) {
    ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    auto result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return result.text();
}

}  // namespace menuvia::testing
