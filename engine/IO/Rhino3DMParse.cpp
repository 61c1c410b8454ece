#include "engine/IO/Rhino3DMParse.h"

#include "engine/Math/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zorva::Rhino3DMParser {

namespace {

constexpr std::uint32_t kR3EndOfFile = 0x00007FFF;
constexpr std::uint32_t kR3EndOfTable = 0xFFFFFFFF;
constexpr std::uint32_t kR3MaterialTable = 0x10000010;
constexpr std::uint32_t kR3LayerTable = 0x10000011;
constexpr std::uint32_t kR3ObjectTable = 0x10000013;
constexpr std::uint32_t kR3PropertiesTable = 0x10000014;
constexpr std::uint32_t kR3SettingsTable = 0x10000015;
constexpr std::uint32_t kR3IdefTable = 0x10000021;
constexpr std::uint32_t kR3MaterialRecord = 0x20008040;
constexpr std::uint32_t kR3LayerRecord = 0x20008050;
constexpr std::uint32_t kR3ObjectRecord = 0x20008070;
constexpr std::uint32_t kR3IdefRecord = 0x20008076;
constexpr std::uint32_t kR3OpenNURBSVersion = 0xA0000026;
constexpr std::uint32_t kR3Application = 0x20008024;
constexpr std::uint32_t kR3Units = 0x20008031;
constexpr std::uint32_t kR3ClassChunk = 0x00027FFA;
constexpr std::uint32_t kR3ClassUUID = 0x0002FFFB;
constexpr std::uint32_t kR3ClassData = 0x0002FFFC;
constexpr std::uint32_t kR3ClassEnd = 0x80027FFF;
constexpr std::uint32_t kR3ModernIdef = 0x40008000;
constexpr std::uint32_t kR3ComponentIdentity = 0x40008002;
constexpr std::uint32_t kR3ObjectAttributes = 0x02008072;
constexpr std::uint32_t kR3ObjectType = 0x82000071;
constexpr std::uint32_t kR3ObjectEnd = 0x8200007F;

constexpr const char* kR3MeshClass = "4ED7D4E4-E947-11D3-BFE5-0010830122F0";
constexpr const char* kR3BrepClass = "F06FC243-A32A-4608-9DD8-A7D2C4CE2A36";
constexpr const char* kR3ExtrusionClass = "36F53175-72B8-4D47-BF1F-B4E6FC24F4B9";
constexpr const char* kR3InstanceRefClass = "F9CFB638-B9D4-4340-87E3-C56E7865D96A";

[[noreturn]] void notRhino() { throw Rhino3DMError("Not a Rhino 3DM file."); }

// Whether one more chunk header fits before the reader's end; fewer stray
// bytes than a header end a walk quietly.
bool r3HeaderLeft(const R3Reader& r) { return r.remaining() >= (r.big ? 12u : 8u); }

// Reads chunks until the terminating typecode or the end, handing each on.
template <class OnChunk>
void r3Walk(R3Reader& r, std::uint32_t terminator, OnChunk&& onChunk) {
    while (r3HeaderLeft(r)) {
        R3Chunk c = r.chunk();
        if (c.tc == terminator) return;
        onChunk(c);
    }
}

// Each long chunk of the record typecode in a table body goes to `record`.
template <class OnRecord>
void r3Records(R3Reader& table, std::uint32_t recordTC, OnRecord&& record) {
    r3Walk(table, kR3EndOfTable, [&](R3Chunk& c) {
        if (c.tc == recordTC && c.body) record(*c.body);
    });
}

R3Color r3Color(std::uint32_t word) {
    return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>((word >> 8) & 0xFF),
            static_cast<std::uint8_t>((word >> 16) & 0xFF)};
}

