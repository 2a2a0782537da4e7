/*
 * Checks that pathInsideFolder accepts only a single name for an entry directly in the folder,
 * existing or not yet created. A symlink counts only if its target lies inside the real folder,
 * and the folder itself may be reached through a symlink. Empty names, ".", "..", nested paths,
 * and links that lead outside or dangle are refused. An accepted result is the folder and name
 * joined as given, not resolved.
 */
#include "settings/template_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_session.h"

namespace menuvia::testing {
namespace {

using TemplateFoldersTest = SessionTest;

TEST_F(TemplateFoldersTest, AFileNameLeadsOnlyToItsFolder) {
    namespace fsys = std::filesystem;
    const fsys::path real = session_.home() / "Templates";
    const fsys::path linked = session_.home() / "Linked";
    fsys::create_directories(real / "Sub");
    session_.writeFile("Templates/kept.txt", "x");
    session_.writeFile("secret.txt", "x");
    // linked leads to the real folder, out.txt leads outside it, in.txt leads inside it, and
    // "dangling out" leads to a file that does not exist.
    fsys::create_directory_symlink(real, linked);
    fsys::create_symlink(session_.home() / "secret.txt", real / "out.txt");
    fsys::create_symlink(real / "kept.txt", real / "in.txt");
    fsys::create_symlink(session_.home() / "missing", real / "dangling out");

    struct Case {
        std::string folder;
        std::string name;
        bool inside;
    };
    const Case cases[] = {
        {real.string(), "kept.txt", true},
        {real.string(), "not there yet.txt", true},
        {real.string(), "Sub", true},
        {real.string(), "in.txt", true},
        {real.string(), "out.txt", false},
        {real.string(), "dangling out", false},
        {real.string(), "..", false},
        {real.string(), ".", false},
        {real.string(), "Sub/kept.txt", false},
        {real.string(), "", false},
        {linked.string(), "kept.txt", true},
        {linked.string(), "out.txt", false},
        {"", "kept.txt", false},
    };
    for (const auto& c : cases) {
        const auto found = pathInsideFolder(c.folder, c.name);
        EXPECT_EQ(found.has_value(), c.inside) << c.folder << " / " << c.name;
        if (found) {
            // The returned path keeps the folder as written, so through linked it is not resolved
            // to real.
            EXPECT_EQ(*found, c.folder + "/" + c.name);
        }
    }
}

}  // namespace
}  // namespace menuvia::testing
