#include "engine/IO/E57.h"

#include "engine/Model/Document.h"

#include <expat.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace zorva::E57 {

namespace {

// ---- the XML tree ------------------------------------------------------------------
// Nodes live in one flat list and name their children by index, so neither
// building nor dropping a deeply nested document recurses.

struct E57Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string text;
    std::vector<std::size_t> children;
};

struct E57Tree {
    std::vector<E57Node> nodes{E57Node{"#doc", {}, {}, {}}};
    std::vector<std::size_t> stack{0};

    const E57Node& at(std::size_t i) const { return nodes[i]; }
    std::optional<std::size_t> child(std::size_t parent, std::string_view name) const {
        for (std::size_t c : nodes[parent].children)
            if (nodes[c].name == name) return c;
        return std::nullopt;
    }
    const std::string* attr(std::size_t node, std::string_view name) const {
        for (const auto& [key, value] : nodes[node].attrs)
            if (key == name) return &value;
        return nullptr;
    }
};

std::string_view e57Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<double> e57Number(const E57Tree& tree, std::optional<std::size_t> node) {
    if (!node) return std::nullopt;
    return PointCloud::readNumber(e57Trim(tree.at(*node).text));
}

std::optional<std::int64_t> e57Integer(const std::string* text) {
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

E57Tree e57ParseXML(std::string_view xmlText) {
    E57Tree tree;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> xml(XML_ParserCreate(nullptr),
                                                                                       &XML_ParserFree);
    if (!xml) throw std::bad_alloc();
    XML_SetUserData(xml.get(), &tree);
    XML_SetElementHandler(
        xml.get(),
        [](void* data, const XML_Char* name, const XML_Char** attrs) {
            auto& t = *static_cast<E57Tree*>(data);
            std::string_view local = name;
            if (const std::size_t colon = local.rfind(':'); colon != std::string_view::npos) local.remove_prefix(colon + 1);
            E57Node node{std::string(local), {}, {}, {}};
            for (int i = 0; attrs[i]; i += 2) node.attrs.emplace_back(attrs[i], attrs[i + 1]);
            const std::size_t index = t.nodes.size();
            t.nodes.push_back(std::move(node));
            t.nodes[t.stack.back()].children.push_back(index);
            t.stack.push_back(index);
        },
        [](void* data, const XML_Char*) {
            auto& t = *static_cast<E57Tree*>(data);
            if (t.stack.size() >= 2) t.stack.pop_back();
        });
    // CDATA sections arrive through the character handler too.
    XML_SetCharacterDataHandler(xml.get(), [](void* data, const XML_Char* s, int length) {
        auto& t = *static_cast<E57Tree*>(data);
        t.nodes[t.stack.back()].text.append(s, static_cast<std::size_t>(length));
    });
    bool ok = true;
    while (ok && !xmlText.empty()) {
        const int chunk = static_cast<int>(std::min<std::size_t>(xmlText.size(), 1 << 30));
        ok = XML_Parse(xml.get(), xmlText.data(), chunk, XML_FALSE) == XML_STATUS_OK;
        xmlText.remove_prefix(static_cast<std::size_t>(chunk));
    }
    if (ok) ok = XML_Parse(xml.get(), nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    if (!ok || tree.nodes[0].children.empty()) throw E57Error("invalid XML section");
    return tree;
}

// ---- fields and columns ----------------------------------------------------------------

struct E57Field {
    std::string name;
    std::string type = "Float";
    std::string precision = "double";
    double min = 0, max = 0, scale = 1, offset = 0;
};

E57Field e57FieldOf(const E57Tree& tree, std::size_t node) {
    E57Field f;
    f.name = tree.at(node).name;
    if (const std::string* t = tree.attr(node, "type")) f.type = *t;
    if (const std::string* p = tree.attr(node, "precision")) f.precision = *p;
    auto number = [&](std::string_view key, double& out) {
        if (const std::string* text = tree.attr(node, key))
            if (auto v = PointCloud::readNumber(*text)) out = *v;
    };
    number("minimum", f.min);
    number("maximum", f.max);
    number("scale", f.scale);
    number("offset", f.offset);
    return f;
}

bool e57Packed(const E57Field& f) { return f.type != "Float"; }

// Bits per value of a packed field; 0 for a constant column.
std::int64_t e57Bits(const E57Field& f) {
    const double range = f.max - f.min;
    if (!(range >= 1) || !std::isfinite(range)) return 0;  // constant (also for non-finite limits)
    return static_cast<std::int64_t>(std::ceil(std::log2(range + 1)));
}

double e57Scaled(const E57Field& f, double raw) {
    const double v = raw + f.min;
    return f.type == "ScaledInteger" ? v * f.scale + f.offset : v;
}

// The values of one field, at most `count` of them.
std::vector<double> e57Decode(const E57Field& f, const std::string& bytes, std::int64_t count) {
    std::vector<double> out;
    if (count <= 0) return out;
    if (!e57Packed(f)) {
        const std::size_t size = f.precision == "single" ? 4 : 8;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t(count), bytes.size() / size));
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (size == 4) {
                float v;
                std::memcpy(&v, bytes.data() + i * 4, 4);
                out.push_back(v);
            } else {
                double v;
                std::memcpy(&v, bytes.data() + i * 8, 8);
                out.push_back(v);
            }
        }
        return out;
    }
    const std::int64_t bits = e57Bits(f);
    if (bits == 0) return out;  // the caller fills constant columns
    const std::uint64_t available = std::uint64_t(bytes.size()) * 8 / std::uint64_t(bits);
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t(count), available));
    out.reserve(n);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bits % 8 == 0) {
        const std::size_t width = static_cast<std::size_t>(bits / 8);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t r = 0;
            for (std::size_t k = 0; k < std::min<std::size_t>(width, 8); ++k) r |= std::uint64_t(b[i * width + k]) << (8 * k);
            out.push_back(e57Scaled(f, double(r)));
        }
        return out;
    }
    std::uint64_t position = 0;
    const std::int64_t kept = std::min<std::int64_t>(bits, 64);
    for (std::size_t i = 0; i < n; ++i, position += std::uint64_t(bits)) {
        std::uint64_t r = 0;
        for (std::int64_t k = 0; k < kept; ++k) {
            const std::uint64_t bit = position + std::uint64_t(k);
            r |= std::uint64_t((b[bit / 8] >> (bit % 8)) & 1u) << k;
        }
        out.push_back(e57Scaled(f, double(r)));
    }
    return out;
}