bool r3UnicodeSpace(char32_t c) {
    return c == U'\t' || c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

int r3HeaderVersion(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 32) notRhino();
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), 32);
    if (Utf8::repaired(all.substr(0, 24)) != "3D Geometry File Format ") notRhino();
    std::u32string field = Utf8::codePoints(Utf8::repaired(all.substr(24, 8)));
    std::size_t a = 0, b = field.size();
    while (a < b && r3UnicodeSpace(field[a])) ++a;
    while (b > a && r3UnicodeSpace(field[b - 1])) --b;
    std::string digits;
    for (std::size_t i = a; i < b; ++i) {
        const char32_t c = field[i];
        const bool sign = i == a && (c == U'+' || c == U'-');
        if (!sign && (c < U'0' || c > U'9')) notRhino();
        digits.push_back(static_cast<char>(c));
    }
    if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
    int version = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) notRhino();
    return version;
}

void r3Properties(R3Reader& table, R3Model& model) {
    r3Walk(table, kR3EndOfTable, [&](R3Chunk& c) {
        if (c.tc == kR3OpenNURBSVersion) {
            model.openNURBSVersion = static_cast<int>(c.value);
        } else if (c.tc == kR3Application && c.body) {
            R3Reader& body = *c.body;
            try {
                if (body.remaining() > 0) body.skip(1);
                model.application = body.string();
            } catch (const Rhino3DMError&) {
                model.application.clear();
            }
        }
    });
}

void r3Settings(R3Reader& table, R3Model& model) {
    r3Walk(table, kR3EndOfTable, [&](R3Chunk& c) {
        if (c.tc != kR3Units || !c.body) return;
        R3Reader& body = *c.body;
        const std::int32_t v = body.i32();
        int code = v;
        double perMeter = 0;
        if (v >= 100) {
            code = body.i32();
            body.skip(24);
            if (v != 100) body.skip(8);
            if (v >= 102) perMeter = body.f64();
        }
        model.unitSystem = code;
        model.unitMM = unitMM(code, perMeter);
    });
}

struct R3PendingMembers {
    std::size_t index = 0;
    R3Reader data;
};

}  // namespace

double unitMM(int code, double perMeter) {
    switch (code) {
    case 1: return 0.001;
    case 2: return 1;
    case 3: return 10;
    case 4: return 1000;
    case 5: return 1'000'000;
    case 6: return 2.54e-5;
    case 7: return 0.0254;
    case 8: return 25.4;
    case 9: return 304.8;
    case 10: return 1'609'344;
    case 11: return perMeter > 0 ? 1000 / perMeter : 1;
    case 12: return 1e-7;
    case 13: return 1e-6;
    case 14: return 100;
    case 15: return 10'000;
    case 16: return 100'000;
    case 17: return 1e9;
    case 18: return 1e12;
    case 19: return 914.4;
    case 20: return 0.35277777777777775;
    case 21: return 4.233333333333333;
    case 22: return 1'852'000;
    case 23: return 1.495978707e14;
    case 24: return 9.4607304725808e18;
    case 25: return 3.08567758149137e19;
    default: return 1;
    }
}

std::string typeName(std::int64_t type) {
    switch (type) {
    case 0x100: return "clipping plane";
    case 0x200: return "annotation";
    case 0x400: return "text dot";
    case 0x1000: return "block instance";
    case 0x10000: return "hatch";
    case 0x20000: return "morph control";
    case 0x80000: return "light";
    case 0x40000000: return "extrusion";
    case 0x80000000LL:
    case -0x80000000LL: return "SubD";
    default: return "object type " + std::to_string(type);
    }
}

std::optional<R3Class> classChunk(R3Reader& r) {
    while (r3HeaderLeft(r)) {
        R3Chunk c = r.chunk();
        if (c.tc != kR3ClassChunk || !c.body) continue;
        std::string uuid;
        std::optional<R3Reader> data;
        r3Walk(*c.body, kR3ClassEnd, [&](R3Chunk& inner) {
            if (inner.tc == kR3ClassUUID && inner.body) uuid = inner.body->uuid();
            else if (inner.tc == kR3ClassData && inner.body) data = *inner.body;
        });
        if (!data) return std::nullopt;
        return R3Class{std::move(uuid), *data};
    }
    return std::nullopt;
}

