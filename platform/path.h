#pragma once

// POSIX path text, handled lexically (nothing here touches the disk). The rules are the
// platform's: "/a/b/" and "/a/b" name the same item, the root is "/", and an extension is what
// follows the last dot of the last component unless that dot starts the name (".env" has none).

#include <string>
#include <string_view>
#include <vector>

namespace platform::path {

// "/a/b.txt" -> "b.txt"; "/a/b/" -> "b"; "/" -> "/"; "" -> "".
std::string lastComponent(std::string_view path);

// "/a/b" -> "/a"; "/a" -> "/"; "b" -> ""; "/" -> "/".
std::string deletingLastComponent(std::string_view path);

// Joins with exactly one "/" between them; an empty base gives the component alone.
std::string appendingComponent(std::string_view base, std::string_view component);

// "/a/archive.tar.gz" -> "gz"; "/a/Notes" -> ""; "/a/.env" -> ""; "/a/b." -> "".
std::string extension(std::string_view path);

// "/a/photo.jpg" -> "/a/photo"; "/a/Notes" -> "/a/Notes"; trailing "/" dropped.
std::string deletingExtension(std::string_view path);

// "/a/photo" + "png" -> "/a/photo.png"; an empty extension leaves the path as it is.
std::string appendingExtension(std::string_view path, std::string_view extension);

// "/a/b" -> {"/", "a", "b"}; "a/b" -> {"a", "b"}; repeated and trailing "/" are ignored.
std::vector<std::string> components(std::string_view path);

// Lexical clean-up: repeated "/" collapsed, "." removed, ".." taking away the component before it
// (never above "/"), no trailing "/". Symbolic links are not consulted (fs::resolvingSymbolicLinks
// does that).
std::string standardized(std::string_view path);

// Whether path is folder itself or lies below it, compared component by component:
// "/a/bc" is not inside "/a/b"; everything is inside "/".
bool isInside(std::string_view path, std::string_view folder);

bool isAbsolute(std::string_view path);

}  // namespace platform::path
