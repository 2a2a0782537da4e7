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
    std::uint8_t* data = pixels.data();
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + size) & ~(kLargePage - 1);
    if (end > first) {
        // Offsetting the buffer's own pointer keeps its provenance, which a cast back from
        // the rounded address would lose.
        ::madvise(data + (first - start), end - first, MADV_HUGEPAGE);
    }
}

}  // namespace platform::sim::media