R3Material material(R3Reader& r) {
    const int major = r.byte() >> 4;
    R3Material m;
    double transparency = 0;
    if (major == 1) {
        r.skip(4);
        m.diffuse = r3Color(r.u32());
        r.skip(8);
        m.shine = r.f64();
        transparency = r.f64();
        r.skip(28);
        for (int i = 0; i < 3; ++i) r.string();
        r.skip(4 + 16);
        r.string();
        m.name = r.string();
    } else if (major == 2) {
        r.skip(1 + 16 + 4);
        m.name = r.string();
        r.skip(16 + 4);
        m.diffuse = r3Color(r.u32());
        r.skip(32);
        m.shine = r.f64();
        transparency = r.f64();
    } else {
        throw Rhino3DMError("Unsupported material version.");
    }
    m.transparency = std::isnan(transparency) ? 1.0 : std::clamp(transparency, 0.0, 1.0);
    return m;
}

R3Layer layer(R3Reader& r) {
    const int minor = r.byte() & 0x0F;
    R3Layer l;
    const std::int32_t mode = r.i32();
    l.index = r.i32();
    r.skip(12);
    l.color = r3Color(r.u32());
    r.skip(20);
    l.name = r.string();
    l.visible = mode != 1;
    l.locked = mode == 2;
    if (minor >= 1) l.visible = mode != 1 && r.byte() != 0;
    if (minor >= 2) r.skip(4);
    if (minor >= 3) r.skip(12);
    if (minor >= 4) l.locked = r.byte() != 0 || mode == 2;
    if (minor >= 5) l.id = r.uuid();
    if (minor >= 6) l.parent = r.uuid();
    return l;
}

R3Attributes attributes(R3Reader& r) {
    const std::uint8_t version = r.byte();
    R3Attributes a;
    a.uuid = r.uuid();
    a.layer = r.i32();
    std::optional<std::uint32_t> colorWord;
    if ((version >> 4) == 1) {
        a.material = r.i32();
        colorWord = r.u32();
        r.skip(24);
        a.mode = r.byte();
        a.colorSource = r.byte();
        r.skip(1);
        a.materialSource = r.byte();
        a.name = r.string();
        r.string();
        if ((version & 0x0F) >= 1) r.intArray();
        if ((version & 0x0F) >= 2) a.visible = r.byte() != 0;
    } else {
        while (r.remaining() > 0) {
            const std::uint8_t item = r.byte();
            if (item == 0 || item > 18) break;
            switch (item) {
            case 1: a.name = r.string(); break;
            case 2: r.string(); break;
            case 3:
            case 7:
            case 10: r.skip(4); break;
            case 4: a.material = r.i32(); break;
            case 5: r.chunk(); break;
            case 6: colorWord = r.u32(); break;
            case 8: r.skip(8); break;
            case 11: a.visible = r.byte() != 0; break;
            case 12: a.mode = r.byte(); break;
            case 13: a.colorSource = r.byte(); break;
            case 16: a.materialSource = r.byte(); break;
            case 18: r.intArray(); break;
            default: r.skip(1); break;  // 9, 14, 15, 17
            }
        }
    }
    if (a.colorSource == 1 && colorWord) a.color = r3Color(*colorWord);
    if (a.mode == 1) a.visible = false;
    return a;
}

R3InstanceDefinition legacyIdef(R3Reader& r) {
    r.skip(1);
    R3InstanceDefinition def;
    def.id = r.uuid();
    const std::int32_t count = r.i32();
    if (count < 0 || static_cast<std::size_t>(count) > r.remaining() / 16)
        throw Rhino3DMError("Bad instance definition.");
    def.members.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) def.members.push_back(r.uuid());
    def.name = r.string();
    return def;
}

