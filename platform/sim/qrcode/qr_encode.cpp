#include <qrencode.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/qrcode.h"
#include "platform/sim/qrcode/qr_size.h"

namespace platform {
namespace {

struct InputDeleter {
    void operator()(QRinput* input) const { QRinput_free(input); }
};
struct CodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

QRecLevel levelOf(QrErrorCorrection correction) {
    switch (correction) {
        case QrErrorCorrection::Low:
            return QR_ECLEVEL_L;
        case QrErrorCorrection::Medium:
            return QR_ECLEVEL_M;
        case QrErrorCorrection::Quartile:
            return QR_ECLEVEL_Q;
        case QrErrorCorrection::High:
            return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_Q;
}

// Byte mode for the whole text. An empty text is a symbol without data segments, which the
// library's string helpers refuse but its input interface accepts.
std::unique_ptr<QRcode, CodeDeleter> encode(std::string_view text, QrErrorCorrection correction) {
    std::unique_ptr<QRinput, InputDeleter> input(QRinput_new2(0, levelOf(correction)));
    if (input == nullptr) {
        return nullptr;
    }
    if (!text.empty() && QRinput_append(input.get(), QR_MODE_8, static_cast<int>(text.size()),
                                        reinterpret_cast<const unsigned char*>(text.data())) != 0) {
        return nullptr;
    }
    return std::unique_ptr<QRcode, CodeDeleter>(QRcode_encodeInput(input.get()));
}

void fillModule(QrImage& image, int left, int top, int size) {
    for (int y = top; y < top + size; ++y) {
        auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        std::fill(row + left, row + left + size, QrImage::kDark);
    }
}

}  // namespace

std::optional<QrImage> qrCodeImage(std::string_view text, const QrOptions& options) {
    // A symbol holds at most 2953 bytes; longer text is refused before it is copied.
    constexpr std::size_t kMostBytes = 2953;
    if (options.moduleSize < 1 || options.quietZone < 0 || text.size() > kMostBytes) {
        return std::nullopt;
    }
    auto code = encode(text, options.correction);
    if (code == nullptr) {
        return std::nullopt;
    }
    const std::int64_t side =
        (std::int64_t{code->width} + 2 * std::int64_t{options.quietZone}) * options.moduleSize;
    if (!sim::isAllowedQrSize(side, side)) {
        return std::nullopt;
    }
    QrImage image;
    image.width = image.height = static_cast<int>(side);
    image.pixels.assign(static_cast<std::size_t>(side * side), QrImage::kLight);
    const int margin = options.quietZone * options.moduleSize;
    for (int row = 0; row < code->width; ++row) {
        for (int column = 0; column < code->width; ++column) {
            // Bit 0 of each module byte is its colour; the other bits are encoder bookkeeping.
            if ((code->data[row * code->width + column] & 1) != 0) {
                fillModule(image, margin + column * options.moduleSize,
                           margin + row * options.moduleSize, options.moduleSize);
            }
        }
    }
    return image;
}

}  // namespace platform
