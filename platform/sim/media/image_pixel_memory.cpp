#include "platform/sim/media/image_pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform::sim::media {
namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// Below this the few page faults saved do not pay for the advice.
constexpr std::size_t kAdviseFrom = std::size_t{8} << 20;

}  // namespace

void reservePixelMemory(std::vector<std::uint8_t>& pixels, std::size_t size) {
    pixels.reserve(size);
    if (size < kAdviseFrom) {
        return;
    }
    // Only whole large pages inside the buffer; the advice is a hint, and a refusal changes
    // nothing but speed.
    auto start = reinterpret_cast<std::uintptr_t>(pixels.data());
    std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    std::uintptr_t end = (start + size) & ~(kLargePage - 1);
    if (end > first) {
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
}

}  // namespace platform::sim::media