R3InstanceDefinition modernIdef(R3Reader r) {
    try {
        R3Chunk outer = r.chunk();
        if (!outer.body) return {};
        R3Reader& body = *outer.body;
        if (body.remaining() >= 8) body.skip(8);
        if (body.peek() != kR3ComponentIdentity) return {};
        R3Chunk identity = body.chunk();
        R3InstanceDefinition def;
        if (identity.body) std::tie(def.id, def.name) = componentIDName(*identity.body);
        return def;
    } catch (const Rhino3DMError&) {
        return {};
    }
}

std::pair<std::string, std::string> componentIDName(R3Reader r) {
    if (r.remaining() < 8) return {};
    std::pair<std::string, std::string> out;
    // The identifier follows the first byte 1 after the leading 8 bytes that
    // still has a whole UUID behind it.
    for (std::size_t q = r.p + 8; q < r.end && r.end - q >= 17; ++q) {
        if (r.d[q] != 1) continue;
        R3Reader id = r;
        id.p = q + 1;
        out.first = id.uuid();
        break;
    }
    // The name is the last string of the body, ending exactly at its end.
    constexpr std::size_t kLongestNameTail = 8198;
    for (std::size_t back = 4; back <= r.end - r.p && back <= kLongestNameTail; back += 2) {
        const std::size_t q = r.end - back;
        R3Reader at = r;
        at.p = q;
        const std::int64_t c = at.i32();
        if (c <= 0 || static_cast<std::int64_t>(q) + 4 + 2 * c != static_cast<std::int64_t>(r.end)) continue;
        at.p = q;
        try {
            out.second = at.string();
        } catch (const Rhino3DMError&) {
            out.second.clear();
        }
        break;
    }
    return out;
}

std::vector<std::string> memberList(R3Reader r, const std::unordered_set<std::string>& known) {
    std::vector<std::string> best;
    if (r.remaining() < 20) return best;
    for (std::size_t q = r.p; q + 20 <= r.end; ++q) {
        R3Reader at = r;
        at.p = q;
        const std::int64_t c = at.i32();
        // Only a longer run can replace the best one; checking that first
        // keeps the search near one pass over the bytes.
        if (c <= 0 || c <= static_cast<std::int64_t>(best.size()) ||
            static_cast<std::uint64_t>(q) + 4 + 16 * static_cast<std::uint64_t>(c) > r.end)
            continue;
        std::vector<std::string> run;
        run.reserve(static_cast<std::size_t>(c));
        for (std::int64_t i = 0; i < c; ++i) {
            std::string id = at.uuid();
            if (!known.contains(id)) break;
            run.push_back(std::move(id));
        }
        if (static_cast<std::int64_t>(run.size()) == c) best = std::move(run);
    }
    return best;
}

std::vector<std::uint8_t> buffer(R3Reader& r) {
    const std::uint32_t size = r.u32();
    if (size == 0) return {};
    r.skip(4);
    const std::uint8_t method = r.byte();
    if (method == 0) {
        if (r.remaining() < size) throw Rhino3DMError("Truncated 3DM data.");
        std::vector<std::uint8_t> out(r.d.begin() + static_cast<std::ptrdiff_t>(r.p),
                                      r.d.begin() + static_cast<std::ptrdiff_t>(r.p + size));
        r.p += size;
        return out;
    }
    R3Chunk c = r.chunk();
    // The stream may not inflate past the declared size, nor past what is
    // left of the file's budget: a few kilobytes of DEFLATE can claim
    // gigabytes, and a longer stream fails as a short one does.
    std::uint64_t limit = size;
    if (r.inflateBudget) limit = std::min<std::uint64_t>(limit, *r.inflateBudget);
    std::optional<std::vector<std::uint8_t>> out;
    if (c.body) out = R3Zlib::inflate(c.body->d.subspan(c.body->p, c.body->remaining()), limit);
    if (!out || out->size() < size) throw Rhino3DMError("Mesh vertices missing.");
    if (r.inflateBudget) *r.inflateBudget -= out->size();
    return std::move(*out);
}

