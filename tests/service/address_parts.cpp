/*
 * Takes apart the addresses built for the translators' pages. It percent-decodes text, collects
 * query values by key, and reads the target and text of an "#auto/<target>/<text>" fragment.
 */
#include "tests/service/address_parts.h"

#include <string_view>

namespace menuvia::testing {
namespace {

// Gives the value of one hex digit in either case, or -1 so that a '%' without two digits after it
// is not decoded.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Returns everything after the first "#auto/" (six characters), or an empty string when the
// address has none.
std::string afterFragmentPrefix(const std::string& address) {
    const auto hash = address.find("#auto/");
    return hash == std::string::npos ? std::string() : address.substr(hash + 6);
}

}  // namespace

std::string percentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it, e.g. "%2F" becomes "/"; otherwise
        // "100%" or "%zz" are copied as they are. A '+' is kept and not read as a space.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::map<std::string, std::vector<std::string>> queryValues(const std::string& address) {
    std::map<std::string, std::vector<std::string>> values;
    const auto question = address.find('?');
    if (question == std::string::npos) {
        return values;
    }
    // A fragment would end the query; the address must have none.
    std::string_view query(address);
    query.remove_prefix(question + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        // Each pair runs to the next '&'. A pair without '=' gets an empty value, and a repeated
        // key appends in order, e.g. "a=1&a=2&b" gives a: ["1", "2"], b: [""].
        const auto pair = query.substr(0, query.find('&'));
        const auto equals = pair.find('=');
        const std::string key(pair.substr(0, equals));
        const std::string value(equals == std::string_view::npos ? std::string_view()
                                                                 : pair.substr(equals + 1));
        values[percentDecoded(key)].push_back(percentDecoded(value));
        // min handles the last pair, which has no '&' after it to skip.
        query.remove_prefix(std::min(query.size(), pair.size() + 1));
    }
    return values;
}

std::string fragmentTarget(const std::string& address) {
    const auto rest = afterFragmentPrefix(address);
    // The target runs up to the next '/', or takes all the rest when there is none.
    return rest.substr(0, rest.find('/'));
}

std::string fragmentText(const std::string& address) {
    const auto rest = afterFragmentPrefix(address);
    const auto slash = rest.find('/');
    // No '/' after the target means no text; the text keeps any later '/', since only the first
    // one splits.
    return slash == std::string::npos ? std::string() : percentDecoded(rest.substr(slash + 1));
}

}  // namespace menuvia::testing
