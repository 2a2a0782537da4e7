#pragma once

// Reads an address back the way the translators' pages do, so that the tests see what a page
// would receive.

#include <map>
#include <string>
#include <vector>

namespace menuvia::testing {

std::string percentDecoded(const std::string& text);
// Every value of each query key, decoded, in order.
std::map<std::string, std::vector<std::string>> queryValues(const std::string& address);
// The fragment's last segment after "#auto/<target>/", decoded.
std::string fragmentText(const std::string& address);
// The "<target>" of "#auto/<target>/".
std::string fragmentTarget(const std::string& address);

}  // namespace menuvia::testing
