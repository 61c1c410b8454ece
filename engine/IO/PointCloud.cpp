#include "engine/IO/PointCloud.h"

#include "engine/IO/PointCloudText.h"
#include "engine/Math/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace zorva::PointCloud {

namespace {

// Colour columns of a text point: fractions when all are at most 1 and one
// has a fractional part, else byte values; out of 0...255 or NaN: none.
std::optional<std::array<std::uint8_t, 3>> textColour(double r, double g, double b) {
    const double v[3] = {r, g, b};
    for (double x : v)
        if (!(x >= 0 && x <= 255)) return std::nullopt;
    const bool fractions = r <= 1 && g <= 1 && b <= 1 && (r != std::trunc(r) || g != std::trunc(g) || b != std::trunc(b));
    std::array<std::uint8_t, 3> out{};
    for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(fractions ? v[k] * 255 : v[k]);
    return out;
}

std::optional<CloudPoint> textPoint(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || line.starts_with("//")) return std::nullopt;
    double values[7];
    int n = 0;
    PointCloudText::forEachField(
        line, [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; },
        [&](std::string_view field) {
            if (n >= 7) return;
            if (auto v = readNumber(field)) values[n++] = *v;
        });
    if (n < 3) return std::nullopt;
    CloudPoint point(Vec3(values[0], values[1], values[2]));
    if (n == 4 || n >= 7) point.intensity = values[3];
    if (n == 6) point.color = textColour(values[3], values[4], values[5]);
    if (n >= 7) point.color = textColour(values[4], values[5], values[6]);
    return point;
}

// ---- PLY ---------------------------------------------------------------------

struct PlyProp {
    std::string name;
    std::string type;
    std::optional<std::string> listCount;
};

struct PlyElem {
    std::string name;
    std::int64_t count = 0;
    std::vector<PlyProp> props;
};

enum class PlyNumber { s8, u8, s16, u16, s32, u32, f32, f64 };

PlyNumber plyNumberKind(std::string_view type) {
    if (type == "char" || type == "int8") return PlyNumber::s8;
    if (type == "uchar" || type == "uint8") return PlyNumber::u8;
    if (type == "short" || type == "int16") return PlyNumber::s16;
    if (type == "ushort" || type == "uint16") return PlyNumber::u16;
    if (type == "int" || type == "int32") return PlyNumber::s32;
    if (type == "uint" || type == "uint32") return PlyNumber::u32;
    if (type == "double" || type == "float64") return PlyNumber::f64;
    return PlyNumber::f32;
}

std::size_t plyNumberSize(PlyNumber k) {
    switch (k) {
        case PlyNumber::s8:
        case PlyNumber::u8: return 1;
        case PlyNumber::s16:
        case PlyNumber::u16: return 2;
        case PlyNumber::f64: return 8;
        default: return 4;
    }
}

