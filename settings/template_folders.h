#pragma once

// The folders the settings window keeps in the app-group container: the create-new-file
// templates (and their icons), the icons of the five submenus, and the icons of the "others"
// commands. Every file touched here is first checked to lie inside its folder, so a stored name
// can never lead a copy, a move or a removal anywhere else.

#include <optional>
#include <string>
#include <string_view>

#include "platform/value.h"
#include "rules/app_group.h"

namespace menuvia {

// "<container>/<name>"; empty when the app-group container cannot be had.
std::string templateFolderPath(const char* folderName);

// The path of fileName in folder when fileName is one plain name ("/", NUL, "." and ".." are
// refused) and the resolved path stays inside the resolved folder.
std::optional<std::string> pathInsideFolder(const std::string& folder, std::string_view fileName);

// A title a create-new-file record may carry: its template file is named after it, so it must
// make one plain file name.
bool isValidTemplateTitle(std::string_view title);

// Seeding at every launch: the templates and icons of the create-new-file records that are
// missing, the submenu icons anew, and the missing "others" icons. A missing resource leaves
// its file missing.
void seedTemplateFolders(const platform::Array& createNewFileRecords);
// The create-new-file part alone: the missing templates and icons of these records.
void seedCreateNewFileTemplates(const platform::Array& createNewFileRecords);

}  // namespace menuvia