R3Model read(std::span<const std::uint8_t> bytes) {
    const int version = r3HeaderVersion(bytes);
    if (version <= 1)
        throw Rhino3DMError("Rhino 1.x (3DM version " + std::to_string(version) +
                            ") files are not supported; save as a newer version.");
    R3Model model;
    model.version = version;
    std::uint64_t budget = kInflateBudget;
    R3Reader top(bytes, 32, bytes.size(), version >= 50);
    top.inflateBudget = &budget;
    std::vector<R3PendingMembers> pending;

    r3Walk(top, kR3EndOfFile, [&](R3Chunk& c) {
        if (!c.body) return;
        R3Reader& table = *c.body;
        switch (c.tc) {
        case kR3MaterialTable:
            r3Records(table, kR3MaterialRecord, [&](R3Reader& rec) {
                auto cls = classChunk(rec);
                if (!cls) return;
                try {
                    model.materials.push_back(material(cls->data));
                } catch (const Rhino3DMError&) {
                }
            });
            break;
        case kR3LayerTable:
            r3Records(table, kR3LayerRecord, [&](R3Reader& rec) {
                auto cls = classChunk(rec);
                if (!cls) return;
                try {
                    model.layers.push_back(layer(cls->data));
                } catch (const Rhino3DMError&) {
                }
            });
            break;
        case kR3ObjectTable:
            r3Records(table, kR3ObjectRecord, [&](R3Reader& rec) {
                if (auto obj = object(rec, model)) model.objects.push_back(std::move(*obj));
            });
            break;
        case kR3IdefTable:
            r3Records(table, kR3IdefRecord, [&](R3Reader& rec) {
                auto cls = classChunk(rec);
                if (!cls) return;
                if (cls->data.peek() == kR3ModernIdef) {
                    pending.push_back({model.idefs.size(), cls->data});
                    model.idefs.push_back(modernIdef(cls->data));
                    return;
                }
                try {
                    model.idefs.push_back(legacyIdef(cls->data));
                } catch (const Rhino3DMError&) {
                }
            });
            break;
        case kR3PropertiesTable: r3Properties(table, model); break;
        case kR3SettingsTable: r3Settings(table, model); break;
        default: break;
        }
    });

    // Newer block definitions list their members in data this reader does not
    // decode field by field: their member list is the longest counted run of
    // identifiers of objects in this file.
    if (!pending.empty()) {
        std::unordered_set<std::string> known;
        known.reserve(model.objects.size());
        for (const R3Object& o : model.objects) known.insert(o.attributes.uuid);
        for (const R3PendingMembers& entry : pending) model.idefs[entry.index].members = memberList(entry.data, known);
    }
    return model;
}

// ---- object records ------------------------------------------------------------------


std::optional<R3Object> object(R3Reader& r, const R3Model&) {
    R3Object obj;
    bool hasGeometry = false;
    while (r3HeaderLeft(r)) {
        if (r.peek() == kR3ClassChunk) {
            auto cls = classChunk(r);
            if (!cls) continue;
            try {
                obj.geometry = geometry(cls->uuid, cls->data, obj.type);
            } catch (const Rhino3DMError&) {
                obj.geometry.value = R3Geometry::Unsupported{"damaged " + cls->uuid};
            }
            hasGeometry = true;
            continue;
        }
        R3Chunk c = r.chunk();
        if (c.tc == kR3ObjectAttributes && c.body) {
            try {
                obj.attributes = attributes(*c.body);
            } catch (const Rhino3DMError&) {
            }
        } else if (c.tc == kR3ObjectType) {
            obj.type = static_cast<int>(c.value);
        } else if (c.tc == kR3ObjectEnd) {
            break;
        }
    }
    if (!hasGeometry) return std::nullopt;
    return obj;
}

