#pragma once

// libplist builds the whole tree before it can be looked at: for binary input by recursion and
// by copying an object at every place it is referenced, and in both formats it frees the tree
// by recursion. A list nested a few hundred thousand deep overflows the stack, and a few
// hundred bytes of shared references expand to gigabytes. These checks read the raw bytes in
// one bounded pass first, so such input is refused before the library sees it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::sim {

// Containers (arrays and dictionaries) within containers, the outermost included, that a
// property list may hold: deeper than any stored record, far below what the stack holds.
inline constexpr int kMaxNesting = 512;

// False, with the reason, when the tree the library would build from the bytes nests deeper
// than kMaxNesting, refers to itself, or (binary) holds far more objects than the input does.
// Input the library could not read passes; the library refuses it by itself.
bool propertyListShapeIsBounded(const std::uint8_t* bytes, std::size_t size, std::string& failure);

// The two halves, for XML (anything that is not binary) and binary input.
bool xmlNestingIsBounded(const std::uint8_t* bytes, std::size_t size, std::string& failure);
bool binaryShapeIsBounded(const std::uint8_t* bytes, std::size_t size, std::string& failure);

}  // namespace platform::sim
