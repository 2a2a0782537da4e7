#pragma once

// libtiff reads and writes through callbacks; these keep a TIFF file in memory and collect the
// first error libtiff reports, so nothing reaches standard error.

#include <tiffio.h>

#include <memory>
#include <string>

#include "platform/sim/media/image_codecs.h"

namespace platform::sim::media {

struct TiffMemoryFile {
    Bytes input;                        // the file being read
    ImageByteSource* source = nullptr;  // where it is read from instead, when set
    Encoded* output = nullptr;          // the file being written, when writing
    std::uint64_t position = 0;
    std::string error;
};

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens the memory file for reading ("r") or writing ("w"); on failure file.error says why.
TiffHandle openTiff(TiffMemoryFile& file, const char* mode);

}  // namespace platform::sim::media
