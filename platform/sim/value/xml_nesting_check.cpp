#include <cstring>
#include <string_view>

#include "platform/sim/value/nesting_check.h"

namespace platform::sim {
namespace {

// Follows the markup the way the library's XML reader does: it skips processing instructions,
// comments, document types and character data the same way, honours double quotes where it
// does, and counts the array and dictionary elements it would open. Where the library would
// stop with an error the scan stops too, since nothing after that point is built. Every other
// difference only makes the count higher, never lower, so a refusal is never missed.
class XmlNestingScan {
  public:
    XmlNestingScan(const char* begin, const char* end) : pos_(begin), end_(end) {}

    // False when the elements nest deeper than allowed.
    bool run();

  private:
    enum class Step { Continue, Stop, TooDeep };

    bool startsWith(std::string_view text) const {
        return static_cast<std::size_t>(end_ - pos_) >= text.size() &&
               std::memcmp(pos_, text.data(), text.size()) == 0;
    }
    // Moves past the next terminator, skipping double-quoted text when quoted.
    Step skipPast(std::string_view terminator, bool quoted);
    // Moves to the next of the given characters outside double quotes.
    bool findOutsideQuotes(std::string_view characters);
    Step skipDocumentType();
    Step readTag();

    const char* pos_;
    const char* end_;
    int depth_ = 0;
};

bool XmlNestingScan::run() {
    while (pos_ < end_) {
        pos_ = static_cast<const char*>(std::memchr(pos_, '<', end_ - pos_));
        if (pos_ == nullptr) {
            return true;
        }
        ++pos_;
        Step step = Step::Continue;
        if (startsWith("?")) {
            step = skipPast("?>", true);
        } else if (startsWith("!--")) {
            pos_ += 3;
            step = skipPast("-->", false);
        } else if (startsWith("![CDATA[")) {
            pos_ += 8;
            step = skipPast("]]>", false);
        } else if (startsWith("!DOCTYPE")) {
            pos_ += 8;
            step = skipDocumentType();
        } else if (startsWith("!")) {
            step = Step::Stop;
        } else {
            step = readTag();
        }
        if (step != Step::Continue) {
            return step == Step::Stop;
        }
    }
    return true;
}

XmlNestingScan::Step XmlNestingScan::skipPast(std::string_view terminator, bool quoted) {
    while (pos_ < end_) {
        if (quoted && *pos_ == '"') {
            pos_ = static_cast<const char*>(std::memchr(pos_ + 1, '"', end_ - pos_ - 1));
            if (pos_ == nullptr) {
                return Step::Stop;
            }
            ++pos_;
            continue;
        }
        if (startsWith(terminator)) {
            pos_ += terminator.size();
            return Step::Continue;
        }
        ++pos_;
    }
    return Step::Stop;
}

bool XmlNestingScan::findOutsideQuotes(std::string_view characters) {
    while (pos_ < end_) {
        if (*pos_ == '"') {
            pos_ = static_cast<const char*>(std::memchr(pos_ + 1, '"', end_ - pos_ - 1));
            if (pos_ == nullptr) {
                return false;
            }
        } else if (characters.find(*pos_) != std::string_view::npos) {
            return true;
        }
        ++pos_;
    }
    return false;
}

XmlNestingScan::Step XmlNestingScan::skipDocumentType() {
    if (!findOutsideQuotes("[>")) {
        return Step::Stop;
    }
    if (*pos_ == '>') {
        ++pos_;
        return Step::Continue;
    }
    return skipPast("]>", true);
}

XmlNestingScan::Step XmlNestingScan::readTag() {
    const char* name = pos_;
    while (pos_ < end_ && std::string_view(" \r\n\t<>").find(*pos_) == std::string_view::npos) {
        ++pos_;
    }
    std::string_view tag(name, pos_ - name);
    if (!findOutsideQuotes("<>") || *pos_ == '<') {
        return Step::Stop;
    }
    // "<dict/>" and "<dict />" are a level of their own but hold nothing.
    const bool empty = pos_[-1] == '/';
    if (empty && pos_ - 1 < name + tag.size()) {
        tag = std::string_view(name, pos_ - 1 - name);
    }
    ++pos_;
    if (tag == "dict" || tag == "array") {
        if (depth_ + 1 > kMaxNesting) {
            return Step::TooDeep;
        }
        depth_ += empty ? 0 : 1;
    }
    if ((tag == "/dict" || tag == "/array") && depth_ > 0) {
        --depth_;
    }
    return Step::Continue;
}

}  // namespace

bool xmlNestingIsBounded(const std::uint8_t* bytes, std::size_t size, std::string& failure) {
    const auto* text = reinterpret_cast<const char*>(bytes);
    if (XmlNestingScan(text, text + size).run()) {
        return true;
    }
    failure = "nested too deeply";
    return false;
}

}  // namespace platform::sim
