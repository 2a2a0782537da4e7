#include "platform/sim/value/written_xml_reader.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/sim/value/nesting_check.h"
#include "platform/sim/value/stored_date.h"
#include "platform/sim/value/written_xml_form.h"

namespace platform::sim {
namespace {

// The digits of the largest signed 64-bit integer.
constexpr std::size_t kMaxIntegerDigits = 19;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Base-64 digit values; -1 for every other byte.
constexpr std::array<int, 256> kBase64Digits = [] {
    std::array<int, 256> digits{};
    digits.fill(-1);
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        digits[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return digits;
}();

// Days from 1 January 1970 to the given day of the proleptic Gregorian calendar.
long long daysFromCivil(long long year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

unsigned daysInMonth(long long year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads values, or with no value to fill (a null out) checks them alone: whatever the check
// passes, reading passes too and gives the value the whole document's reading would. The check
// asks a little more (a dictionary's keys in order, as the writer puts them), and building
// nothing, it is quick.
class WrittenXmlReader {
  public:
    WrittenXmlReader(const char* begin, const char* end) : begin_(begin), pos_(begin), end_(end) {}

    bool document(Value& out) { return skip(kWrittenXmlProlog) && value(&out, 0) && documentEnd(); }

    // The entries of a document whose root is a dictionary, each value checked, not read.
    bool index(std::vector<WrittenEntry>& entries) {
        if (!skip(kWrittenXmlProlog)) {
            return false;
        }
        skipSpace();
        if (skip("<dict/>")) {
            return documentEnd();
        }
        if (!skip("<dict>")) {
            return false;
        }
        std::string previous;
        while (true) {
            skipSpace();
            if (skip("</dict>")) {
                return documentEnd();
            }
            std::string key;
            if (!skip("<key>") || !text("</key>", &key) ||
                !inOrder(previous, key, entries.empty())) {
                return false;
            }
            skipSpace();
            const char* start = pos_;
            const Value::Type type = typeAt();
            if (!value(nullptr, 1)) {
                return false;
            }
            previous = key;
            entries.push_back({std::move(key), static_cast<std::size_t>(start - begin_),
                               static_cast<std::size_t>(pos_ - start), type});
        }
    }

    // A single value that fills the whole span.
    bool single(Value& out, int depth) {
        if (!value(&out, depth)) {
            return false;
        }
        skipSpace();
        return pos_ == end_;
    }

  private:
    bool documentEnd() {
        skipSpace();
        if (!skip(kWrittenXmlEpilog)) {
            return false;
        }
        skipSpace();
        return pos_ == end_;
    }

    static bool inOrder(const std::string& previous, const std::string& key, bool first) {
        return first || previous < key;
    }

    // The kind of the value that starts here, from its opening tag.
    Value::Type typeAt() const {
        const std::string_view rest(pos_, static_cast<std::size_t>(end_ - pos_));
        constexpr std::pair<std::string_view, Value::Type> kTags[] = {
            {"<string", Value::Type::String},   {"<true/>", Value::Type::Bool},
            {"<false/>", Value::Type::Bool},    {"<integer>", Value::Type::Integer},
            {"<dict", Value::Type::Dictionary}, {"<array", Value::Type::Array},
            {"<real>", Value::Type::Real},      {"<date>", Value::Type::Date},
            {"<data>", Value::Type::Data}};
        for (const auto& [tag, type] : kTags) {
            if (rest.starts_with(tag)) {
                return type;
            }
        }
        return Value::Type::Null;
    }

    bool skip(std::string_view text) {
        if (static_cast<std::size_t>(end_ - pos_) < text.size() ||
            std::memcmp(pos_, text.data(), text.size()) != 0) {
            return false;
        }
        pos_ += text.size();
        return true;
    }

    void skipSpace() {
        while (pos_ < end_ && isSpace(*pos_)) {
            ++pos_;
        }
    }

    // The characters up to the next '<', which must open the given closing tag.
    bool elementText(std::string_view closingTag, std::string_view& text) {
        const auto* close = static_cast<const char*>(std::memchr(pos_, '<', end_ - pos_));
        if (close == nullptr) {
            return false;
        }
        text = std::string_view(pos_, static_cast<std::size_t>(close - pos_));
        pos_ = close;
        return skip(closingTag);
    }

    bool value(Value* out, int depth);
    bool dictionary(Value* out, int depth);
    bool array(Value* out, int depth);
    bool text(std::string_view closingTag, std::string* out);
    bool integer(Value* out);
    bool real(Value* out);
    bool date(Value* out);
    bool data(Value* out);

    template <typename T>
    static bool put(Value* out, T&& made) {
        if (out != nullptr) {
            *out = Value(std::forward<T>(made));
        }
        return true;
    }

    const char* begin_;
    const char* pos_;
    const char* end_;
};

bool WrittenXmlReader::value(Value* out, int depth) {
    skipSpace();
    if (skip("<string>")) {
        std::string content;
        return text("</string>", out != nullptr ? &content : nullptr) &&
               put(out, std::move(content));
    }
    if (skip("<string/>")) {
        return put(out, std::string());
    }
    if (skip("<true/>")) {
        return put(out, true);
    }
    if (skip("<false/>")) {
        return put(out, false);
    }
    if (skip("<integer>")) {
        return integer(out);
    }
    // The general reader refuses containers beyond the limit, empty ones included.
    if (skip("<dict/>")) {
        return depth < kMaxNesting && put(out, Dictionary{});
    }
    if (skip("<dict>")) {
        return depth < kMaxNesting && dictionary(out, depth);
    }
    if (skip("<array/>")) {
        return depth < kMaxNesting && put(out, Array{});
    }
    if (skip("<array>")) {
        return depth < kMaxNesting && array(out, depth);
    }
    if (skip("<real>")) {
        return real(out);
    }
    if (skip("<date>")) {
        return date(out);
    }
    if (skip("<data>")) {
        return data(out);
    }
    return false;
}

// Containers are filled before they go into their value, so the value is not one whose
// container was handed out for changing, which copies could not share.
bool WrittenXmlReader::dictionary(Value* out, int depth) {
    Dictionary entries;
    std::string previous;
    bool first = true;
    while (true) {
        skipSpace();
        if (skip("</dict>")) {
            return put(out, std::move(entries));
        }
        std::string key;
        if (!skip("<key>") || !text("</key>", &key)) {
            return false;
        }
        if (out == nullptr) {
            if (!inOrder(previous, key, first) || !value(nullptr, depth + 1)) {
                return false;
            }
            previous = std::move(key);
            first = false;
            continue;
        }
        // The writer lists keys in order, so each goes in at the end without a search.
        const std::size_t before = entries.size();
        const auto slot = entries.emplace_hint(entries.end(), std::move(key), Value());
        if (entries.size() == before || !value(&slot->second, depth + 1)) {
            return false;  // a repeated key is the general reader's to settle
        }
    }
}

bool WrittenXmlReader::array(Value* out, int depth) {
    Array items;
    while (true) {
        skipSpace();
        if (skip("</array>")) {
            return put(out, std::move(items));
        }
        if (!value(out != nullptr ? &items.emplace_back() : nullptr, depth + 1)) {
            return false;
        }
    }
}

// Text as the writer escapes it: only &lt; &gt; and &amp;. Carriage returns and NUL bytes are
// left to the general reader, which may treat them otherwise.
bool WrittenXmlReader::text(std::string_view closingTag, std::string* out) {
    std::string_view raw;
    if (!elementText(closingTag, raw)) {
        return false;
    }
    const auto keep = [out](std::string_view part) {
        if (out != nullptr) {
            out->append(part);
        }
    };
    if (out != nullptr) {
        out->reserve(raw.size());
    }
    std::size_t from = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' || c == '\0') {
            return false;
        }
        if (c != '&') {
            continue;
        }
        keep(raw.substr(from, i - from));
        const std::string_view rest = raw.substr(i);
        if (rest.starts_with("&lt;")) {
            keep("<");
            i += 3;
        } else if (rest.starts_with("&gt;")) {
            keep(">");
            i += 3;
        } else if (rest.starts_with("&amp;")) {
            keep("&");
            i += 4;
        } else {
            return false;
        }
        from = i + 1;
    }
    keep(raw.substr(from));
    return true;
}

// Decimal integers within the signed 64-bit range, its very lowest excepted; larger ones
// (negative numbers written as their unsigned pattern among them) go to the general reader.
bool WrittenXmlReader::integer(Value* out) {
    std::string_view digits;
    if (!elementText("</integer>", digits)) {
        return false;
    }
    const bool negative = digits.starts_with('-');
    const std::string_view magnitude = digits.substr(negative ? 1 : 0);
    if (magnitude.empty() || magnitude.size() > kMaxIntegerDigits) {
        return false;
    }
    std::uint64_t number = 0;
    for (const char c : magnitude) {
        if (!isDigit(c)) {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
        return false;
    }
    const auto signedNumber = static_cast<long long>(number);
    return put(out, negative ? -signedNumber : signedNumber);
}

// Plain decimal notation, read with correct rounding as the C library does; nan, infinities,
// hexadecimal and anything with spaces go to the general reader.
bool WrittenXmlReader::real(Value* out) {
    std::string_view text;
    if (!elementText("</real>", text)) {
        return false;
    }
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const auto digitsFrom = [&](std::size_t at) {
        std::size_t next = at;
        while (next < text.size() && isDigit(text[next])) {
            ++next;
        }
        return next;
    };
    std::size_t next = digitsFrom(i);
    if (next == i) {
        return false;
    }
    i = next;
    if (i < text.size() && text[i] == '.') {
        next = digitsFrom(i + 1);
        if (next == i + 1) {
            return false;
        }
        i = next;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        i += i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-') ? 2 : 1;
        next = digitsFrom(i);
        if (next == i) {
            return false;
        }
        i = next;
    }
    if (i != text.size()) {
        return false;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return false;  // out of range: the general reader decides
    }
    return put(out, number);
}

// YYYY-MM-DDTHH:MM:SSZ naming a real moment whose seconds from 2001 fit 32 bits, as the
// writer produces them.
bool WrittenXmlReader::date(Value* out) {
    std::string_view text;
    if (!elementText("</date>", text) || text.size() != 20) {
        return false;
    }
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] == 'd' ? !isDigit(text[i]) : text[i] != kShape[i]) {
            return false;
        }
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        unsigned n = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            n = n * 10 + static_cast<unsigned>(text[i] - '0');
        }
        return n;
    };
    const long long year = number(0, 4);
    const unsigned month = number(5, 2);
    const unsigned day = number(8, 2);
    const unsigned hour = number(11, 2);
    const unsigned minute = number(14, 2);
    const unsigned second = number(17, 2);
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return false;
    }
    const long long since1970 =
        daysFromCivil(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second;
    const long long since2001 = since1970 - static_cast<long long>(kSeconds1970To2001);
    if (since2001 < std::numeric_limits<std::int32_t>::min() ||
        since2001 > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    return put(out, Date{static_cast<double>(since1970)});
}

// Base 64 in lines, each a whole number of four-digit groups, padding only at the very end.
bool WrittenXmlReader::data(Value* out) {
    std::string_view text;
    if (!elementText("</data>", text)) {
        return false;
    }
    Data bytes;
    if (out != nullptr) {
        bytes.reserve(text.size() / 4 * 3);
    }
    bool ended = false;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && isSpace(text[i])) {
            ++i;
        }
        if (i == text.size()) {
            break;
        }
        if (ended || text.size() - i < 4) {
            return false;
        }
        int digits[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            if (c == '=' && k >= 2) {
                ++padding;
                digits[k] = 0;
                continue;
            }
            digits[k] = kBase64Digits[static_cast<unsigned char>(c)];
            if (digits[k] < 0 || padding > 0) {
                return false;
            }
        }
        i += 4;
        if (padding > 0) {
            ended = true;
        }
        if (out == nullptr) {
            continue;  // checked: nothing to build
        }
        const unsigned group =
            (static_cast<unsigned>(digits[0]) << 18) | (static_cast<unsigned>(digits[1]) << 12) |
            (static_cast<unsigned>(digits[2]) << 6) | static_cast<unsigned>(digits[3]);
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        }
        if (padding < 1) {
            bytes.push_back(static_cast<std::uint8_t>(group));
        }
    }
    return put(out, std::move(bytes));
}

}  // namespace

std::optional<Value> readWrittenXmlPropertyList(const std::uint8_t* bytes, std::size_t size) {
    const auto* begin = reinterpret_cast<const char*>(bytes);
    WrittenXmlReader reader(begin, begin + size);
    Value value;
    if (!reader.document(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<WrittenEntry>> indexWrittenXmlDictionary(const std::uint8_t* bytes,
                                                                   std::size_t size) {
    const auto* begin = reinterpret_cast<const char*>(bytes);
    WrittenXmlReader reader(begin, begin + size);
    std::vector<WrittenEntry> entries;
    if (!reader.index(entries)) {
        return std::nullopt;
    }
    return entries;
}

std::optional<Value> readWrittenXmlEntry(const std::uint8_t* bytes, const WrittenEntry& entry) {
    const auto* begin = reinterpret_cast<const char*>(bytes) + entry.offset;
    WrittenXmlReader reader(begin, begin + entry.length);
    Value value;
    if (!reader.single(value, 1)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace platform::sim
