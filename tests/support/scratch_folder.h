#pragma once

// A folder of this test process's own under the temporary folder, for files that a test hands
// to outside libraries and tools by path. Test processes run side by side and under other users
// share the temporary folder, and process numbers come round again, so names built from the
// process number alone meet files that an earlier run left or that another user owns. The folder
// is made on first use with a name nobody else can hold, and removed with everything in it when
// the process ends.

#include <filesystem>
#include <string>

namespace menuvia::testing {

// The path of name inside this process's scratch folder (nothing is created at that path).
std::filesystem::path scratchPath(const std::string& name);

}  // namespace menuvia::testing
