#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/sim/value/binary_layout.h"
#include "platform/sim/value/nesting_check.h"

namespace platform::sim {
namespace {

// The library copies a shared object at every place it is referenced. A tree whose shared
// objects are only texts, numbers and data, as writers make them, builds one object per
// reference and a copy of the text at each; only containers shared by several parents multiply
// beyond that. So the built tree may hold as many objects as the input has room for
// references, and copies of texts and data of some times the input, and never less than these
// floors, which keep small lists of any shape cheap (a few milliseconds) to read.
constexpr std::uint64_t kBuiltObjectsFloor = std::uint64_t{1} << 14;
constexpr std::uint64_t kCopiedBytesFloor = std::uint64_t{8} << 20;
constexpr std::uint64_t kCopiedBytesPerInputByte = 16;

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

std::uint64_t copiedBytesLimit(std::uint64_t size) {
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    return std::max(kCopiedBytesFloor, size > kMost / kCopiedBytesPerInputByte
                                           ? kMost
                                           : size * kCopiedBytesPerInputByte);
}

bool isContainer(std::uint8_t type) {
    return type == kBinaryArray || type == kBinarySet || type == kBinaryDict;
}

// Walks the object graph from the top object depth first, without recursion, visiting each
// object once: for every object it keeps how many containers deep its subtree goes, how many
// objects the library would build for it and how many bytes of text and data it would copy.
class ShapeWalk {
  public:
    ShapeWalk(const BinaryLayout& layout, std::size_t size)
        : layout_(layout),
          objectLimit_(std::max(kBuiltObjectsFloor, saturatingAdd(layout.referenceRoom(), 1))),
          byteLimit_(copiedBytesLimit(size)),
          state_(layout.objectCount(), State::New),
          height_(layout.objectCount(), 0),
          built_(layout.objectCount(), Built{}) {}

    bool run(std::string& failure);

  private:
    enum class State : std::uint8_t { New, Open, Done };
    // What the library builds for one object and everything below it.
    struct Built {
        std::uint64_t objects = 1;
        std::uint64_t copiedBytes = 0;
    };
    struct Frame {
        std::uint64_t index;
        std::uint64_t references;  // where the references start
        std::uint64_t count;       // how many references
        std::uint64_t next = 0;
        std::uint16_t height = 0;  // deepest child subtree so far, in containers
        Built built{};             // so far, this object included
    };

    // Opens the object: a container goes on the stack, anything else is done at once.
    bool enter(std::uint64_t index, std::string& failure);
    bool finish(std::string& failure);
    bool absorb(Frame& parent, std::uint64_t child, std::string& failure);

    const BinaryLayout& layout_;
    const std::uint64_t objectLimit_;
    const std::uint64_t byteLimit_;
    std::vector<State> state_;
    std::vector<std::uint16_t> height_;
    std::vector<Built> built_;
    std::vector<Frame> stack_;
};

bool ShapeWalk::run(std::string& failure) {
    if (!enter(layout_.topObject(), failure)) {
        return false;
    }
    while (!stack_.empty()) {
        Frame& frame = stack_.back();
        if (frame.next == frame.count) {
            if (!finish(failure)) {
                return false;
            }
            continue;
        }
        const auto child = layout_.referenceAt(frame.references, frame.next++);
        if (!child || *child >= layout_.objectCount()) {
            failure = "binary object reference out of bounds";
            return false;
        }
        if (state_[*child] == State::New) {
            if (!enter(*child, failure)) {
                return false;
            }
        } else if (!absorb(frame, *child, failure)) {
            return false;
        }
    }
    return true;
}

bool ShapeWalk::enter(std::uint64_t index, std::string& failure) {
    const auto offset = layout_.objectOffset(index);
    if (!offset) {
        failure = "binary object offset out of bounds";
        return false;
    }
    if (!isContainer(layout_.typeAt(*offset))) {
        state_[index] = State::Done;
        built_[index] = Built{1, layout_.copiedBytes(*offset)};
        return stack_.empty() || absorb(stack_.back(), index, failure);
    }
    if (stack_.size() >= static_cast<std::size_t>(kMaxNesting)) {
        failure = "nested too deeply";
        return false;
    }
    std::uint64_t count = 0;
    const auto references = layout_.payload(*offset, count);
    // A dictionary lists its keys' references, then its values'.
    if (layout_.typeAt(*offset) == kBinaryDict) {
        count = count > std::numeric_limits<std::uint64_t>::max() / 2 ? 0 : count * 2;
    }
    if (!references || !layout_.referencesFit(*references, count)) {
        failure = "binary container out of bounds";
        return false;
    }
    state_[index] = State::Open;
    stack_.push_back(Frame{index, *references, count});
    return true;
}

bool ShapeWalk::finish(std::string& failure) {
    const Frame frame = stack_.back();
    stack_.pop_back();
    state_[frame.index] = State::Done;
    height_[frame.index] = static_cast<std::uint16_t>(frame.height + 1);
    built_[frame.index] = frame.built;
    return stack_.empty() || absorb(stack_.back(), frame.index, failure);
}

bool ShapeWalk::absorb(Frame& parent, std::uint64_t child, std::string& failure) {
    if (state_[child] == State::Open) {
        failure = "an object contains itself";
        return false;
    }
    // The child's subtree hangs below every container now on the stack.
    if (stack_.size() + height_[child] > static_cast<std::size_t>(kMaxNesting)) {
        failure = "nested too deeply";
        return false;
    }
    parent.height = std::max(parent.height, height_[child]);
    parent.built.objects = saturatingAdd(parent.built.objects, built_[child].objects);
    parent.built.copiedBytes = saturatingAdd(parent.built.copiedBytes, built_[child].copiedBytes);
    if (parent.built.objects > objectLimit_ || parent.built.copiedBytes > byteLimit_) {
        failure = "shared objects expand far beyond the input";
        return false;
    }
    return true;
}

}  // namespace

bool binaryShapeIsBounded(const std::uint8_t* bytes, std::size_t size, std::string& failure) {
    BinaryLayout layout(bytes, size);
    if (!layout.readTrailer()) {
        failure = "binary trailer out of bounds";
        return false;
    }
    if (layout.topObject() >= layout.objectCount()) {
        failure = "binary top object out of bounds";
        return false;
    }
    return ShapeWalk(layout, size).run(failure);
}

}  // namespace platform::sim
