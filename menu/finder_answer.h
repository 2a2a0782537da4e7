#pragma once

// Reading what Finder's copy-as-pathname shortcut put on the pasteboard: one POSIX path a line.

#include <string>
#include <string_view>
#include <vector>

namespace menuvia {

// Whether every byte sequence of text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// The lines of text that are absolute paths, in order. Anything else that landed on the
// pasteboard (names, a stray line, an empty line) is no path of Finder's and is left out.
std::vector<std::string> absolutePathLines(std::string_view text);

// Whether text is a copy-as-pathname answer: a line of it is an absolute path. Command-C leaves
// names, which never are.
bool isPathsAnswer(std::string_view text);

// What an answer says about the selection in the clicked folder (a window's or the Desktop).
enum class AnswerVerdict {
    Selection,      // every line is the path of an existing item in or below the folder
    NotUtf8,        // the text is no UTF-8
    NoPath,         // no line is an absolute path: names or other text, no answer of Finder's
    UnknownLine,    // a line names no existing item by its clean absolute path, which is how a
                    // selected name holding a line break reads
    OutsideFolder,  // the items lie elsewhere: another window's or the desktop's selection
};

struct FinderSelection {
    AnswerVerdict verdict = AnswerVerdict::NoPath;
    std::vector<std::string> paths;  // every line, when the verdict is Selection
};

// Takes the answer as the folder's selection only when all of it is: a line that names no item,
// or an item outside the folder, rejects the whole answer, since acting on the rest would act on
// items the person did not choose.
FinderSelection selectionInFolder(std::string_view text, std::string_view folder);

}  // namespace menuvia
