#pragma once

// Drag and drop inside the application: the pasteboard of one drag, the operations a drag
// offers and what a drop target is told about the drag.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value.h"

namespace platform::ui {

enum DragOperation : unsigned {
    DragOperationNone = 0,
    DragOperationCopy = 1,
    DragOperationLink = 2,
    DragOperationGeneric = 4,
    DragOperationPrivate = 8,
    DragOperationMove = 16,
    DragOperationDelete = 32,
    DragOperationEvery = ~0u,
};

// The data carried by one drag, by type.
class DragPasteboard {
  public:
    // Declares the types about to be written, dropping what was there.
    void declareTypes(std::vector<std::string> types);
    const std::vector<std::string>& types() const { return types_; }
    bool hasType(std::string_view type) const;
    // False when the type was not declared.
    bool setData(std::string_view type, Data data);
    std::optional<Data> data(std::string_view type) const;

  private:
    std::vector<std::string> types_;
    std::vector<std::pair<std::string, Data>> data_;
};

class UiObject;

struct DraggingInfo {
    UiObject* source = nullptr;  // the view the drag started in
    DragPasteboard* pasteboard = nullptr;
    unsigned sourceOperationMask = DragOperationEvery;
};

}  // namespace platform::ui
