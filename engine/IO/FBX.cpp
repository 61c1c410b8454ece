// The FBX node tree and the binary FBX reader.
//
// A binary file is the 23-byte signature, a version number and a list of
// node records closed by a null record. Each record gives the absolute
// offset just past itself, so a reader can always skip to the next sibling;
// this one reads properties, then children up to a null record or that
// offset, then jumps to the offset. Offsets must move forward (a record
// pointing backward would be read again without end) and nesting is capped.
//
// Arrays declare their element count; the count is trusted only as far as
// the bytes behind it reach: plain arrays must lie in the file, compressed
// ones are inflated to at most count × element size.

#include "engine/IO/FBX.h"

#include "engine/IO/RawDeflate.h"
#include "engine/Math/Utf8.h"

#include <cmath>
#include <cstring>

namespace zorva {

// ---- values and nodes ----------------------------------------------------------------

FBXValue FBXValue::i(std::int64_t v) {
    FBXValue x;
    x.kind = Kind::i;
    x.integer = v;
    return x;
}
FBXValue FBXValue::d(double v) {
    FBXValue x;
    x.kind = Kind::d;
    x.real = v;
    return x;
}
FBXValue FBXValue::s(std::string v) {
    FBXValue x;
    x.kind = Kind::s;
    x.text = std::move(v);
    return x;
}
FBXValue FBXValue::b(bool v) {
    FBXValue x;
    x.kind = Kind::b;
    x.flag = v;
    return x;
}
FBXValue FBXValue::raw(std::string bytes) {
    FBXValue x;
    x.kind = Kind::raw;
    x.text = std::move(bytes);
    return x;
}
FBXValue FBXValue::ia(std::vector<std::int64_t> v) {
    FBXValue x;
    x.kind = Kind::ia;
    x.integers = std::move(v);
    return x;
}
FBXValue FBXValue::da(std::vector<double> v) {
    FBXValue x;
    x.kind = Kind::da;
    x.reals = std::move(v);
    return x;
}

namespace {

std::optional<std::int64_t> fbxTruncated(double v) {
    if (!(v > -9.2e18 && v < 9.2e18)) return std::nullopt;  // NaN too
    return static_cast<std::int64_t>(v);
}

}  // namespace

std::optional<std::int64_t> FBXValue::asInt() const {
    if (kind == Kind::i) return integer;
    if (kind == Kind::d) return fbxTruncated(real);
    return std::nullopt;
}

std::vector<double> FBXValue::doubles() const {
    if (kind == Kind::da) return reals;
    if (kind == Kind::ia) return std::vector<double>(integers.begin(), integers.end());
    return {};
}

std::vector<std::int64_t> FBXValue::ints() const {
    if (kind == Kind::ia) return integers;
    std::vector<std::int64_t> out;
    if (kind == Kind::da) {
        out.reserve(reals.size());
        for (double v : reals)
            if (auto k = fbxTruncated(v)) out.push_back(*k);
    }
    return out;
}

bool operator==(const FBXValue& a, const FBXValue& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case FBXValue::Kind::i: return a.integer == b.integer;
    case FBXValue::Kind::d: return a.real == b.real;
    case FBXValue::Kind::s:
    case FBXValue::Kind::raw: return a.text == b.text;
    case FBXValue::Kind::b: return a.flag == b.flag;
    case FBXValue::Kind::ia: return a.integers == b.integers;
    case FBXValue::Kind::da: return a.reals == b.reals;
    }
    return false;
}

FBXNode::FBXNode(std::string name_, std::vector<FBXValue> props_, std::vector<std::shared_ptr<const FBXNode>> children_)
    : name(std::move(name_)), props(std::move(props_)), children(std::move(children_)) {}

const FBXNode* FBXNode::child(std::string_view childName) const {
    for (const FBXNodePtr& c : children)
        if (c->name == childName) return c.get();
    return nullptr;
}

std::vector<const FBXNode*> FBXNode::all(std::string_view childName) const {
    std::vector<const FBXNode*> out;
    for (const FBXNodePtr& c : children)
        if (c->name == childName) out.push_back(c.get());
    return out;
}

std::optional<std::vector<FBXValue>> FBXNode::p70(std::string_view entry) const {
    const FBXNode* table = child("Properties70");
    if (!table) return std::nullopt;
    for (const FBXNodePtr& p : table->children) {
        if (p->name != "P" || p->props.empty()) continue;
        const FBXValue& first = p->props.front();
        if (first.kind != FBXValue::Kind::s || first.text != entry) continue;
        if (p->props.size() <= 4) return std::vector<FBXValue>{};
        return std::vector<FBXValue>(p->props.begin() + 4, p->props.end());
    }
    return std::nullopt;
}

// ---- the binary reader ---------------------------------------------------------------

namespace FBX {

namespace {

class FbxBinaryCursor {
public:
    FbxBinaryCursor(std::span<const std::uint8_t> bytes, bool wide) : b_(bytes), wide_(wide) {}

    std::size_t pos = 0;

    std::size_t size() const { return b_.size(); }

    // Node records; nothing for the null record.
    FBXNodePtr node(int depth) {
        if (depth > kMaxDepth) throw FBXError("FBX nodes nest too deeply.");
        const std::size_t start = pos;
        const std::uint64_t end = wide_ ? u64() : u32();
        const std::uint64_t propertyCount = wide_ ? u64() : u32();
        if (wide_) u64();
        else u32();
        const std::size_t nameLength = fixed(1)[0];
        if (end == 0) return nullptr;
        if (nameLength > b_.size() - pos || end > b_.size() || end <= start) throw FBXError("Truncated FBX node.");
        auto result = std::make_shared<FBXNode>();
        result->name = text(nameLength);
        if (end < pos) throw FBXError("Truncated FBX node.");
        // Every property takes at least one byte: a huge count runs out of file.
        for (std::uint64_t k = 0; k < propertyCount; ++k) result->props.push_back(property());
        while (pos < end) {
            FBXNodePtr c = node(depth + 1);
            if (!c) break;
            result->children.push_back(std::move(c));
        }
        pos = end;
        return result;
    }

private:
    std::span<const std::uint8_t> b_;
    bool wide_;