// A decoded column, or a constant one that holds no values of its own.
struct E57Column {
    std::vector<double> values;
    std::optional<double> constant;
    std::int64_t size = 0;
    double at(std::size_t i) const { return constant ? *constant : values[i]; }
};

std::int64_t e57Le64(const std::string& s, std::int64_t at) {
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= std::uint64_t(static_cast<unsigned char>(s[std::size_t(at) + k])) << (8 * k);
    return static_cast<std::int64_t>(v);
}

std::uint32_t e57Le16(const std::string& s, std::int64_t at) {
    return std::uint32_t(static_cast<unsigned char>(s[std::size_t(at)])) |
           std::uint32_t(static_cast<unsigned char>(s[std::size_t(at) + 1])) << 8;
}

std::uint8_t e57Norm(double v, double lo, double hi) {
    if (hi > lo) v = std::round((v - lo) / (hi - lo) * 255);
    if (!(v <= 255)) return 255;  // NaN too
    if (v < 0) return 0;
    return static_cast<std::uint8_t>(v);
}

// One scan of "data3D": its points appended to `scan`, counting in `count`.
void e57ReadScan(const E57Tree& tree, std::size_t scanNode, int n, const std::string& stream, std::int64_t maxPoints,
                 std::int64_t& count, std::optional<Scan>& out) {
    const auto points = tree.child(scanNode, "points");
    if (!points) return;
    const std::string* type = tree.attr(*points, "type");
    if (!type || *type != "CompressedVector") return;
    const std::string bad = "bad CompressedVector section in scan " + std::to_string(n);
    const auto fileOffset = e57Integer(tree.attr(*points, "fileOffset"));
    const auto recordCount = e57Integer(tree.attr(*points, "recordCount"));
    if (!fileOffset || !recordCount) throw E57Error(bad);
    const auto prototype = tree.child(*points, "prototype");
    if (!prototype) return;
    if (const auto codecs = tree.child(*points, "codecs"))
        for (std::size_t codec : tree.at(*codecs).children) {
            if (tree.child(codec, "bitPackCodec")) continue;
            if (tree.child(codec, "inputs")) throw E57Error("unsupported codec in scan " + std::to_string(n));
        }
    std::vector<E57Field> fields;
    for (std::size_t c : tree.at(*prototype).children) fields.push_back(e57FieldOf(tree, c));

    const auto size = static_cast<std::int64_t>(stream.size());
    const std::int64_t s = logicalOffset(*fileOffset);
    if (s < 0 || s > size - 32 || stream[std::size_t(s)] != 1) throw E57Error(bad);
    const std::int64_t sectionLength = e57Le64(stream, s + 8);
    const std::int64_t sectionEnd = sectionLength < 0 || sectionLength > size - s ? size : s + sectionLength;

    // Gather each field's bytes over all data packets, never reading past
    // the stream: a packet header or length table that would is the end.
    // A buffer is taken only inside its own packet, so packets that claim
    // the same bytes over and over cannot multiply them.
    std::vector<std::string> fieldBytes(fields.size());
    for (std::int64_t p = logicalOffset(e57Le64(stream, s + 16)); p >= 0 && p <= sectionEnd - 4;) {
        const int packetType = static_cast<unsigned char>(stream[std::size_t(p)]);
        const std::int64_t stored = e57Le16(stream, p + 2);
        const std::int64_t step = stored < 4 ? 4 : stored + 1;
        if (packetType == 1) {
            if (p + 6 > size) break;
            const std::int64_t streams = e57Le16(stream, p + 4);
            if (p + 6 + 2 * streams > size) break;
            const std::int64_t packetEnd = std::min(size, p + step);
            std::int64_t at = p + 6 + 2 * streams;
            for (std::int64_t j = 0; j < streams; ++j) {
                const std::int64_t length = e57Le16(stream, p + 6 + 2 * j);
                if (j < std::int64_t(fields.size()) && at + length <= packetEnd)
                    fieldBytes[std::size_t(j)].append(stream, std::size_t(at), std::size_t(length));
                at += length;
            }
        }
        p += step;
    }

    // The record count is the file's word, but no column can hold more
    // values than its bytes back, and a constant column (no bytes at all)
    // stands for as many records as the longest backed one; without any
    // backed column the section's bytes bound the count. Constant columns
    // are never filled out.
    const std::int64_t declared = std::max<std::int64_t>(*recordCount, 0);
    std::vector<E57Column> columns(fields.size());
    std::int64_t backed = -1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (e57Packed(fields[i]) && e57Bits(fields[i]) == 0) {
            columns[i].constant = e57Scaled(fields[i], 0);
            continue;
        }
        columns[i].values = e57Decode(fields[i], fieldBytes[i], declared);
        columns[i].size = static_cast<std::int64_t>(columns[i].values.size());
        backed = std::max(backed, columns[i].size);
    }
    const std::int64_t records = backed >= 0 ? backed : std::min<std::int64_t>(declared, std::max<std::int64_t>(sectionEnd - s, 0));
    for (E57Column& c : columns)
        if (c.constant) c.size = records;

    auto col = [&](std::string_view name) -> const E57Column* {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name) return &columns[i];
        return nullptr;
    };
    auto field = [&](std::string_view name) -> const E57Field* {
        for (const E57Field& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    };
    auto protoMin = [&](std::string_view name) {
        const E57Field* f = field(name);
        return f && e57Packed(*f) ? f->min * f->scale + f->offset : 0.0;
    };
    auto protoMax = [&](std::string_view name, double fallback) {
        const E57Field* f = field(name);
        return f && e57Packed(*f) ? f->max * f->scale + f->offset : fallback;
    };
    auto limit = [&](std::string_view outer, std::string_view inner, double fallback) {
        const auto o = tree.child(scanNode, outer);
        return (o ? e57Number(tree, tree.child(*o, inner)) : std::nullopt).value_or(fallback);
    };
    const double redLo = limit("colorLimits", "colorRedMinimum", protoMin("colorRed"));
    const double redHi = limit("colorLimits", "colorRedMaximum", protoMax("colorRed", 255));
    const double greenLo = limit("colorLimits", "colorGreenMinimum", protoMin("colorGreen"));
    const double greenHi = limit("colorLimits", "colorGreenMaximum", protoMax("colorGreen", 255));
    const double blueLo = limit("colorLimits", "colorBlueMinimum", protoMin("colorBlue"));
    const double blueHi = limit("colorLimits", "colorBlueMaximum", protoMax("colorBlue", 255));
    const double intensityLo = limit("intensityLimits", "intensityMinimum", protoMin("intensity"));
    const double intensityHi = limit("intensityLimits", "intensityMaximum", protoMax("intensity", 1));

    double w = 1, x = 0, y = 0, z = 0, tx = 0, ty = 0, tz = 0;
    if (const auto pose = tree.child(scanNode, "pose")) {
        if (const auto r = tree.child(*pose, "rotation")) {
            w = e57Number(tree, tree.child(*r, "w")).value_or(1);
            x = e57Number(tree, tree.child(*r, "x")).value_or(0);
            y = e57Number(tree, tree.child(*r, "y")).value_or(0);
            z = e57Number(tree, tree.child(*r, "z")).value_or(0);
        }
        if (const auto t = tree.child(*pose, "translation")) {
            tx = e57Number(tree, tree.child(*t, "x")).value_or(0);
            ty = e57Number(tree, tree.child(*t, "y")).value_or(0);
            tz = e57Number(tree, tree.child(*t, "z")).value_or(0);
        }
    }
    auto rotate = [&](Vec3 p) {
        return Vec3((1 - 2 * (y * y + z * z)) * p.x + 2 * (x * y - w * z) * p.y + 2 * (x * z + w * y) * p.z + tx,
                    2 * (x * y + w * z) * p.x + (1 - 2 * (x * x + z * z)) * p.y + 2 * (y * z - w * x) * p.z + ty,
                    2 * (x * z - w * y) * p.x + 2 * (y * z + w * x) * p.y + (1 - 2 * (x * x + y * y)) * p.z + tz);
    };

    const auto *cx = col("cartesianX"), *cy = col("cartesianY"), *cz = col("cartesianZ");
    const auto *sr = col("sphericalRange"), *sa = col("sphericalAzimuth"), *se = col("sphericalElevation");
    const auto* invalid = col("cartesianInvalidState");
    if (!invalid) invalid = col("sphericalInvalidState");
    const auto *red = col("colorRed"), *green = col("colorGreen"), *blue = col("colorBlue");
    const auto* intensity = col("intensity");
    auto has = [](const E57Column* c, std::int64_t k) { return c && k < c->size; };

    Scan scan;
    if (const auto name = tree.child(scanNode, "name")) scan.name = std::string(e57Trim(tree.at(*name).text));
    else scan.name = "Scan " + std::to_string(n);
    scan.points.reserve(static_cast<std::size_t>(records));
    for (std::int64_t k = 0; k < records; ++k) {
        if (maxPoints > 0 && count >= maxPoints) break;
        const auto i = static_cast<std::size_t>(k);
        if (has(invalid, k) && invalid->at(i) != 0) continue;
        Vec3 p;
        if (has(cx, k) && has(cy, k) && has(cz, k)) {
            p = Vec3(cx->at(i), cy->at(i), cz->at(i));
        } else if (has(sr, k) && has(sa, k) && has(se, k)) {
            const double r = sr->at(i), a = sa->at(i), e = se->at(i);
            p = Vec3(r * std::cos(e) * std::cos(a), r * std::cos(e) * std::sin(a), r * std::sin(e));
        } else {
            continue;
        }
        CloudPoint point(rotate(p));
        if (has(red, k) && has(green, k) && has(blue, k))
            point.color = std::array<std::uint8_t, 3>{e57Norm(red->at(i), redLo, redHi), e57Norm(green->at(i), greenLo, greenHi),
                                                      e57Norm(blue->at(i), blueLo, blueHi)};
        if (has(intensity, k)) {
            double v = intensity->at(i);
            if (intensityHi > intensityLo) v = (v - intensityLo) / (intensityHi - intensityLo);
            point.intensity = v;
        }
        scan.points.push_back(point);
        ++count;
    }
    out = std::move(scan);
}

