/*
 * Checks a per-folder store that maps an archive's final path to a value. storeArchiveInformation
 * writes entries into an information file inside the given folder, and archiveInformationForPath
 * reads them back. The lookup gives an empty string for an unknown path or for a store that cannot
 * be read as a property list.
 */
#include "app/util/archive_information.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/value.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using testing::UtilTest;

class ArchiveInformation : public UtilTest {
  protected:
    // The folder string ends in a slash, so appending "information" names a file inside it.
    std::string folder_ = makeFolder("Work/Ab3dE9xQ1z") + "/";
};

TEST_F(ArchiveInformation, ValuesAreStoredBesideTheFolderAndFoundAgain) {
    storeArchiveInformation(platform::Value("secret"), home() + "/Work/a.zip", folder_);
    storeArchiveInformation(platform::Value(42), home() + "/Work/b.zip", folder_);

    EXPECT_TRUE(std::filesystem::exists(folder_ + "information"));
    EXPECT_EQ(archiveInformationForPath(home() + "/Work/a.zip", folder_),
              platform::Value("secret"));
    EXPECT_EQ(archiveInformationForPath(home() + "/Work/b.zip", folder_), platform::Value(42));
    EXPECT_EQ(archiveInformationForPath(home() + "/Work/c.zip", folder_), platform::Value(""));
}

TEST_F(ArchiveInformation, KeysAreTheArchivesFinalPlaces) {
    // Inside the temporary folder and with the temporary marker: the place one level up.
    storeArchiveInformation(platform::Value("inner"), folder_ + "c.zip_TuckboxTempCompressFile",
                            folder_);
    // Both the path one level up and the temporary path inside the folder find the one stored
    // entry.
    EXPECT_EQ(archiveInformationForPath(home() + "/Work/c.zip", folder_), platform::Value("inner"));
    EXPECT_EQ(archiveInformationForPath(folder_ + "c.zip", folder_), platform::Value("inner"));
    // The marker only counts at the end.
    storeArchiveInformation(platform::Value("kept"), home() + "/Work/_TuckboxTempCompressFile.zip",
                            folder_);
    EXPECT_EQ(archiveInformationForPath(home() + "/Work/_TuckboxTempCompressFile.zip", folder_),
              platform::Value("kept"));
    // The marker was not cut out of the middle of the stored name, so this shortened name finds
    // nothing.
    EXPECT_EQ(archiveInformationForPath(home() + "/Work/.zip", folder_), platform::Value(""));
}

TEST_F(ArchiveInformation, AStoreThatIsNoPropertyListStartsAfresh) {
    writeFile("Work/Ab3dE9xQ1z/information", "garbage");
    EXPECT_EQ(archiveInformationForPath(home() + "/Work/a.zip", folder_), platform::Value(""));
    // Storing after reading the unreadable file replaces it with a working store instead of
    // failing.
    storeArchiveInformation(platform::Value("new"), home() + "/Work/a.zip", folder_);
    EXPECT_EQ(archiveInformationForPath(home() + "/Work/a.zip", folder_), platform::Value("new"));
}

}  // namespace
}  // namespace menuvia
