#pragma once

// The one image function of sips the system uses: resample an image file to a pixel size.

#include <string>

namespace platform::sim::sips {

struct ResampleJob {
    int height = 0;
    int width = 0;
    std::string source;
    std::string output;  // may be the source itself
};

// Reads the source, resamples it and writes the result atomically: in the format the output's
// extension names when it is one that can be written, else in the source's format when that can
// be written, else as PNG. On failure nothing is written and failure says why.
bool resampleFile(const ResampleJob& job, std::string& failure);

// Where an image goes: into a folder under its own name, to the named file, or back in place.
std::string outputPathFor(const std::string& source, const std::string& out);

}  // namespace platform::sim::sips