// ---- writing -------------------------------------------------------------------------

void e57Put16(std::string& out, std::uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void e57Put16At(std::string& out, std::size_t at, std::uint32_t v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
}

void e57Put64At(std::string& out, std::size_t at, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) out[at + std::size_t(k)] = char((v >> (8 * k)) & 0xFF);
}

void e57PadTo(std::string& out, std::size_t multiple) {
    while (out.size() % multiple != 0) out.push_back('\0');
}

// The shortest text that reads back as the same double; whole numbers keep
// one decimal ("3.0").
std::string e57Double(double v) {
    char buf[64];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, v);
    std::string text(buf, error == std::errc() ? end : buf);
    if (std::isfinite(v) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string e57CData(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "]]>") == 0) {
            out += "]]]]><![CDATA[>";
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void e57AppendDouble(std::string& buffer, double v) {
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    buffer.append(bytes, 8);
}

}  // namespace

// ---- pages -----------------------------------------------------------------------------

const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crc32c(std::string_view bytes) {
    const auto& table = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char b : bytes) c = (c >> 8) ^ table[(c ^ static_cast<unsigned char>(b)) & 0xFF];
    return ~c;
}

std::int64_t logicalOffset(std::int64_t physical) { return (physical / kPageSize) * kPagePayload + physical % kPageSize; }
std::int64_t physicalOffset(std::int64_t logical) { return (logical / kPagePayload) * kPageSize + logical % kPagePayload; }

