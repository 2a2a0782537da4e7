#pragma once

// The new-file command's setting: a list of templates in the standard store, their files in the
// template folder of the app-group container, and a folder to create files in.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/value.h"
#include "rules/app_group.h"
#include "tests/app/commands/command_fixture.h"

namespace menuvia::testing {

struct TemplateSpec {
    platform::Value enable;
    std::string displayName;
    std::string extension;
};

class NewFileTest : public CommandTest {
  protected:
    static std::string templateFolder() {
        return platform::folders::groupContainer(kGroupSuite).value() + "/Templates/CreateNewFile";
    }

    // What the template of a display name holds, so a test can tell which one was copied.
    static std::string templateContents(const std::string& displayName) {
        return "template " + displayName;
    }

    // Stores the list and writes a template file for each record with an extension.
    void useTemplates(const std::vector<TemplateSpec>& specs) {
        platform::Array records;
        std::filesystem::create_directories(templateFolder());
        for (const auto& spec : specs) {
            platform::Value record;
            record.set("enable", spec.enable);
            record.set("displayName", spec.displayName);
            record.set("extension", spec.extension);
            records.push_back(record);
            if (!spec.extension.empty() &&
                (spec.displayName + spec.extension).find('/') == std::string::npos) {
                std::ofstream(templateFolder() + "/" + spec.displayName + "." + spec.extension)
                    << templateContents(spec.displayName);
            }
        }
        setStandard("arrOfCreateNewFile", records);
    }

    static platform::Value request(const std::string& folder, platform::Value tag) {
        platform::Value action;
        action.set("Action", "createNewFile");
        action.set("Path", folder);
        action.set("Tag", std::move(tag));
        return action;
    }

    // The folder to create files in, granted to the sandboxed application.
    std::string grantedFolder(const std::string& relative = "Work") {
        std::string folder = makeFolder(relative);
        grant(folder);
        enterSandbox();
        return folder;
    }
};

}  // namespace menuvia::testing
