// The entity walk: records in file order to entities. It reads the record
// sequences of DXF (POLYLINE with its VERTEX records and SEQEND, INSERT with
// its ATTRIB records and SEQEND, runs of 3D faces), shows attribute
// definitions as their tags, turns paper-space viewports into marked frames
// and hands every other record to the kind conversion. Every geometry becomes
// an entity through the common properties; the walk then adds its own keys.

#include "engine/IO/DxfReaderState.h"
#include "engine/IO/DxfText.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Solid.h"

#include <charconv>
#include <algorithm>
#include <cmath>

namespace zorva::DXFReader {

namespace {

// The shortest text that reads back to the same double, always with a
// fraction or an exponent: 100 -> "100.0", 0.5 -> "0.5", 0.00001 -> "1e-05".
std::string dxfShortNumber(double v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string out(buf, ec == std::errc() ? end : buf);
    if (out.find_first_of(".ein") == std::string::npos) out += ".0";
    return out;
}

// The attribute definition as the text record that shows its tag: (1, tag),
// then its pairs without 1 and 73, its vertical alignment 74 as 73.
std::vector<DXFPair> dxfTagTextPairs(const DXFRecord& attdef, std::string_view tag) {
    std::vector<DXFPair> out;
    out.reserve(attdef.pairs.size() + 1);
    out.push_back({1, tag});
    for (const DXFPair& p : attdef.pairs) {
        if (p.code == 1 || p.code == 73) continue;
        out.push_back({p.code == 74 ? 73 : p.code, p.value()});
    }
    return out;
}

// Whether two 3D faces belong to one run: same layer text, colour and space.
bool dxfSameFaceRun(const DXFRecord& a, const DXFRecord& b) {
    const DXFPair* la = a.first(8);
    const DXFPair* lb = b.first(8);
    if ((la == nullptr) != (lb == nullptr) || (la && la->value() != lb->value())) return false;
    for (std::int64_t code : {62, 420}) {
        const DXFPair* ca = a.first(code);
        const DXFPair* cb = b.first(code);
        if ((ca == nullptr) != (cb == nullptr) || (ca && ca->asInt() != cb->asInt())) return false;
    }
    return a.integer(67) == b.integer(67);
}

// The mesh of the 3D faces from `first` on: faces with height start a run that
// takes the following matching faces. `end` receives the first record not taken.
std::optional<Geometry> dxfFaceRun(std::span<const DXFRecord> records, std::size_t first, std::size_t& end) {
    SolidGeom mesh;
    mesh.kind = SolidGeom::Kind::mesh;
    mesh.origin = {0, 0, 0};
    mesh.size = {1, 1, 1};
    std::map<std::tuple<double, double, double>, std::int64_t> ids;
    auto vid = [&](const Vec3& c) {
        const auto key = std::make_tuple(c.x, c.y, c.z);
        if (auto it = ids.find(key); it != ids.end()) return it->second;
        const auto id = static_cast<std::int64_t>(mesh.meshVertices.size());
        mesh.meshVertices.push_back(c);
        ids.emplace(key, id);
        return id;
    };
    auto addFace = [&](const DXFRecord& face) {
        const auto c = Reader::face3(face);
        if (c.size() < 3) return;
        for (const Vec3& p : {c[0], c[1], c[2]}) mesh.meshTriangles.push_back(vid(p));
        if (c.size() == 4)
            for (const Vec3& p : {c[0], c[2], c[3]}) mesh.meshTriangles.push_back(vid(p));
    };
    addFace(records[first]);
    end = first + 1;
    while (end < records.size() && records[end].type == "3DFACE" && dxfSameFaceRun(records[first], records[end]))
        addFace(records[end++]);
    if (mesh.meshTriangles.empty()) return std::nullopt;
    return Geometry(std::move(mesh));
}

}  // namespace

std::vector<Entity> Reader::entities(std::span<const DXFRecord> records, bool inBlock) {
    std::vector<Entity> out;
    out.reserve(records.size());
    walk(records, inBlock, [&](Entity&& e) { out.push_back(std::move(e)); });
    return out;
}

void Reader::walk(std::span<const DXFRecord> records, bool inBlock, const std::function<void(Entity&&)>& emit) {
    std::vector<Entity> out;  // the entities of one record
    std::size_t i = 0;
    while (i < records.size()) {
        const DXFRecord& record = records[i];
        const bool onPaper = !inBlock && record.integer(67) == 1;
        out.clear();
        std::size_t next = i + 1;
        auto add = [&](Geometry g) { out.push_back(common(record, std::move(g))); };
        const std::string& type = record.type;

        if (type == "ATTDEF") {
            const DXFPair* tagPair = record.first(2);
            const std::string_view tag = tagPair ? dxfTrim(tagPair->value()) : std::string_view();
            if (!tag.empty()) {
                const std::vector<DXFPair> textPairs = dxfTagTextPairs(record, tag);
                const DXFRecord text{"TEXT", textPairs};
                for (Geometry& g : convert(text)) {
                    Entity e = common(record, std::move(g));
                    e.props["attdef"] = TextCase::upper(tag);
                    const DXFPair* prompt = record.first(3);
                    e.props["prompt"] = prompt ? std::string(prompt->value()) : std::string(tag);
                    const DXFPair* value = record.first(1);
                    e.props["default"] = value ? decodeSpecial(value->value()) : std::string();
                    if (record.integer(70) & 1) e.props["invisible"] = "1";
                    out.push_back(std::move(e));
                }
            }
        } else if (type == "VIEWPORT") {
            const DXFPair* id = record.first(69);
            const auto width = record.d(40), height = record.d(41);
            const bool heightReads = record.has(41) && dxfReal(record.first(41)->value()).has_value();
            if ((onPaper || inBlock) && !(id && id->asInt() == 1) && record.has(10) && width && heightReads &&
                *width > 0 && *height > 0) {
                const double cx = record.d(10).value_or(0.0), cy = record.d(20).value_or(0.0);
                const double w = *width, h = *height;
                Entity e = common(record, PolylineGeom::fromPoints({{cx - w / 2, cy - h / 2}, {cx + w / 2, cy - h / 2},
                                                                    {cx + w / 2, cy + h / 2}, {cx - w / 2, cy + h / 2}},
                                                                   true));
                const Vec2 center = record.v2(12).value_or(Vec2{});
                e.props["_viewport"] = "1";
                e.props["vpCenter"] = dxfShortNumber(center.x) + "," + dxfShortNumber(center.y);
                e.props["vpScale"] = dxfShortNumber(record.d(45).value_or(h) / h);
                out.push_back(std::move(e));
            }
        } else if (type == "3DFACE") {
            const auto corners = face3(record);
            const bool flat = std::none_of(corners.begin(), corners.end(), [](const Vec3& c) { return std::fabs(c.z) > 1e-9; });
            if (flat) {
                for (Geometry& g : convert(record)) add(std::move(g));
            } else if (auto mesh = dxfFaceRun(records, i, next)) {
                add(std::move(*mesh));
            }
        } else if (type == "MULTILEADER" || type == "MLEADER") {
            for (Geometry& g : mleader(record)) add(std::move(g));
        } else if (type == "POLYLINE") {
            std::size_t end = i + 1;
            while (end < records.size() && records[end].type == "VERTEX") ++end;
            const std::span<const DXFRecord> vertices = records.subspan(i + 1, end - i - 1);
            next = end < records.size() && records[end].type == "SEQEND" ? end + 1 : end;
            if (auto g = polyline(record, vertices)) {
                const bool isPolyline = g->kind() == Geometry::Kind::polyline;
                Entity e = common(record, std::move(*g));
                if (isPolyline) {
                    const std::int64_t flags = record.integer(70);
                    if (!(flags & 8)) {
                        if (const auto z = record.d(30); z && std::fabs(*z) > 1e-12)
                            e.props["elevation"] = fmt(dxfMirrored(record) ? -*z : *z, 6);
                    } else {
                        std::vector<double> heights;
                        for (const DXFRecord& v : vertices)
                            if (!(v.integer(70) & 16)) heights.push_back(v.d(30).value_or(0.0));
                        const bool level = std::all_of(heights.begin(), heights.end(),
                                                       [&](double z) { return std::fabs(z - heights.front()) <= 1e-9; });
                        if (level) {
                            if (!heights.empty() && std::fabs(heights.front()) > 1e-12)
                                e.props["elevation"] = fmt(heights.front(), 6);
                        } else {
                            std::string joined;
                            for (std::size_t k = 0; k < heights.size(); ++k) joined += (k ? "," : "") + fmt(heights[k], 6);
                            e.props["vertexZ"] = std::move(joined);
                        }
                    }
                }
                out.push_back(std::move(e));
            }
        } else if (type == "INSERT") {
            std::map<std::string, std::string> attributes;
            if (record.integer(66, 0) == 1) {
                std::size_t k = i + 1;
                for (; k < records.size() && records[k].type == "ATTRIB"; ++k) {
                    const DXFPair* tag = records[k].first(2);
                    if (!tag) continue;
                    const DXFPair* value = records[k].first(1);
                    attributes[std::string(dxfTrim(tag->value()))] = value ? decodeSpecial(value->value()) : std::string();
                }
                next = k < records.size() && records[k].type == "SEQEND" ? k + 1 : k;
            }
            for (Geometry& g : inserts(record, attributes)) add(std::move(g));
        } else {
            for (Geometry& g : convert(record)) add(std::move(g));
        }

        for (Entity& e : out) {
            if (onPaper) e.props["_paper"] = "1";
            emit(std::move(e));
        }
        i = next;
    }
}

}  // namespace zorva::DXFReader
