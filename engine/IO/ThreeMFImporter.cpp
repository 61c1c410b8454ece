// The 3MF reader: the model part found through the package relationships,
// read with the XML reader (XmlEvents) into mesh objects, base-material
// groups, components and build items; then every build item placed, components followed at most 15
// levels deep, one entity per placed object with triangles.
//
// A package can place one object a vast number of times (components 15 deep
// with any fan-out): placements and their triangles count against one
// file-wide budget, and a package past it is refused with a message.

#include "engine/IO/MeshImporters.h"

#include "engine/IO/XmlEvents.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Math/Utf8.h"


#include <array>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>

namespace zorva::ThreeMFImporter {

namespace {

using Transform3MF = std::array<double, 12>;
constexpr Transform3MF kIdentity3MF = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// A whole attribute text as a double (Swift-like: no leading "+" trouble).
std::optional<double> threeMFNumber(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

std::optional<std::int64_t> threeMFInteger(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

struct ThreeMFObject {
    std::string name;
    std::optional<std::string> material;
    std::vector<Vec3> verts;
    std::vector<std::int64_t> tris;
    std::vector<std::pair<std::string, Transform3MF>> components;
};

struct ThreeMFParser {
    std::map<std::string, ThreeMFObject> objects;
    std::vector<std::pair<std::string, Transform3MF>> items;
    double unitMM = 1.0;
    std::optional<std::string> cur;
    std::map<std::string, std::vector<std::string>> baseMaterials;
    std::optional<std::string> curBase;

    static Transform3MF matrix(const char* text) {
        std::vector<double> numbers;
        std::string_view rest = text ? text : "";
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            const std::string_view piece = rest.substr(0, space);
            if (!piece.empty())
                if (auto n = threeMFNumber(piece)) numbers.push_back(*n);
            if (space == std::string_view::npos) break;
            rest.remove_prefix(space + 1);
        }
        if (numbers.size() != 12) return kIdentity3MF;
        Transform3MF m;
        std::copy(numbers.begin(), numbers.end(), m.begin());
        return m;
    }

    static std::string_view localName(const char* name) {
        std::string_view n = name;
        const std::size_t colon = n.rfind(':');
        return colon == std::string_view::npos ? n : n.substr(colon + 1);
    }

    static const char* attribute(const char** attrs, std::string_view key) {
        for (std::size_t i = 0; attrs[i]; i += 2)
            if (key == attrs[i]) return attrs[i + 1];
        return nullptr;
    }

    void start(const char* rawName, const char** attrs) {
        const std::string_view name = localName(rawName);
        if (name == "model") {
            const char* unit = attribute(attrs, "unit");
            std::string u = unit ? unit : "millimeter";
            for (char& c : u)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            unitMM = u == "micron" ? 0.001 : u == "centimeter" ? 10 : u == "inch" ? 25.4 : u == "foot" ? 304.8
                   : u == "meter" ? 1000 : 1;
        } else if (name == "basematerials") {
            const char* id = attribute(attrs, "id");
            curBase = id ? std::optional<std::string>(id) : std::nullopt;
            if (curBase) baseMaterials[*curBase].clear();
        } else if (name == "base" && curBase) {
            const char* n = attribute(attrs, "name");
            baseMaterials[*curBase].push_back(n ? n : "Material");
        } else if (name == "object") {
            const char* id = attribute(attrs, "id");
            if (!id) return;
            cur = id;
            ThreeMFObject object;
            if (const char* n = attribute(attrs, "name")) object.name = n;
            if (const char* pid = attribute(attrs, "pid"))
                if (auto group = baseMaterials.find(pid); group != baseMaterials.end()) {
                    const char* pindex = attribute(attrs, "pindex");
                    const std::int64_t index = threeMFInteger(pindex ? pindex : "0").value_or(0);
                    if (index >= 0 && index < std::int64_t(group->second.size()))
                        object.material = group->second[std::size_t(index)];
                }
            objects[*cur] = std::move(object);
        } else if (name == "vertex" && cur) {
            auto it = objects.find(*cur);
            if (it == objects.end()) return;
            const auto coordinate = [&](const char* key) {
                const char* v = attribute(attrs, key);
                return v ? threeMFNumber(v).value_or(0.0) : 0.0;
            };
            it->second.verts.push_back({coordinate("x"), coordinate("y"), coordinate("z")});
        } else if (name == "triangle" && cur) {
            auto it = objects.find(*cur);
            if (it == objects.end()) return;
            std::int64_t v[3];
            const char* keys[3] = {"v1", "v2", "v3"};
            const auto count = std::int64_t(it->second.verts.size());
            for (int k = 0; k < 3; ++k) {
                const char* text = attribute(attrs, keys[k]);
                const auto n = text ? threeMFInteger(text) : std::nullopt;
                if (!n || *n < 0 || *n >= count) return;
                v[k] = *n;
            }
            it->second.tris.insert(it->second.tris.end(), {v[0], v[1], v[2]});
        } else if (name == "component" && cur) {
            const char* id = attribute(attrs, "objectid");
            auto it = objects.find(*cur);
            if (id && it != objects.end()) it->second.components.emplace_back(id, matrix(attribute(attrs, "transform")));
        } else if (name == "item") {
            if (const char* id = attribute(attrs, "objectid")) items.emplace_back(id, matrix(attribute(attrs, "transform")));
        }
    }

    void end(const char* rawName) {
        const std::string_view name = localName(rawName);
        if (name == "object") cur.reset();
        if (name == "basematerials") curBase.reset();
    }
};

Transform3MF compose(const Transform3MF& p, const Transform3MF& c) {
    Transform3MF r{};
    for (int j = 0; j < 4; ++j) {
        const double a = c[3 * j], b = c[3 * j + 1], cc = c[3 * j + 2];
        for (int k = 0; k < 3; ++k) r[3 * j + k] = a * p[k] + b * p[3 + k] + cc * p[6 + k] + (j == 3 ? p[9 + k] : 0);
    }
    return r;
}

struct Placement {
    const ThreeMFParser& parser;
    const std::string& layer;
    double scale;
    std::vector<Entity> out;
    std::map<std::pair<std::string, int>, std::uint64_t> costs;

    // What placing the object at this depth would make: one per placement,
    // plus its triangles and a third of its vertices, capped past the budget
    // so that a sum never wraps. Worked out once per object and depth.
    std::uint64_t cost(const std::string& id, int depth) {
        if (depth > 15) return 0;
        const auto it = parser.objects.find(id);
        if (it == parser.objects.end()) return 0;
        const auto key = std::pair(id, depth);
        if (auto known = costs.find(key); known != costs.end()) return known->second;
        const ThreeMFObject& object = it->second;
        const std::uint64_t cap = MeshImportLimits::kTriangleBudget + 1;
        std::uint64_t total = 1 + (object.tris.empty() ? 0 : object.tris.size() / 3 + object.verts.size() / 3);
        for (const auto& component : object.components)
            total = std::min(cap, total + cost(component.first, depth + 1));
        total = std::min(cap, total);
        costs.emplace(key, total);
        return total;
    }

    void emit(const std::string& id, const Transform3MF& t, int depth) {
        if (depth > 15) return;
        auto it = parser.objects.find(id);
        if (it == parser.objects.end()) return;
        const ThreeMFObject& object = it->second;
        if (!object.tris.empty()) {
            std::vector<Vec3> placed;
            placed.reserve(object.verts.size());
            for (const Vec3& v : object.verts)
                placed.push_back(Vec3{v.x * t[0] + v.y * t[3] + v.z * t[6] + t[9],
                                      v.x * t[1] + v.y * t[4] + v.z * t[7] + t[10],
                                      v.x * t[2] + v.y * t[5] + v.z * t[8] + t[11]} *
                                 scale);
            Entity e = MeshImporter::meshEntity(layer, std::move(placed), object.tris);
            if (!object.name.empty()) e.props["name"] = object.name;
            if (object.material) e.props["material"] = *object.material;
            out.push_back(std::move(e));
        }
        for (const auto& [child, transform] : object.components) emit(child, compose(t, transform), depth + 1);
    }
};

}  // namespace

std::vector<Entity> entities(std::span<const std::uint8_t> bytes, const std::string& layer, double scale) {
    const std::vector<ZipArchive::Entry> entries = ZipArchive::read(bytes);
    std::string modelPath = "3D/3dmodel.model";
    for (const auto& entry : entries) {
        if (entry.name != "_rels/.rels") continue;
        const std::string_view text(reinterpret_cast<const char*>(entry.data.data()), entry.data.size());
        if (Utf8::isValid(text)) {
            const std::size_t at = text.find("Target=\"");
            if (at != std::string_view::npos) {
                const std::size_t from = at + 8;
                const std::size_t close = text.find('"', from);
                if (close != std::string_view::npos) {
                    std::string_view target = text.substr(from, close - from);
                    while (!target.empty() && target.front() == '/') target.remove_prefix(1);
                    while (!target.empty() && target.back() == '/') target.remove_suffix(1);
                    modelPath = std::string(target);
                }
            }
        }
        break;
    }
    const ZipArchive::Entry* model = nullptr;
    for (const auto& entry : entries)
        if (entry.name == modelPath) {
            model = &entry;
            break;
        }
    if (!model)
        for (const auto& entry : entries)
            if (entry.name.ends_with(".model")) {
                model = &entry;
                break;
            }
    if (!model) throw MeshImportError::empty("3MF");

    ThreeMFParser parser;
    XmlEvents::Handlers events;
    // The reader's names end in a null character, as the parser's own do.
    events.start = [&](std::string_view name, const char** attrs) { parser.start(name.data(), attrs); };
    events.end = [&](std::string_view name) { parser.end(name.data()); };
    // A malformed document keeps what was read before the fault.
    XmlEvents::parse(std::string_view(reinterpret_cast<const char*>(model->data.data()), model->data.size()), events);

    Placement placement{parser, layer, scale * parser.unitMM, {}, {}};
    std::uint64_t total = 0;
    for (const auto& item : parser.items) {
        total += placement.cost(item.first, 0);
        if (total > MeshImportLimits::kTriangleBudget) throw MeshImportError::tooLarge("3MF");
    }
    for (const auto& [id, transform] : parser.items) placement.emit(id, transform, 0);
    if (placement.out.empty()) throw MeshImportError::empty("3MF");
    return std::move(placement.out);
}

}  // namespace zorva::ThreeMFImporter
