#pragma once

// Uniform type identifiers: reverse-DNS names of file types ("public.png", "public.zip-archive")
// arranged in a conformance hierarchy ("public.png" conforms to "public.image", which conforms to
// "public.data" and "public.item"). The platform keeps the table of known types; an extension
// that no known type claims gets a dynamic identifier ("dyn." followed by an encoding of the
// extension) that conforms to "public.data".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::types {

// Identifiers the system asks about by name.
inline constexpr std::string_view kItem = "public.item";
inline constexpr std::string_view kContent = "public.content";
inline constexpr std::string_view kData = "public.data";
inline constexpr std::string_view kDirectory = "public.directory";
inline constexpr std::string_view kFolder = "public.folder";
inline constexpr std::string_view kPackage = "com.apple.package";
inline constexpr std::string_view kApplicationBundle = "com.apple.application-bundle";
inline constexpr std::string_view kSymbolicLink = "public.symlink";
inline constexpr std::string_view kText = "public.text";
inline constexpr std::string_view kPlainText = "public.plain-text";
inline constexpr std::string_view kImage = "public.image";
inline constexpr std::string_view kPNG = "public.png";
inline constexpr std::string_view kJPEG = "public.jpeg";
inline constexpr std::string_view kTIFF = "public.tiff";
inline constexpr std::string_view kGIF = "com.compuserve.gif";
inline constexpr std::string_view kBMP = "com.microsoft.bmp";
inline constexpr std::string_view kHEIC = "public.heic";
inline constexpr std::string_view kWebP = "org.webmproject.webp";
inline constexpr std::string_view kICNS = "com.apple.icns";
inline constexpr std::string_view kArchive = "public.archive";
inline constexpr std::string_view kZipArchive = "public.zip-archive";
inline constexpr std::string_view kPropertyList = "com.apple.property-list";
inline constexpr std::string_view kAudio = "public.audio";
inline constexpr std::string_view kMovie = "public.movie";

// The preferred identifier for a filename extension (without the dot; compared without regard
// to case). With conformingTo, only types that conform to it are considered. An extension that
// no known type claims gives a dynamic identifier, which conforms to "public.data" (so none when
// conformingTo asks for something else); an empty extension gives none.
std::optional<std::string> preferredIdentifierForExtension(std::string_view extension,
                                                           std::string_view conformingTo = {});

// Whether type is parent or descends from it. Identifiers compare without regard to case; an
// identifier the table does not know conforms only to itself.
bool conformsTo(std::string_view type, std::string_view parent);

// The filename extensions of a type, the preferred one first (a dynamic identifier gives the
// extension it encodes); empty for a type without extensions or not in the table.
std::vector<std::string> filenameExtensions(std::string_view type);
std::optional<std::string> preferredFilenameExtension(std::string_view type);

// Whether the identifier is a dynamic one made for an unclaimed extension.
bool isDynamic(std::string_view type);

// The identifiers a type conforms to directly (empty for an unknown type).
std::vector<std::string> directParents(std::string_view type);

}  // namespace platform::types
