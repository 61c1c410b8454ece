#pragma once
// FBX files as trees of named nodes, each with typed property values and
// child nodes: the one in-memory form shared by the FBX readers, the scene
// import and the writer, and the reader of the binary encoding.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

// One property value. Texts and raw bytes share `text`; the lists share
// nothing with the scalars. Equality compares the kind and its payload
// (floats numerically, so NaN equals nothing).
struct FBXValue {
    enum class Kind { i, d, s, b, raw, ia, da };
    Kind kind = Kind::i;
    std::int64_t integer = 0;
    double real = 0;
    bool flag = false;
    std::string text;
    std::vector<std::int64_t> integers;
    std::vector<double> reals;

    static FBXValue i(std::int64_t v);
    static FBXValue d(double v);
    static FBXValue s(std::string v);
    static FBXValue b(bool v);
    static FBXValue raw(std::string bytes);
    static FBXValue ia(std::vector<std::int64_t> v);
    static FBXValue da(std::vector<double> v);

    // `i` itself, `d` truncated toward zero (nothing when not finite or
    // outside the 64-bit range), nothing for the other kinds.
    std::optional<std::int64_t> asInt() const;
    // `da` itself, `ia` as floats, empty for the other kinds.
    std::vector<double> doubles() const;
    // `ia` itself, `da` truncated toward zero (values without a 64-bit
    // integer dropped), empty for the other kinds.
    std::vector<std::int64_t> ints() const;

    friend bool operator==(const FBXValue& a, const FBXValue& b);
};

// Built once by a reader (or the writer's caller), then only read; nodes are
// shared between lookups.
struct FBXNode {
    std::string name;
    std::vector<FBXValue> props;
    std::vector<std::shared_ptr<const FBXNode>> children;

    FBXNode() = default;
    FBXNode(std::string name_, std::vector<FBXValue> props_, std::vector<std::shared_ptr<const FBXNode>> children_);

    // The first child named `childName`, or null.
    const FBXNode* child(std::string_view childName) const;
    // Every child named `childName`, in order.
    std::vector<const FBXNode*> all(std::string_view childName) const;
    // The values of the "P" entry named `entry` in the first "Properties70"
    // child (its props after name, type, label and flags); nothing when
    // there is no such table or entry.
    std::optional<std::vector<FBXValue>> p70(std::string_view entry) const;
};

using FBXNodePtr = std::shared_ptr<const FBXNode>;

namespace FBX {

class FBXError : public std::runtime_error {
public:
    explicit FBXError(const std::string& message) : std::runtime_error(message) {}
};

// "Kaydara FBX Binary  " (two spaces), then 0x00 0x1A 0x00.
inline constexpr std::string_view magic{"Kaydara FBX Binary  \0\x1A\0", 23};

// Child lists nest at most this deep; deeper files fail with
// "FBX nodes nest too deeply." rather than exhaust the stack.
inline constexpr int kMaxDepth = 512;

// The top-level nodes of a binary FBX file (32-bit node headers before
// version 7500, 64-bit from 7500). Throws FBXError.
std::vector<FBXNodePtr> readBinary(std::span<const std::uint8_t> bytes);

}  // namespace FBX

}  // namespace zorva
