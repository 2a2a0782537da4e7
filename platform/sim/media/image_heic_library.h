#pragma once

// libheif, opened the first time a HEIF file is read. Linked outright, it would bring its codec
// libraries (x265, aom, dav1d, de265) and their start-up work into every program that reads
// images, some milliseconds a process, though few of them ever meet a HEIF file.

#include <libheif/heif.h>

#include <string>

namespace platform::sim::media {

struct HeifLibrary {
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_set_maximum_image_size_limit) setMaximumImageSizeLimit = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemoryWithoutCopy = nullptr;
    decltype(&heif_context_get_primary_image_handle) getPrimaryImageHandle = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    decltype(&heif_image_handle_get_width) handleWidth = nullptr;
    decltype(&heif_image_handle_get_height) handleHeight = nullptr;
    decltype(&heif_image_handle_has_alpha_channel) handleHasAlpha = nullptr;
    decltype(&heif_image_handle_is_premultiplied_alpha) handleIsPremultiplied = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
    decltype(&heif_image_get_bits_per_pixel_range) bitsPerPixelRange = nullptr;
};

// The library, opened on the first call; nullptr, with the reason in `error`, when it cannot be
// opened. It stays open for the life of the process.
const HeifLibrary* heifLibrary(std::string& error);

}  // namespace platform::sim::media
