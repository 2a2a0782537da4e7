// Events and rectangles in their stored form (state file, bus messages).

#include <string>

#include "platform/sim/desktop/session_state.h"

namespace platform::sim {
namespace {

// encodePoint writes the keys "x" and "y", and decodePoint reads those same two keys back, so the
// two must be changed together.
Value encodePoint(Point point) {
    Value value;
    value.set("x", point.x);
    value.set("y", point.y);
    return value;
}

Point decodePoint(const Value& value) {
    return {value["x"].doubleValue(), value["y"].doubleValue()};
}

// Each touch becomes one dictionary in an array, in the vector's order. The phase is stored as its
// unsigned number, and decodeTouches casts it back to TouchPhase.
Value encodeTouches(const std::vector<Touch>& touches) {
    Array array;
    for (const auto& touch : touches) {
        Value entry;
        entry.set("identity", touch.identity);
        entry.set("phase", static_cast<unsigned>(touch.phase));
        entry.set("position", encodePoint(touch.normalizedPosition));
        array.push_back(std::move(entry));
    }
    return array;
}

std::vector<Touch> decodeTouches(const Value& value) {
    std::vector<Touch> touches;
    // The isArray test sits in the loop condition, so a value that is not an array decodes to an
    // empty vector.
    for (std::size_t i = 0; i < value.size() && value.isArray(); ++i) {
        const auto& entry = value.at(i);
        Touch touch;
        // An identity that is missing, or that stringValue cannot read as a string, becomes the
        // empty string.
        touch.identity = entry["identity"].stringValue().value_or("");
        touch.phase = static_cast<TouchPhase>(entry["phase"].integerValue());
        touch.normalizedPosition = decodePoint(entry["position"]);
        touches.push_back(std::move(touch));
    }
    return touches;
}

// Dictionary keys are strings, so each field number is written as its decimal text: field 55
// holding 7 is stored as "55": 7. Starting from Dictionary{} means an empty map still encodes as a
// dictionary, which decodeFields accepts.
Value encodeFields(const std::map<int, std::int64_t>& fields) {
    Value value = Dictionary{};
    for (const auto& [field, number] : fields) {
        value.set(std::to_string(field), static_cast<long long>(number));
    }
    return value;
}

std::map<int, std::int64_t> decodeFields(const Value& value) {
    std::map<int, std::int64_t> fields;
    // A value that is not a dictionary yields an empty map.
    if (const auto* dictionary = value.dictionary()) {
        for (const auto& [key, number] : *dictionary) {
            // The string key is wrapped in a Value and read with integerValue to recover the field
            // number, which is then narrowed to int.
            fields[static_cast<int>(Value(key).integerValue())] = number.integerValue();
        }
    }
    return fields;
}

}  // namespace

// The rectangle is stored flat, as four numbers, not as a nested origin and size.
Value encodeRect(const Rect& rect) {
    Value value;
    value.set("x", rect.origin.x);
    value.set("y", rect.origin.y);
    value.set("width", rect.size.width);
    value.set("height", rect.size.height);
    return value;
}

std::optional<Rect> decodeRect(const Value& value) {
    // Only a value that is not a dictionary gives nullopt. A dictionary with keys missing still
    // produces a Rect from whatever doubleValue returns.
    if (!value.isDictionary()) {
        return std::nullopt;
    }
    return Rect{{value["x"].doubleValue(), value["y"].doubleValue()},
                {value["width"].doubleValue(), value["height"].doubleValue()}};
}

// Every field is stored under its own key, and decodeEvent reads the same keys back, so a renamed
// key must change in both functions.
Value encodeEvent(const Event& event) {
    Value value;
    value.set("type", static_cast<long long>(event.type));
    value.set("location", encodePoint(event.location));
    value.set("button", static_cast<long long>(event.buttonNumber));
    value.set("keyCode", static_cast<unsigned>(event.keyCode));
    // Flags use the high bits only as far as bit 23 and a few above; a signed 64-bit integer
    // holds every value the platform defines.
    value.set("flags", static_cast<long long>(event.flags));
    value.set("timestamp", event.timestamp);
    value.set("fields", encodeFields(event.integerFields));
    value.set("gestureKind", static_cast<long long>(event.gestureKind));
    value.set("subtype", static_cast<int>(event.subtype));
    value.set("touches", encodeTouches(event.touches));
    value.set("sourcePid", static_cast<int>(event.sourcePid));
    return value;
}

Event decodeEvent(const Value& value) {
    Event event;
    // The stored signed integer is converted through std::uint32_t before it becomes an EventType,
    // the reverse of the long long cast in encodeEvent.
    event.type = static_cast<EventType>(static_cast<std::uint32_t>(value["type"].integerValue()));
    event.location = decodePoint(value["location"]);
    event.buttonNumber = value["button"].integerValue();
    // keyCode is stored as unsigned and narrowed back to 16 bits here.
    event.keyCode = static_cast<std::uint16_t>(value["keyCode"].integerValue());
    event.flags = static_cast<std::uint64_t>(value["flags"].integerValue());
    event.timestamp = value["timestamp"].doubleValue();
    event.integerFields = decodeFields(value["fields"]);
    // gestureKind is the only key checked for presence. A stored event without it decodes as
    // EventType::Gesture.
    event.gestureKind = value.contains("gestureKind")
                            ? static_cast<EventType>(
                                  static_cast<std::uint32_t>(value["gestureKind"].integerValue()))
                            : EventType::Gesture;
    event.subtype = static_cast<std::int16_t>(value["subtype"].integerValue());
    event.touches = decodeTouches(value["touches"]);
    event.sourcePid = static_cast<std::int32_t>(value["sourcePid"].integerValue());
    return event;
}

}  // namespace platform::sim