    std::span<const std::uint8_t> fixed(std::size_t n) {
        if (n > b_.size() - pos) throw FBXError("Truncated FBX.");
        const auto out = b_.subspan(pos, n);
        pos += n;
        return out;
    }
    std::uint64_t le(std::size_t n) {
        const auto s = fixed(n);
        std::uint64_t v = 0;
        for (std::size_t k = n; k-- > 0;) v = v << 8 | s[k];
        return v;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(le(4)); }
    std::uint64_t u64() { return le(8); }
    std::string text(std::size_t n) {
        const auto s = fixed(n);
        return Utf8::repaired({reinterpret_cast<const char*>(s.data()), s.size()});
    }

    FBXValue property() {
        if (pos >= b_.size()) throw FBXError("Truncated FBX property.");
        const char code = static_cast<char>(b_[pos++]);
        switch (code) {
        case 'C': return FBXValue::b(fixed(1)[0] != 0);
        case 'Y': return FBXValue::i(static_cast<std::int16_t>(le(2)));
        case 'I': return FBXValue::i(static_cast<std::int32_t>(u32()));
        case 'L': return FBXValue::i(static_cast<std::int64_t>(u64()));
        case 'F': {
            const std::uint32_t bits = u32();
            float f;
            std::memcpy(&f, &bits, 4);
            return FBXValue::d(f);
        }
        case 'D': {
            const std::uint64_t bits = u64();
            double d;
            std::memcpy(&d, &bits, 8);
            return FBXValue::d(d);
        }
        case 'S': return FBXValue::s(text(u32()));
        case 'R': {
            const auto s = fixed(u32());
            return FBXValue::raw(std::string(reinterpret_cast<const char*>(s.data()), s.size()));
        }
        case 'f':
        case 'd':
        case 'l':
        case 'i':
        case 'b': return array(code);
        default: break;
        }
        std::string message = "Unknown FBX property type ";
        Utf8::append(message, static_cast<unsigned char>(code));
        throw FBXError(message + ".");
    }

    FBXValue array(char code) {
        const std::size_t count = u32();
        const std::uint32_t encoding = u32();
        const auto stored = fixed(u32());
        const std::size_t width = code == 'b' ? 1 : (code == 'i' || code == 'f') ? 4 : 8;
        const std::size_t need = count * width;  // count < 2^32, width <= 8: no overflow
        std::vector<std::uint8_t> inflated;
        std::span<const std::uint8_t> data = stored;
        if (encoding == 1) {
            inflated = inflate(stored, need);
            data = inflated;
        }
        if (data.size() < need) throw FBXError("Bad FBX array.");
        const auto at = [&](std::size_t k, std::size_t n) {
            std::uint64_t v = 0;
            for (std::size_t j = n; j-- > 0;) v = v << 8 | data[k * n + j];
            return v;
        };
        if (code == 'f' || code == 'd') {
            std::vector<double> out;
            out.reserve(count);
            for (std::size_t k = 0; k < count; ++k) {
                if (code == 'f') {
                    const auto bits = static_cast<std::uint32_t>(at(k, 4));
                    float f;
                    std::memcpy(&f, &bits, 4);
                    out.push_back(f);
                } else {
                    const std::uint64_t bits = at(k, 8);
                    double d;
                    std::memcpy(&d, &bits, 8);
                    out.push_back(d);
                }
            }
            return FBXValue::da(std::move(out));
        }
        std::vector<std::int64_t> out;
        out.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            if (code == 'b') out.push_back(data[k]);
            else if (code == 'i') out.push_back(static_cast<std::int32_t>(at(k, 4)));
            else out.push_back(static_cast<std::int64_t>(at(k, 8)));
        }
        return FBXValue::ia(std::move(out));
    }

    // A zlib stream without its header and checksum, else with the checksum
    // left on; at most `limit` bytes come out (a stream that would inflate
    // further fails rather than fill memory).
    static std::vector<std::uint8_t> inflate(std::span<const std::uint8_t> stored, std::size_t limit) {
        if (stored.size() < 7) throw FBXError("Cannot inflate an FBX array.");
        try {
            return RawDeflate::decompress(stored.subspan(2, stored.size() - 6), limit);
        } catch (const std::exception&) {
        }
        try {
            return RawDeflate::decompress(stored.subspan(2), limit);
        } catch (const std::exception&) {
        }
        throw FBXError("Cannot inflate an FBX array.");
    }
};

}  // namespace

std::vector<FBXNodePtr> readBinary(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 28 || std::memcmp(bytes.data(), magic.data(), 21) != 0)
        throw FBXError("Not a binary FBX file.");
    const std::uint32_t version = bytes[23] | bytes[24] << 8 | bytes[25] << 16 | std::uint32_t(bytes[26]) << 24;
    FbxBinaryCursor cursor(bytes, version >= 7500);
    cursor.pos = 27;
    std::vector<FBXNodePtr> out;
    while (cursor.pos < cursor.size() - 13) {
        FBXNodePtr n = cursor.node(0);
        if (!n) break;
        out.push_back(std::move(n));
    }
    return out;
}

}  // namespace FBX

}  // namespace zorva
