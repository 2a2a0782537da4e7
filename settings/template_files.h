#pragma once

// The files of the create-new-file records in the template folder. A record names two files
// there: its template (its title and extension) and its icon (its extension and ".png"). Two
// records may name one file (the same template added twice, or a template named like an
// icon), so a file is moved or removed only when no other record still names it.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace menuvia {

// Whether a record of the list other than the one at skip names the file, as its template or
// as its icon. A skip past the end leaves no record out.
bool isNamedByRecord(const platform::Array& list, std::string_view fileName, std::size_t skip);

// Whether a record of the list names the file as its icon.
bool isIconName(const platform::Array& list, std::string_view fileName);

// Brings the template of record row along to the new title: moved, or copied when another
// record still names it; nothing to bring when it is missing. False (and one log line) when the
// new name is not free (a file bears it, or it is a record's icon): the record must then keep
// its title.
bool renameTemplate(const platform::Array& list, std::size_t row, const std::string& newTitle);

// Removes the template of a record taken out of the list, unless a remaining record names it.
void removeTemplateOf(const platform::Value& removed, const platform::Array& remaining);

}  // namespace menuvia
