/*
 * Builds a minimal application bundle in the session's Applications folder. Its Info.plist has an
 * NSServices array with one entry per declared service, all using the same port. Its executable is
 * a shell script that exits at once. Titles, messages, the port and the identifier are inserted
 * into the XML verbatim.
 */
#include "tests/support/service_applications.h"

#include <filesystem>
#include <fstream>

#include "platform/desktop.h"

namespace menuvia::testing {

void installServiceApplication(const std::string& name, const std::string& identifier,
                               const std::string& port,
                               const std::vector<DeclaredService>& declared) {
    namespace stdfs = std::filesystem;
    const stdfs::path bundle = platform::desktop::sessionApplicationsFolder() / (name + ".app");
    stdfs::create_directories(bundle / "Contents" / "MacOS");
    std::string entries;
    for (const auto& [title, message] : declared) {
        entries += std::string("<dict><key>NSMenuItem</key><dict><key>default</key><string>") +
                   title + "</string></dict><key>NSMessage</key><string>" + message +
                   "</string><key>NSPortName</key><string>" + port + "</string></dict>";
    }
    // The temporary stream is flushed and closed at the end of this statement, before the program
    // file is written.
    std::ofstream(bundle / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>"
        << identifier
        << "</string><key>CFBundleExecutable</key><string>program</string>"
           "<key>NSServices</key><array>"
        << entries << "</array></dict></plist>\n";
    const stdfs::path program = bundle / "Contents" / "MacOS" / "program";
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    // owner_all with the default replace option gives the owner read, write and execute and
    // removes all other permission bits.
    stdfs::permissions(program, stdfs::perms::owner_all);
}

}  // namespace menuvia::testing
