/*
 * Plays the person at a terminal. Each attend call reads briefly and appends new output to a full
 * transcript and to a working buffer of text not yet acted on. It then either types quit once the
 * done check holds, or answers the prompt that ends last in the buffer. Answering erases the
 * buffer through that prompt, so no prompt is answered twice. attendUntilStatus repeats attend
 * until a "BLOCK STATUS N ." line appears, then consumes that line.
 */
#include "tests/readme/readme_person.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace menuvia::testing {
namespace {

struct Prompt {
    const char* ends;
    const char* answer;  // nullptr: the menu's sample answer
};

const std::vector<Prompt>& prompts() {
    // The panel prompt also ends with "c cancels: ", so both entries match at the same end; the
    // strict comparison in attend keeps the earlier entry, which is why the panel must stay first.
    static const std::vector<Prompt> known{
        {"bN clicks button N, c cancels: ", ""},  // the access panel, see panelAnswer
        {"c cancels: ", "c"},                     // a reminder
        {"(Return: none): ", nullptr},            // the menu
    };
    return known;
}

// The access panel opens at the item it needs: Return chooses a folder; for a file, the person
// types its folder, where the command writes beside it.
std::string panelAnswer(const std::string& shown) {
    // Takes the text after the last "folder: " up to its line end. With no label, or when that
    // path is an existing directory, the answer is empty, that is, Return; otherwise it is the
    // parent, so "/home/u/a.txt" gives "/home/u".
    const std::string label = "folder: ";
    const auto at = shown.rfind(label);
    if (at == std::string::npos) {
        return "";
    }
    const auto start = at + label.size();
    const std::string folder = shown.substr(start, shown.find_first_of("\r\n", start) - start);
    if (std::filesystem::is_directory(folder)) {
        return "";
    }
    return std::filesystem::path(folder).parent_path().string();
}

}  // namespace

void TerminalPerson::attend(std::chrono::milliseconds slice, const std::function<bool()>& done) {
    terminal_.readUntilAny({"BLOCK STATUS "}, slice);
    seen_ += terminal_.output();
    transcript_ += terminal_.output();
    terminal_.clear();
    if (!quitTyped_ && done && done()) {
        quitTyped_ = true;
        terminal_.type("quit");
        return;
    }
    // The prompt shown last is the one waiting; answered, it is gone from what is kept.
    std::size_t waitingEnd = 0;
    const Prompt* prompt = nullptr;
    for (const auto& candidate : prompts()) {
        const auto at = seen_.rfind(candidate.ends);
        const std::size_t end =
            at == std::string::npos ? 0 : at + std::string(candidate.ends).size();
        if (end > waitingEnd) {
            waitingEnd = end;
            prompt = &candidate;
        }
    }
    if (prompt == nullptr) {
        return;
    }
    const auto status = seen_.find("BLOCK STATUS ");
    // A status line after the waiting prompt means the block has already finished, so that prompt
    // is left alone.
    if (status != std::string::npos && status > waitingEnd) {
        return;
    }
    const std::string shown = seen_.substr(0, waitingEnd);
    seen_.erase(0, waitingEnd);
    // The panel is recognised by the address of its table entry, not by its text.
    if (prompt == &prompts().front()) {
        terminal_.type(panelAnswer(shown));
        return;
    }
    terminal_.type(prompt->answer != nullptr ? prompt->answer : menuAnswer_);
}

int TerminalPerson::statusShown() const {
    const auto at = seen_.find("BLOCK STATUS ");
    if (at == std::string::npos) {
        return -1;
    }
    const auto start = at + std::string("BLOCK STATUS ").size();
    const auto end = seen_.find(" .", start);
    if (end == std::string::npos) {
        return -1;
    }
    // The text between "BLOCK STATUS " and " ." is the shell's $? as digits.
    return std::stoi(seen_.substr(start, end - start));
}

int TerminalPerson::attendUntilStatus(std::chrono::milliseconds timeout,
                                      const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        attend(std::chrono::milliseconds(200), done);
        if (const int status = statusShown(); status >= 0) {
            // 13 is the length of "BLOCK STATUS "; the two erases drop the buffer through the
            // line's closing " ." so the next block's status is found, not this one.
            seen_.erase(0, seen_.find("BLOCK STATUS ") + 13);
            seen_.erase(0, seen_.find(" .") + 2);
            return status;
        }
    }
    return -1;
}

}  // namespace menuvia::testing