std::string logical(std::string_view physical) {
    std::string out;
    out.reserve(physical.size() / kPageSize * kPagePayload + kPagePayload);
    for (std::size_t s = 0; s < physical.size(); s += kPageSize) out.append(physical.substr(s, kPagePayload));
    return out;
}

std::vector<std::int64_t> badPages(std::string_view bytes) {
    std::vector<std::int64_t> bad;
    for (std::size_t s = 0; s + kPageSize <= bytes.size(); s += kPageSize) {
        const std::uint32_t crc = crc32c(bytes.substr(s, kPagePayload));
        std::uint32_t big = 0, little = 0;
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t b = static_cast<unsigned char>(bytes[s + kPagePayload + std::size_t(k)]);
            big = (big << 8) | b;
            little |= b << (8 * k);
        }
        if (crc != big && crc != little) bad.push_back(static_cast<std::int64_t>(s / kPageSize));
    }
    return bad;
}

// ---- reading ---------------------------------------------------------------------------

std::vector<Scan> read(std::string_view bytes, std::int64_t maxPoints) {
    if (bytes.size() < 48 || !bytes.starts_with("ASTM-E57")) throw E57Error("not an E57 file");
    const std::string header(bytes.substr(0, 48));
    const std::uint32_t version = e57Le16(header, 8);
    if (version != 1) throw E57Error("unsupported version " + std::to_string(version));
    const std::int64_t pageSize = e57Le64(header, 40);
    if (pageSize != kPageSize) throw E57Error("unsupported page size " + std::to_string(pageSize));
    const std::string stream = logical(bytes);
    const std::int64_t xmlAt = logicalOffset(e57Le64(header, 24));
    const std::int64_t xmlLength = e57Le64(header, 32);
    if (xmlAt < 0 || xmlLength < 0 || xmlLength > std::int64_t(stream.size()) - xmlAt)
        throw E57Error("XML section outside the file");
    const E57Tree tree = e57ParseXML(std::string_view(stream).substr(std::size_t(xmlAt), std::size_t(xmlLength)));

    std::vector<Scan> scans;
    const auto data3D = tree.child(tree.at(0).children.front(), "data3D");
    if (!data3D) return scans;
    std::int64_t count = 0;
    int n = 0;
    for (std::size_t scanNode : tree.at(*data3D).children) {
        ++n;
        std::optional<Scan> scan;
        e57ReadScan(tree, scanNode, n, stream, maxPoints, count, scan);
        if (scan) scans.push_back(std::move(*scan));
    }
    return scans;
}