// A list length or index from a double; nothing when it has no integer form.
std::optional<std::int64_t> plyWhole(double v) {
    if (!(v > -9.2e18 && v < 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

class PlyBody {
public:
    PlyBody(std::string_view body, bool binary, bool big) : body_(body), binary_(binary), big_(big) {
        if (binary_) return;
        PointCloudText::forEachField(
            body, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; },
            [&](std::string_view w) { words_.push_back(w); });
    }

    // True when an ASCII body has no word left. A binary record always
    // consumes bytes, so a short binary body ends in "PLY data is truncated.".
    bool exhausted() const { return !binary_ && word_ >= words_.size(); }

    double scalar(PlyNumber kind) {
        if (!binary_) {
            if (word_ >= words_.size()) return 0;
            return readNumber(words_[word_++]).value_or(0);
        }
        return binaryValue(kind);
    }

    // Reads a list and returns its items (as integers, -1 where none).
    std::vector<std::int64_t> list(PlyNumber countKind, PlyNumber itemKind) {
        std::int64_t count = 0;
        if (binary_) {
            const double c = binaryValue(countKind);
            if (!(c >= 0 && c < 1000000)) throw CloudError("Bad PLY list.");
            count = static_cast<std::int64_t>(c);
        } else {
            if (word_ >= words_.size()) throw CloudError("Bad PLY list.");
            const auto c = plyWhole(readNumber(words_[word_++]).value_or(-1));
            if (!c || *c < 0) throw CloudError("Bad PLY list.");
            count = *c;
        }
        std::vector<std::int64_t> items;
        // Reserve only what the data left can back: the words of an ASCII
        // body, the bytes of a binary one (a short list then ends in
        // "PLY data is truncated." without a large allocation first).
        const std::int64_t left = binary_ ? std::int64_t((body_.size() - std::min(at_, body_.size())) / plyNumberSize(itemKind))
                                          : std::int64_t(words_.size() - word_);
        const std::int64_t backed = std::min<std::int64_t>(count, left);
        items.reserve(static_cast<std::size_t>(backed));
        for (std::int64_t k = 0; k < count; ++k) {
            if (!binary_ && word_ >= words_.size()) {
                // Missing items read as -1; one stands for all of them (the
                // face is out of range either way), so a count the text
                // cannot back never becomes an allocation.
                items.push_back(-1);
                break;
            }
            const double v = binary_ ? binaryValue(itemKind) : readNumber(words_[word_++]).value_or(-1);
            items.push_back(plyWhole(v).value_or(-1));
        }
        return items;
    }

private:
    double binaryValue(PlyNumber kind) {
        const std::size_t n = plyNumberSize(kind);
        if (body_.size() - std::min(at_, body_.size()) < n) throw CloudError("PLY data is truncated.");
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint64_t byte = static_cast<unsigned char>(body_[at_ + (big_ ? k : n - 1 - k)]);
            bits = (bits << 8) | byte;
        }
        at_ += n;
        switch (kind) {
            case PlyNumber::s8: return static_cast<std::int8_t>(bits);
            case PlyNumber::u8: return static_cast<double>(bits);
            case PlyNumber::s16: return static_cast<std::int16_t>(bits);
            case PlyNumber::u16: return static_cast<double>(bits);
            case PlyNumber::s32: return static_cast<std::int32_t>(bits);
            case PlyNumber::u32: return static_cast<double>(bits);
            case PlyNumber::f32: {
                const auto b32 = static_cast<std::uint32_t>(bits);
                float f;
                std::memcpy(&f, &b32, 4);
                return f;
            }
            case PlyNumber::f64: {
                double d;
                std::memcpy(&d, &bits, 8);
                return d;
            }
        }
        return 0;
    }

    std::string_view body_;
    bool binary_;
    bool big_;
    std::size_t at_ = 0;
    std::vector<std::string_view> words_;
    std::size_t word_ = 0;
};

// Index of the last scalar property of that name (later ones overwrite
// earlier ones), or -1.
int plyLastScalar(const PlyElem& e, std::string_view name) {
    int found = -1;
    for (std::size_t i = 0; i < e.props.size(); ++i)
        if (!e.props[i].listCount && e.props[i].name == name) found = static_cast<int>(i);
    return found;
}

std::uint8_t plyChannel(double v) {
    if (!(v < 255)) return 255;  // NaN too
    if (v < 0) return 0;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

std::optional<double> readNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    auto fmtKind = std::chars_format::general;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        fmtKind = std::chars_format::hex;
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, fmtKind);
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Overflow reads as infinity and underflow as zero, as strtod gives them.
        const std::string digits(text);
        value = std::strtod((fmtKind == std::chars_format::hex ? "0x" + digits : digits).c_str(), nullptr);
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::vector<CloudPoint> parseText(std::string_view text) {
    std::vector<CloudPoint> points;
    PointCloudText::forEachLine(text, [&](std::string_view line) {
        if (auto p = textPoint(line)) points.push_back(*p);
    });
    return points;
}

std::vector<CloudPoint> decimate(const std::vector<CloudPoint>& points, double voxel, std::int64_t maxPoints) {
    std::vector<CloudPoint> kept;
    const std::vector<CloudPoint>* source = &points;
    if (voxel > 0) {
        struct CellHash {
            std::size_t operator()(const std::array<std::int64_t, 3>& c) const {
                std::uint64_t h = 1469598103934665603ull;
                for (auto v : c) h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
                return static_cast<std::size_t>(h);
            }
        };
        std::unordered_set<std::array<std::int64_t, 3>, CellHash> seen;
        for (const CloudPoint& point : points) {
            std::array<std::int64_t, 3> cell{};
            bool representable = true;
            const double axes[3] = {point.p.x, point.p.y, point.p.z};
            for (int k = 0; k < 3; ++k) {
                const double c = std::floor(axes[k] / voxel);
                if (!(c >= -9.2e18 && c <= 9.2e18)) representable = false;
                else cell[k] = static_cast<std::int64_t>(c);
            }
            if (representable && seen.insert(cell).second) kept.push_back(point);
        }
        source = &kept;
    }
    const auto count = static_cast<std::int64_t>(source->size());
    if (maxPoints <= 0 || count <= maxPoints) return source == &kept ? std::move(kept) : points;
    std::vector<CloudPoint> strided;
    strided.reserve(static_cast<std::size_t>(maxPoints));
    const double step = static_cast<double>(count) / static_cast<double>(maxPoints);
    for (std::int64_t i = 0; i < maxPoints; ++i) {
        const auto index = std::min(count - 1, static_cast<std::int64_t>(static_cast<double>(i) * step));
        strided.push_back((*source)[static_cast<std::size_t>(index)]);
    }
    return strided;
}

std::vector<Entity> entities(const std::vector<CloudPoint>& points, const PointCloudOptions& options) {
    std::vector<CloudPoint> scaled = points;
    for (CloudPoint& point : scaled) point.p = point.p * options.scale;
    const std::vector<CloudPoint> kept = decimate(scaled, options.voxel, options.maxPoints);
    std::vector<Entity> out;
    out.reserve(kept.size());
    for (const CloudPoint& point : kept) {
        Entity e;
        e.layer = options.layer;
        e.color = point.color ? ColorRef::rgb((*point.color)[0], (*point.color)[1], (*point.color)[2]) : ColorRef::byLayer();
        e.geometry = Geometry(Vec2(point.p.x, point.p.y));
        e.props["z"] = fmt(point.p.z, 4);
        if (point.intensity) e.props["intensity"] = fmt(*point.intensity, 4);
        out.push_back(std::move(e));
    }
    return out;
}

PLYData parsePLY(std::string_view bytes) {
    if (bytes.size() <= 10 || !bytes.starts_with("ply")) throw CloudError("Not a PLY file.");
    const std::size_t marker = bytes.find("end_header");
    if (marker == std::string_view::npos) throw CloudError("PLY header has no end_header.");
    const std::size_t lf = bytes.find('\n', marker + 10);
    // Without a line feed after the marker the header runs to the end and
    // the body is empty.
    const std::size_t bodyStart = lf == std::string_view::npos ? bytes.size() : lf + 1;

    std::string format = "ascii";
    std::vector<PlyElem> elems;
    PointCloudText::forEachLine(bytes.substr(0, bodyStart), [&](std::string_view line) {
        std::vector<std::string_view> words;
        PointCloudText::forEachField(line, [](char c) { return c == ' '; }, [&](std::string_view w) { words.push_back(w); });
        if (words.empty()) return;
        if (words[0] == "format" && words.size() >= 2) {
            format = std::string(words[1]);
        } else if (words[0] == "element" && words.size() >= 3) {
            std::string_view digits = words[2];
            if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
            long long count = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return;
            elems.push_back(PlyElem{std::string(words[1]), std::max<long long>(count, 0), {}});
        } else if (words[0] == "property" && !elems.empty()) {
            if (words.size() >= 5 && words[1] == "list")
                elems.back().props.push_back({std::string(words[4]), std::string(words[3]), std::string(words[2])});
            else if (words.size() >= 3)
                elems.back().props.push_back({std::string(words[2]), std::string(words[1]), std::nullopt});
        }
    });

    PLYData data;
    PlyBody body(bytes.substr(bodyStart), format != "ascii", format == "binary_big_endian");
    for (const PlyElem& e : elems) {
        // Records without properties carry nothing and would make unbacked
        // points; an ASCII record is only started while words are left, so
        // a count the body cannot back ends with the data.
        if (e.props.empty()) continue;
        std::vector<PlyNumber> kinds, countKinds;
        for (const PlyProp& p : e.props) {
            kinds.push_back(plyNumberKind(p.type));
            countKinds.push_back(plyNumberKind(p.listCount.value_or("")));
        }
        const bool vertex = e.name == "vertex", face = e.name == "face";
        const int ix = plyLastScalar(e, "x"), iy = plyLastScalar(e, "y"), iz = plyLastScalar(e, "z");
        auto either = [&](std::string_view a, std::string_view b) {
            const int i = plyLastScalar(e, a);
            return i >= 0 ? i : plyLastScalar(e, b);
        };
        const int ir = either("red", "r"), ig = either("green", "g"), ib = either("blue", "b");
        const int ii = either("intensity", "scalar_intensity");
        bool floatRed = false;
        for (const PlyProp& p : e.props)
            if (p.name == "red") {
                floatRed = p.type.starts_with("float");
                break;
            }
        std::vector<double> values(e.props.size(), 0);
        for (std::int64_t r = 0; r < e.count && !body.exhausted(); ++r) {
            std::optional<std::vector<std::int64_t>> indices;
            for (std::size_t k = 0; k < e.props.size(); ++k) {
                if (e.props[k].listCount) {
                    auto items = body.list(countKinds[k], kinds[k]);
                    if (e.props[k].name == "vertex_indices" || e.props[k].name == "vertex_index") indices = std::move(items);
                } else {
                    values[k] = body.scalar(kinds[k]);
                }
            }
            if (vertex) {
                auto value = [&](int i) { return i >= 0 ? values[static_cast<std::size_t>(i)] : 0.0; };
                CloudPoint point(Vec3(value(ix), value(iy), value(iz)));
                if (ir >= 0 && ig >= 0 && ib >= 0) {
                    double c[3] = {value(ir), value(ig), value(ib)};
                    if (floatRed && c[0] <= 1 && c[1] <= 1 && c[2] <= 1)
                        for (double& v : c) v *= 255;
                    point.color = std::array<std::uint8_t, 3>{plyChannel(c[0]), plyChannel(c[1]), plyChannel(c[2])};
                }
                if (ii >= 0) point.intensity = value(ii);
                data.points.push_back(point);
            } else if (face && indices) {
                data.faces.push_back(std::move(*indices));
            }
        }
    }
    return data;
}

Loaded load(std::string_view bytes, std::string_view ext, const PointCloudOptions& options) {
    std::string lower(ext);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const std::vector<CloudPoint> points = lower == "ply" ? parsePLY(bytes).points : parseText(bytes);
    if (points.empty()) throw CloudError("No points found.");
    return Loaded{entities(points, options), static_cast<std::int64_t>(points.size())};
}

}  // namespace zorva::PointCloud
