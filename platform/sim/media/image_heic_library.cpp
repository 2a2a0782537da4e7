/*
 * Opens libheif with dlopen on first use and binds each function it needs by name into a
 * HeifLibrary table. The outcome, the table or an error text, is built once by open() and kept in
 * a function-local static, so every call to heifLibrary sees the same result.
 */
#include "platform/sim/media/image_heic_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace platform::sim::media {
namespace {

// The name the library's runtime package installs; the major number changes with its ABI.
constexpr const char* kLibraryName = "libheif.so.1";

// dlsym gives a void pointer, cast to the slot's function pointer type; a missing symbol leaves
// the slot null and returns false.
template <typename Function>
bool bind(void* handle, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(::dlsym(handle, name));
    return slot != nullptr;
}

bool bindAll(void* handle, HeifLibrary& heif) {
    // The && chain stops at the first missing symbol, leaving later slots null; open() then
    // records an error, so a partly bound table is never handed out.
    return bind(handle, "heif_context_alloc", heif.contextAlloc) &&
           bind(handle, "heif_context_free", heif.contextFree) &&
           bind(handle, "heif_context_set_maximum_image_size_limit",
                heif.setMaximumImageSizeLimit) &&
           bind(handle, "heif_context_read_from_memory_without_copy",
                heif.readFromMemoryWithoutCopy) &&
           bind(handle, "heif_context_get_primary_image_handle", heif.getPrimaryImageHandle) &&
           bind(handle, "heif_image_handle_release", heif.handleRelease) &&
           bind(handle, "heif_image_handle_get_width", heif.handleWidth) &&
           bind(handle, "heif_image_handle_get_height", heif.handleHeight) &&
           bind(handle, "heif_image_handle_has_alpha_channel", heif.handleHasAlpha) &&
           bind(handle, "heif_image_handle_is_premultiplied_alpha", heif.handleIsPremultiplied) &&
           bind(handle, "heif_decode_image", heif.decodeImage) &&
           bind(handle, "heif_image_release", heif.imageRelease) &&
           bind(handle, "heif_image_get_plane_readonly", heif.planeReadonly) &&
           bind(handle, "heif_image_get_width", heif.imageWidth) &&
           bind(handle, "heif_image_get_height", heif.imageHeight) &&
           bind(handle, "heif_image_get_bits_per_pixel_range", heif.bitsPerPixelRange);
}

struct Opened {
    HeifLibrary functions;
    std::string error;  // empty when the library is usable
};

Opened open() {
    Opened opened;
    // RTLD_NOW resolves every symbol the library needs at load, so missing dependencies fail here
    // rather than at a later call; RTLD_LOCAL keeps its symbols from resolving references in
    // libraries loaded after it.
    void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        opened.error = fmt::format("{} cannot be opened: {}", kLibraryName,
                                   reason != nullptr ? reason : "unknown error");
    } else if (!bindAll(handle, opened.functions)) {
        opened.error = fmt::format("{} lacks a function this reader needs", kLibraryName);
    }
    return opened;
}

}  // namespace

const HeifLibrary* heifLibrary(std::string& error) {
    // A static local is initialised once even when first calls run concurrently. A failure is
    // cached too, so later calls return the same error without trying again.
    static const Opened opened = open();
    if (!opened.error.empty()) {
        error = opened.error;
        return nullptr;
    }
    return &opened.functions;
}

}  // namespace platform::sim::media