PointCloud::Loaded entities(std::string_view bytes, const PointCloudOptions& options) {
    std::vector<CloudPoint> all;
    for (Scan& scan : read(bytes, 0)) all.insert(all.end(), scan.points.begin(), scan.points.end());
    if (all.empty()) throw E57Error("no points");
    return PointCloud::Loaded{PointCloud::entities(all, options), static_cast<std::int64_t>(all.size())};
}

// ---- writing ---------------------------------------------------------------------------

std::vector<CloudPoint> points(const ZorvaDocument& doc) {
    const double f = mm(doc.units) / 1000;
    std::vector<CloudPoint> out;
    for (const Entity& e : doc.entities) {
        const Vec2* p = e.geometry.as<Vec2>();
        if (!p) continue;
        auto prop = [&](const char* key) -> std::optional<double> {
            const auto it = e.props.find(key);
            return it == e.props.end() ? std::nullopt : PointCloud::readNumber(it->second);
        };
        CloudPoint point(Vec3(p->x * f, p->y * f, prop("z").value_or(0) * f));
        if (const ColorRef::Rgb* rgb = e.color.asRgb()) point.color = std::array<std::uint8_t, 3>{rgb->r, rgb->g, rgb->b};
        point.intensity = prop("intensity");
        out.push_back(point);
    }
    return out;
}

