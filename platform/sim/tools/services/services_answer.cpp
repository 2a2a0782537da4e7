/*
 * Prints what a performed service left behind by comparing the session with a Before snapshot of
 * the two pasteboards' change counts and the number of opened items. For a changed pasteboard each
 * type is listed, text in full and other data by size. Items opened since the snapshot are listed
 * one per line. When an output file is given, the first PNG or TIFF data is written to it through
 * a temporary file and a rename, and a failed write or a missing picture makes the result false.
 */
#include "platform/sim/tools/services/services_answer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace platform::sim::services_tool {
namespace {

bool writeAtomically(const std::string& path, const Data& bytes) {
    // The process id in the name and O_EXCL keep two runs from sharing a temporary, and O_EXCL
    // also refuses a leftover file of the same name.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::cerr << "services: cannot write " << temporary << ": " << std::strerror(errno) << "\n";
        return false;
    }
    std::size_t written = 0;
    // write may take fewer bytes than asked; the loop continues until all are written, or stops
    // when a call fails or writes nothing.
    while (written < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // fsync before rename, so the file at path is either the old one or the complete new one.
    const bool complete = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "services: cannot write " << path << ": " << std::strerror(errno) << "\n";
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Carried across both pasteboards: ok turns false when a write fails, and pictureWritten limits
// the output file to the first picture written.
struct Shown {
    std::optional<std::string> outputFile;
    bool pictureWritten = false;
    bool ok = true;
};

void showPasteboard(std::ostream& out, const std::string& title, const Pasteboard& pasteboard,
                    Shown& shown) {
    out << title << ":\n";
    for (const auto& type : pasteboard.types()) {
        if (type == pasteboard_type::String) {
            out << "  text: " << pasteboard.string().value_or("") << "\n";
            continue;
        }
        const auto data = pasteboard.data(type).value_or(Data{});
        out << "  " << type << ": " << data.size() << " bytes";
        const bool picture = type == pasteboard_type::PNG || type == pasteboard_type::TIFF;
        // Once a picture has been written, later pictures print only their size.
        if (picture && shown.outputFile && !shown.pictureWritten) {
            shown.ok = writeAtomically(*shown.outputFile, data);
            shown.pictureWritten = shown.ok;
            out << (shown.ok ? ", written to " + *shown.outputFile : ", not written");
        } else if (picture && !shown.outputFile) {
            out << " (--output FILE writes it)";
        }
        out << "\n";
    }
}

}  // namespace

Before Before::take(const Pasteboard& servicePasteboard) {
    return {servicePasteboard.changeCount(), Pasteboard::general().changeCount(),
            desktop::openedItems().size()};
}

bool showAnswer(std::ostream& out, const Before& before, const Pasteboard& servicePasteboard,
                const std::optional<std::string>& outputFile) {
    Shown shown{outputFile};
    bool anything = false;
    if (servicePasteboard.changeCount() != before.servicePasteboardChanges) {
        showPasteboard(out, "service pasteboard", servicePasteboard, shown);
        anything = true;
    }
    const auto general = Pasteboard::general();
    if (general.changeCount() != before.generalPasteboardChanges) {
        showPasteboard(out, "general pasteboard", general, shown);
        anything = true;
    }
    const auto opened = desktop::openedItems();
    // Entries from index before.openedItems onward are the ones opened since the snapshot: with 3
    // before and 5 now, indices 3 and 4 are printed.
    for (std::size_t i = before.openedItems; i < opened.size(); ++i) {
        out << "opened: " << opened[i].item;
        if (!opened[i].application.empty()) {
            out << " (with " << opened[i].application << ")";
        }
        out << "\n";
        anything = true;
    }
    if (!anything) {
        out << "performed; nothing came back\n";
    }
    // A requested file with no picture written fails here; when a write failed, its own message
    // was already printed, so this one is skipped.
    if (outputFile && !shown.pictureWritten && shown.ok) {
        std::cerr << "services: no picture came back; " << *outputFile << " not written\n";
        return false;
    }
    return shown.ok;
}

}  // namespace platform::sim::services_tool
