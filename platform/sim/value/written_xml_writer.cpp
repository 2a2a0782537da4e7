#include "platform/sim/value/written_xml_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/sim/value/nesting_check.h"
#include "platform/sim/value/stored_date.h"
#include "platform/sim/value/utf8.h"
#include "platform/sim/value/written_xml_form.h"

namespace platform::sim {
namespace {

constexpr std::string_view kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The library indents the lines of a data blob by at most this many tabs, and fits each line,
// tabs counted as eight columns, into 76.
constexpr std::size_t kMaxDataIndent = 8;

std::size_t dataBytesPerLine(std::size_t indent) {
    return ((76 - (indent << 3)) >> 2) * 3;
}

// The civil date (proleptic Gregorian) of a day counted from 1 January 1970.
struct CivilDate {
    long long year;
    unsigned month;
    unsigned day;
};

CivilDate civilFromDays(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    return {static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

class WrittenXmlWriter {
  public:
    explicit WrittenXmlWriter(Data& out) : out_(out) {}

    // False when the value holds something the library must write.
    bool document(const Value& value) {
        append(kWrittenXmlProlog);
        if (!node(value, 0)) {
            return false;
        }
        append(kWrittenXmlEpilog);
        append('\n');
        return true;
    }

  private:
    bool node(const Value& value, std::size_t depth);
    bool array(const Array& items, std::size_t depth);
    bool dictionary(const Dictionary& entries, std::size_t depth);
    bool text(std::string_view tag, const std::string& content, std::size_t depth);
    void integer(std::int64_t number, std::size_t depth);
    void real(double number, std::size_t depth);
    void date(const Date& moment, std::size_t depth);
    void data(const Data& bytes, std::size_t depth);

    void append(std::string_view part) { out_.insert(out_.end(), part.begin(), part.end()); }
    void append(char c) { out_.push_back(static_cast<std::uint8_t>(c)); }
    void indent(std::size_t depth) { out_.insert(out_.end(), depth, '\t'); }
    // One line of a scalar: indentation, the tag, its text, the closing tag.
    void element(std::string_view tag, std::string_view content, std::size_t depth) {
        indent(depth);
        append('<');
        append(tag);
        append('>');
        append(content);
        append("</");
        append(tag);
        append(">\n");
    }

    Data& out_;
};

bool WrittenXmlWriter::node(const Value& value, std::size_t depth) {
    switch (value.type()) {
        case Value::Type::Null:
            return false;  // dropped from containers before they get here
        case Value::Type::Bool:
            indent(depth);
            append(value.boolValue() ? "<true/>\n" : "<false/>\n");
            return true;
        case Value::Type::Integer:
            integer(value.integerValue(), depth);
            return true;
        case Value::Type::Real:
            real(value.doubleValue(), depth);
            return true;
        case Value::Type::String:
            return text("string", *value.string(), depth);
        case Value::Type::Data:
            data(*value.data(), depth);
            return true;
        case Value::Type::Date:
            date(*value.date(), depth);
            return true;
        case Value::Type::Array:
            return array(*value.array(), depth);
        case Value::Type::Dictionary:
            return dictionary(*value.dictionary(), depth);
    }
    return false;
}

// Null items are left out, as a property list cannot hold them; a list of nothing but nulls
// is written empty.
bool WrittenXmlWriter::array(const Array& items, std::size_t depth) {
    if (depth >= static_cast<std::size_t>(kMaxNesting)) {
        return false;
    }
    const std::size_t start = out_.size();
    indent(depth);
    append("<array>\n");
    bool any = false;
    for (const Value& item : items) {
        if (item.isNull()) {
            continue;
        }
        if (!node(item, depth + 1)) {
            return false;
        }
        any = true;
    }
    if (!any) {
        out_.resize(start);
        indent(depth);
        append("<array/>\n");
        return true;
    }
    indent(depth);
    append("</array>\n");
    return true;
}

bool WrittenXmlWriter::dictionary(const Dictionary& entries, std::size_t depth) {
    if (depth >= static_cast<std::size_t>(kMaxNesting)) {
        return false;
    }
    const std::size_t start = out_.size();
    indent(depth);
    append("<dict>\n");
    bool any = false;
    for (const auto& [key, item] : entries) {
        if (item.isNull()) {
            continue;
        }
        if (!text("key", key, depth + 1) || !node(item, depth + 1)) {
            return false;
        }
        any = true;
    }
    if (!any) {
        out_.resize(start);
        indent(depth);
        append("<dict/>\n");
        return true;
    }
    indent(depth);
    append("</dict>\n");
    return true;
}

// The library escapes only < > and &. It takes text as a C string, so a NUL byte would cut it
// short, and text that is not UTF-8 is repaired before it is written: both are its to write.
bool WrittenXmlWriter::text(std::string_view tag, const std::string& content, std::size_t depth) {
    if (content.find('\0') != std::string::npos || !isValidUtf8(content)) {
        return false;
    }
    indent(depth);
    append('<');
    append(tag);
    append('>');
    std::size_t from = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        std::string_view entity;
        switch (content[i]) {
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '&':
                entity = "&amp;";
                break;
            default:
                continue;
        }
        append(std::string_view(content).substr(from, i - from));
        append(entity);
        from = i + 1;
    }
    append(std::string_view(content).substr(from));
    append("</");
    append(tag);
    append(">\n");
    return true;
}

void WrittenXmlWriter::integer(std::int64_t number, std::size_t depth) {
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    element("integer", std::string_view(digits.data(), result.ptr - digits.data()), depth);
}

// Seventeen significant digits as printf's %g gives them; zero of either sign, not-a-number
// and the infinities in the library's own words.
void WrittenXmlWriter::real(double number, std::size_t depth) {
    if (std::isnan(number)) {
        element("real", "nan", depth);
        return;
    }
    if (std::isinf(number)) {
        element("real", number > 0 ? "+infinity" : "-infinity", depth);
        return;
    }
    if (number == 0) {
        element("real", "0.0", depth);
        return;
    }
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number,
                                      std::chars_format::general, 17);
    element("real", std::string_view(digits.data(), result.ptr - digits.data()), depth);
}

// The whole seconds as stored, in UTC, to the second.
void WrittenXmlWriter::date(const Date& moment, std::size_t depth) {
    const long long since1970 = static_cast<long long>(storedDate(moment).seconds) +
                                static_cast<long long>(kSeconds1970To2001);
    const long long days = (since1970 >= 0 ? since1970 : since1970 - 86399) / 86400;
    const auto secondOfDay = static_cast<unsigned>(since1970 - days * 86400);
    const CivilDate civil = civilFromDays(days);
    std::array<char, 32> text{};
    const int length = std::snprintf(text.data(), text.size(), "%04lld-%02u-%02uT%02u:%02u:%02uZ",
                                     civil.year, civil.month, civil.day, secondOfDay / 3600,
                                     secondOfDay / 60 % 60, secondOfDay % 60);
    element("date", std::string_view(text.data(), static_cast<std::size_t>(length)), depth);
}

// Base 64 on lines of their own, indented as the tags are but by at most eight tabs.
void WrittenXmlWriter::data(const Data& bytes, std::size_t depth) {
    indent(depth);
    append("<data>\n");
    const std::size_t lineIndent = std::min(depth, kMaxDataIndent);
    const std::size_t perLine = dataBytesPerLine(lineIndent);
    for (std::size_t at = 0; at < bytes.size(); at += perLine) {
        indent(lineIndent);
        const std::size_t end = std::min(bytes.size(), at + perLine);
        for (std::size_t i = at; i < end; i += 3) {
            const std::size_t left = end - i;
            const unsigned group = (unsigned{bytes[i]} << 16) |
                                   (left > 1 ? unsigned{bytes[i + 1]} << 8 : 0U) |
                                   (left > 2 ? unsigned{bytes[i + 2]} : 0U);
            append(kBase64Digits[group >> 18]);
            append(kBase64Digits[(group >> 12) & 63]);
            append(left > 1 ? kBase64Digits[(group >> 6) & 63] : '=');
            append(left > 2 ? kBase64Digits[group & 63] : '=');
        }
        append('\n');
    }
    indent(depth);
    append("</data>\n");
}

}  // namespace

std::optional<Data> writeWrittenXmlPropertyList(const Value& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    Data out;
    // Room for a small document from the start; a store grows it a few times.
    out.reserve(4096);
    WrittenXmlWriter writer(out);
    if (!writer.document(value)) {
        return std::nullopt;
    }
    return out;
}

}  // namespace platform::sim