std::string write(const std::vector<Scan>& scans, const std::string& guid) {
    std::string out(48, '\0');
    std::string scanXML;
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const Scan& scan = scans[i];
        e57PadTo(out, 8);
        const std::size_t s = out.size();
        bool colour = false, withIntensity = false;
        for (const CloudPoint& p : scan.points) {
            colour = colour || p.color.has_value();
            withIntensity = withIntensity || p.intensity.has_value();
        }
        out.push_back(1);
        out.append(31, '\0');
        const std::size_t d = s + 32;
        const std::size_t total = scan.points.size();
        for (std::size_t first = 0; first < total || (first == 0 && total == 0); first += 1500) {
            const std::size_t count = std::min<std::size_t>(1500, total - first);
            std::vector<std::string> buffers(3 + (colour ? 3 : 0) + (withIntensity ? 1 : 0));
            for (std::size_t k = 0; k < 3; ++k) buffers[k].reserve(count * 8);
            for (std::size_t k = 3; k < buffers.size(); ++k) buffers[k].reserve(count * (colour && k < 6 ? 1 : 8));
            for (std::size_t j = first; j < first + count; ++j) {
                const CloudPoint& p = scan.points[j];
                e57AppendDouble(buffers[0], p.p.x);
                e57AppendDouble(buffers[1], p.p.y);
                e57AppendDouble(buffers[2], p.p.z);
                std::size_t next = 3;
                if (colour) {
                    const auto c = p.color.value_or(std::array<std::uint8_t, 3>{0, 0, 0});
                    for (int k = 0; k < 3; ++k) buffers[next++].push_back(char(c[std::size_t(k)]));
                }
                if (withIntensity) e57AppendDouble(buffers[next], p.intensity.value_or(0));
            }
            const std::size_t q = out.size();
            out.append({char(1), char(0), char(0), char(0)});
            e57Put16(out, std::uint32_t(buffers.size()));
            for (const std::string& b : buffers) e57Put16(out, std::uint32_t(b.size()));
            for (const std::string& b : buffers) out += b;
            while ((out.size() - q) % 4 != 0) out.push_back('\0');
            e57Put16At(out, q + 2, std::uint32_t(out.size() - q - 1));
            if (total == 0) break;
        }
        e57Put64At(out, s + 8, out.size() - s);
        e57Put64At(out, s + 16, std::uint64_t(physicalOffset(std::int64_t(d))));
        e57Put64At(out, s + 24, 0);

        std::string prototype = "<cartesianX type=\"Float\"/><cartesianY type=\"Float\"/><cartesianZ type=\"Float\"/>";
        const char* colourWords[] = {"Red", "Green", "Blue"};
        if (colour)
            for (const char* c : colourWords)
                prototype += std::string("<color") + c + " type=\"Integer\" minimum=\"0\" maximum=\"255\"/>";
        if (withIntensity) prototype += "<intensity type=\"Float\"/>";
        scanXML += "<vectorChild type=\"Structure\"><guid type=\"String\"><![CDATA[{" + guid + "-" + std::to_string(i) +
                   "}]]></guid><name type=\"String\"><![CDATA[" + e57CData(scan.name) + "]]></name>";
        scanXML += "<points type=\"CompressedVector\" fileOffset=\"" + std::to_string(physicalOffset(std::int64_t(s))) +
                   "\" recordCount=\"" + std::to_string(total) + "\"><prototype type=\"Structure\">" + prototype +
                   "</prototype><codecs type=\"Vector\" allowHeterogeneousChildren=\"1\"></codecs></points>";
        if (total > 0) {
            Vec3 lo = scan.points.front().p, hi = lo;
            for (const CloudPoint& p : scan.points) {
                lo = Vec3(std::min(lo.x, p.p.x), std::min(lo.y, p.p.y), std::min(lo.z, p.p.z));
                hi = Vec3(std::max(hi.x, p.p.x), std::max(hi.y, p.p.y), std::max(hi.z, p.p.z));
            }
            scanXML += "<cartesianBounds type=\"Structure\"><xMinimum type=\"Float\">" + e57Double(lo.x) +
                       "</xMinimum><xMaximum type=\"Float\">" + e57Double(hi.x) + "</xMaximum><yMinimum type=\"Float\">" +
                       e57Double(lo.y) + "</yMinimum><yMaximum type=\"Float\">" + e57Double(hi.y) +
                       "</yMaximum><zMinimum type=\"Float\">" + e57Double(lo.z) + "</zMinimum><zMaximum type=\"Float\">" +
                       e57Double(hi.z) + "</zMaximum></cartesianBounds>";
        }
        if (colour) {
            scanXML += "<colorLimits type=\"Structure\">";
            for (const char* c : colourWords)
                scanXML += std::string("<color") + c + "Minimum type=\"Integer\">0</color" + c + "Minimum><color" + c +
                           "Maximum type=\"Integer\">255</color" + c + "Maximum>";
            scanXML += "</colorLimits>";
        }
        if (withIntensity)
            scanXML += "<intensityLimits type=\"Structure\"><intensityMinimum type=\"Float\">0</intensityMinimum>"
                       "<intensityMaximum type=\"Float\">1</intensityMaximum></intensityLimits>";
        scanXML += "</vectorChild>";
    }
    e57PadTo(out, 8);
    const std::size_t x = out.size();
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e57Root type=\"Structure\" "
        "xmlns=\"http://www.astm.org/COMMIT/E57/2010-e57-v1.0\"><formatName type=\"String\"><![CDATA[ASTM E57 3D "
        "Imaging Data File]]></formatName><guid type=\"String\"><![CDATA[{" +
        guid +
        "}]]></guid><versionMajor type=\"Integer\">1</versionMajor><versionMinor "
        "type=\"Integer\">0</versionMinor><e57LibraryVersion type=\"String\"><![CDATA[Velquara Zorva "
        "Tool]]></e57LibraryVersion><coordinateMetadata type=\"String\"></coordinateMetadata><data3D "
        "type=\"Vector\" allowHeterogeneousChildren=\"1\">" +
        scanXML +
        "</data3D><images2D type=\"Vector\" allowHeterogeneousChildren=\"1\"></images2D></e57Root>\n";
    out += xml;
    std::memcpy(out.data(), "ASTM-E57", 8);
    out[8] = 1;
    const std::uint64_t pages = (out.size() + kPagePayload - 1) / kPagePayload;
    e57Put64At(out, 16, pages * kPageSize);
    e57Put64At(out, 24, std::uint64_t(physicalOffset(std::int64_t(x))));
    e57Put64At(out, 32, xml.size());
    e57Put64At(out, 40, kPageSize);
    return paged(out);
}

std::string paged(std::string_view logicalStream) {
    std::string out;
    const std::size_t pages = std::max<std::size_t>(1, (logicalStream.size() + kPagePayload - 1) / kPagePayload);
    out.reserve(pages * kPageSize);
    for (std::size_t i = 0; i < pages; ++i) {
        std::string page(logicalStream.substr(std::min(logicalStream.size(), i * kPagePayload), kPagePayload));
        page.resize(kPagePayload, '\0');
        const std::uint32_t crc = crc32c(page);
        out += page;
        for (int k = 3; k >= 0; --k) out.push_back(char((crc >> (8 * k)) & 0xFF));
    }
    return out;
}

}  // namespace zorva::E57