R3Geometry geometry(const std::string& classUUID, R3Reader& r, int type) {
    R3Geometry g;
    if (classUUID == kR3MeshClass) {
        g.value = std::make_shared<const R3Mesh>(mesh(r));
    } else if (classUUID == kR3BrepClass) {
        g.value = std::make_shared<const R3Brep>(brep(r));
    } else if (classUUID == kR3ExtrusionClass) {
        g.value = std::make_shared<const R3Extrusion>(extrusion(r));
    } else if (classUUID == kR3InstanceRefClass) {
        r.skip(1);
        R3InstanceRef ref;
        ref.definition = r.uuid();
        for (double& v : ref.xform.m) v = r.f64();
        g.value = std::move(ref);
    } else if (auto c = curve(classUUID, r)) {
        g.value = std::make_shared<const R3Curve>(std::move(*c));
    } else if (auto s = surface(classUUID, r)) {
        g.value = std::make_shared<const R3Surface>(std::move(*s));
    } else if (type == 2) {
        r.skip(1);
        const std::int32_t n = r.i32();
        if (n < 0 || static_cast<std::size_t>(n) > r.remaining() / 24) throw Rhino3DMError("Bad point cloud.");
        R3Geometry::PointCloud cloud;
        cloud.points.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) cloud.points.push_back(r.vec());
        g.value = std::move(cloud);
    } else if (type == 1) {
        r.skip(1);
        g.value = r.vec();
    } else {
        g.value = R3Geometry::Unsupported{typeName(type)};
    }
    return g;
}

R3Mesh mesh(R3Reader& r) {
    const int major = r.byte() >> 4;
    if (major != 3) throw Rhino3DMError("Unsupported mesh version " + std::to_string(major) + ".");
    const std::int32_t vertexCount = r.i32();
    const std::int32_t faceCount = r.i32();
    if (vertexCount < 0 || faceCount < 0) throw Rhino3DMError("Bad mesh.");
    r.skip(144 + 4);
    for (int i = 0; i < 5; ++i)
        if (r.byte() != 0) r.chunk();
    const std::int32_t indexSize = r.i32();
    if ((indexSize != 1 && indexSize != 2 && indexSize != 4) ||
        r.remaining() / (4 * static_cast<std::size_t>(indexSize)) < static_cast<std::size_t>(faceCount))
        throw Rhino3DMError("Bad mesh faces.");
    R3Mesh m;
    m.triangles.reserve(6 * static_cast<std::size_t>(faceCount));
    auto index = [&]() -> std::int64_t {
        if (indexSize == 1) return r.byte();
        if (indexSize == 2) {
            const std::int64_t lo = r.byte();
            return lo | (std::int64_t(r.byte()) << 8);
        }
        return r.i32();
    };
    for (std::int32_t f = 0; f < faceCount; ++f) {
        const std::int64_t a = index(), b = index(), c = index(), d = index();
        auto inRange = [vertexCount](std::int64_t i) { return i >= 0 && i < vertexCount; };
        if (!inRange(a) || !inRange(b) || !inRange(c) || !inRange(d)) continue;
        if (a != b && b != c && a != c) m.triangles.insert(m.triangles.end(), {int(a), int(b), int(c)});
        if (d != c && d != a && c != a) m.triangles.insert(m.triangles.end(), {int(a), int(c), int(d)});
    }
    const std::vector<std::uint8_t> data = buffer(r);
    const auto count = static_cast<std::size_t>(vertexCount);
    if (data.size() / 12 < count) throw Rhino3DMError("Mesh vertices missing.");
    m.vertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        float xyz[3];
        std::memcpy(xyz, data.data() + 12 * i, 12);  // little-endian floats, as the host stores them
        m.vertices.push_back({xyz[0], xyz[1], xyz[2]});
    }
    return m;
}

}  // namespace zorva::Rhino3DMParser

namespace zorva {

void R3Mesh::transform(const R3Xform& xform) {
    for (Vec3& v : vertices) v = xform.apply(v);
}

}  // namespace zorva
