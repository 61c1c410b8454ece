#pragma once
// Helpers of the IFC export tests and benchmarks: a generated building of
// every exported element kind, and an independent check of a written file
// (ISO 10303-21 syntax of every line, references that resolve, unique
// instance ids, GlobalIds that are valid and unique).

#include "engine/BIM/Mesh.h"
#include "engine/IO/IFCBuilder.h"
#include "engine/IO/IFCExporter.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zorva::testing {

// The lines of a text split at line feeds (the last, empty piece dropped).
inline std::vector<std::string> ifcLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The DATA line of the first instance of `entity` containing `part`, or "".
inline std::string ifcLineWith(const std::string& text, const std::string& entity, const std::string& part = "") {
    for (const auto& line : ifcLines(text))
        if (line.find("=" + entity + "(") != std::string::npos && line.find(part) != std::string::npos) return line;
    return "";
}

inline std::size_t ifcCount(const std::string& text, const std::string& entity) {
    std::size_t n = 0;
    for (const auto& line : ifcLines(text))
        if (line.find("=" + entity + "(") != std::string::npos) ++n;
    return n;
}

// One attribute value of ISO 10303-21 read from `s` at `i`; references are
// gathered. False (with `why`) on anything the standard does not allow.
struct IfcStepScan {
    const std::string& s;
    std::size_t i = 0;
    std::vector<long long> refs;
    std::vector<std::string> topLevel;  // attribute texts of the outer list
    std::string why;

    bool fail(const std::string& what) {
        if (why.empty()) why = what + " at " + std::to_string(i);
        return false;
    }
    bool value() {
        if (i >= s.size()) return fail("end of line in a value");
        const char c = s[i];
        if (c == '$' || c == '*') return ++i, true;
        if (c == '#') {
            std::size_t j = ++i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            if (i == j) return fail("reference without digits");
            refs.push_back(std::stoll(s.substr(j, i - j)));
            return true;
        }
        if (c == '\'') return string();
        if (c == '.') {
            std::size_t j = ++i;
            while (i < s.size() && (std::isupper(static_cast<unsigned char>(s[i])) ||
                                    std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '_'))
                ++i;
            if (i == j || i >= s.size() || s[i] != '.') return fail("bad enumeration");
            return ++i, true;
        }
        if (c == '(') return list();
        if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c))) return number();
        if (std::isupper(static_cast<unsigned char>(c))) {
            while (i < s.size() && (std::isupper(static_cast<unsigned char>(s[i])) ||
                                    std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '_'))
                ++i;
            if (i >= s.size() || s[i] != '(') return fail("keyword without arguments");
            return list();
        }
        return fail(std::string("unexpected character '") + c + "'");
    }
    bool number() {
        if (s[i] == '-' || s[i] == '+') ++i;
        std::size_t j = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == j) return fail("number without digits");
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            if (i < s.size() && s[i] == 'E') {
                ++i;
                if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
                std::size_t k = i;
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
                if (i == k) return fail("exponent without digits");
            }
        }
        return true;
    }
    bool string() {
        ++i;
        while (i < s.size()) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 0x20 || c > 0x7E) return fail("character outside printable ASCII in a string");
            if (c == '\'') {
                if (i + 1 < s.size() && s[i + 1] == '\'') {
                    i += 2;
                    continue;
                }
                return ++i, true;
            }
            if (c == '\\') {
                if (s.compare(i, 2, "\\\\") == 0) {
                    i += 2;
                    continue;
                }
                const bool x2 = s.compare(i, 4, "\\X2\\") == 0, x4 = s.compare(i, 4, "\\X4\\") == 0;
                if (!x2 && !x4) return fail("bad control directive");
                i += 4;
                const std::size_t width = x2 ? 4 : 8;
                std::size_t digits = 0;
                while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) &&
                       !std::islower(static_cast<unsigned char>(s[i])))
                    ++i, ++digits;
                if (digits == 0 || digits % width) return fail("bad hex run");
                if (s.compare(i, 4, "\\X0\\") != 0) return fail("directive not closed");
                i += 4;
                continue;
            }
            ++i;
        }
        return fail("string not closed");
    }
    bool list(bool outer = false) {
        ++i;  // '('
        if (i < s.size() && s[i] == ')') return ++i, true;
        while (true) {
            const std::size_t start = i;
            if (!value()) return false;
            if (outer) topLevel.push_back(s.substr(start, i - start));
            if (i >= s.size()) return fail("list not closed");
            if (s[i] == ',') {
                ++i;
                continue;
            }
            if (s[i] == ')') return ++i, true;
            return fail("expected , or )");
        }
    }
};

// What is wrong with an IFC file; empty when nothing is.
inline std::vector<std::string> ifcFileProblems(const std::string& text) {
    std::vector<std::string> problems;
    if (text.find('\r') != std::string::npos) problems.push_back("carriage return in the file");
    if (text.empty() || text.back() != '\n') problems.push_back("no final line feed");
    const auto lines = ifcLines(text);
    std::size_t at = 0;
    auto expect = [&](const std::string& prefix) {
        if (at >= lines.size() || lines[at].compare(0, prefix.size(), prefix) != 0)
            problems.push_back("expected " + prefix + " on line " + std::to_string(at + 1));
        ++at;
    };
    expect("ISO-10303-21;");
    expect("HEADER;");
    expect("FILE_DESCRIPTION(");
    expect("FILE_NAME(");
    expect("FILE_SCHEMA(('");
    expect("ENDSEC;");
    expect("DATA;");
    std::map<long long, std::string> entities;  // id -> entity name
    std::map<long long, std::vector<std::string>> attributes;
    std::vector<std::pair<long long, long long>> references;
    for (; at < lines.size() && lines[at] != "ENDSEC;"; ++at) {
        const std::string& line = lines[at];
        const std::size_t eq = line.find('='), open = line.find('(');
        if (line.empty() || line[0] != '#' || eq == std::string::npos || open == std::string::npos || open < eq ||
            line.size() < 3 || line.compare(line.size() - 2, 2, ");") != 0) {
            problems.push_back("malformed line: " + line);
            continue;
        }
        long long id = 0;
        try {
            id = std::stoll(line.substr(1, eq - 1));
        } catch (...) {
            problems.push_back("bad id: " + line);
            continue;
        }
        const std::string name = line.substr(eq + 1, open - eq - 1);
        bool nameOk = !name.empty();
        for (char c : name) nameOk = nameOk && (std::isupper(static_cast<unsigned char>(c)) ||
                                                std::isdigit(static_cast<unsigned char>(c)) || c == '_');
        if (!nameOk) problems.push_back("bad entity name: " + line);
        IfcStepScan scan{line, open};
        if (!scan.list(true) || scan.i != line.size() - 1) {
            problems.push_back("syntax (" + scan.why + "): " + line);
            continue;
        }
        if (!entities.emplace(id, name).second) problems.push_back("duplicate id #" + std::to_string(id));
        attributes[id] = scan.topLevel;
        for (long long r : scan.refs) references.emplace_back(id, r);
    }
    if (at >= lines.size()) problems.push_back("no ENDSEC after DATA");
    else if (at + 2 != lines.size() || lines[at + 1] != "END-ISO-10303-21;")
        problems.push_back("bad file end");
    for (const auto& [from, to] : references)
        if (!entities.count(to))
            problems.push_back("#" + std::to_string(from) + " refers to missing #" + std::to_string(to));
    // Rooted instances name the owner history second; their GlobalId is first.
    std::set<std::string> guids;
    std::set<std::string> ownerHistories;
    for (const auto& [id, name] : entities)
        if (name == "IFCOWNERHISTORY") ownerHistories.insert("#" + std::to_string(id));
    for (const auto& [id, attrs] : attributes) {
        if (attrs.size() < 2 || !ownerHistories.count(attrs[1])) continue;
        const std::string& g = attrs[0];
        const std::string bare = g.size() >= 2 ? g.substr(1, g.size() - 2) : g;
        if (!IFCExporter::isValidGuid(bare)) problems.push_back("invalid GlobalId " + g + " on #" + std::to_string(id));
        if (!guids.insert(bare).second) problems.push_back("duplicate GlobalId " + g + " on #" + std::to_string(id));
    }
    return problems;
}

inline Mesh ifcBoxMesh(Vec3 at, Vec3 size) {
    Mesh m;
    for (int c = 0; c < 8; ++c)
        m.positions.push_back(at + Vec3{size.x * (c & 1), size.y * ((c >> 1) & 1), size.z * ((c >> 2) & 1)});
    m.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

struct IfcSampleModel {
    ZorvaDocument doc;
    std::vector<MeshGroup> meshes;
};

// A building of `storeys` storeys with `bays` bays each: per bay a wall with
// a window and a door, a column, a beam, a space and a component (with a box
// mesh); per storey a flat slab and, on top, a sloped roof slab, a roof, a
// stair, a railing and a curtain wall: 7·bays + 6 elements a storey.
inline IfcSampleModel ifcSampleBuilding(int storeys, int bays) {
    IfcSampleModel m;
    ZorvaDocument& doc = m.doc;
    doc.levels.mut().clear();
    doc.info.author = "Tester";
    doc.info.name = "Sample";
    doc.info.latitude = 45;
    doc.info.longitude = 9;
    WallType layered;
    layered.name = "Exterior Layered";
    layered.plies = {{"Gypsum", 12.5, "Finish"}, {"Concrete", 150, "Structure"}, {"gypsum", 12.5, "Finish"}};
    doc.wallTypes.mut().push_back(layered);
    std::int64_t next = 1000;
    auto add = [&](BIMGeometry g, std::int64_t level, std::optional<std::string> material = std::nullopt) -> BIMElement& {
        BIMElement e;
        e.id = next++;
        e.level = level;
        e.material = std::move(material);
        e.geometry = std::move(g);
        doc.elements.push_back(e);
        return doc.elements.mut(doc.elements.size() - 1);
    };
    for (int s = 0; s < storeys; ++s) {
        Level level;
        level.id = s + 1;
        level.name = "Level " + std::to_string(s + 1);
        level.elevation = 3000.0 * s;
        level.height = 3000;
        doc.levels.mut().push_back(level);
        for (int b = 0; b < bays; ++b) {
            const double x = 6000.0 * b;
            WallGeom w;
            w.start = {x, 0};
            w.end = {x + 6000, 0};
            w.thickness = 200;
            w.height = 3000;
            if (b % 2) w.wallType = "Exterior Layered";
            if (b % 3 == 2) w.bulge = 0.2;
            const std::int64_t wallId = add(w, level.id, "Concrete").id;
            OpeningGeom win;
            win.kind = OpeningKind::window;
            win.hostWall = wallId;
            win.offset = 1500;
            win.width = 900;
            win.height = 1200;
            win.sill = 900;
            add(win, level.id, "Glass").props["mark"] = "W" + std::to_string(b);
            OpeningGeom door;
            door.kind = OpeningKind::door;
            door.hostWall = wallId;
            door.offset = 4000;
            door.width = 900;
            door.height = 2100;
            door.frameWidth = 50;
            add(door, level.id, "Wood");
            ColumnGeom c;
            c.position = {x, 3000};
            c.width = 400;
            c.depth = 400;
            c.height = 3000;
            c.round = b % 2;
            add(c, level.id, "Concrete");
            BeamGeom beam;
            beam.start = {x, 3000};
            beam.end = {x + 6000, 3000};
            beam.width = 300;
            beam.depth = 500;
            beam.topOffset = 3000;
            add(beam, level.id, "Steel");
            SpaceGeom sp;
            sp.boundary = {{x, 100}, {x + 6000, 100}, {x + 6000, 2900}, {x, 2900}};
            sp.height = 2800;
            sp.name = "Room \xC3\xA9\x01";
            add(sp, level.id);
            ComponentGeom comp;
            comp.category = b % 2 ? "Lighting" : "Furniture";
            comp.position = {x + 3000, 1500};
            comp.size = {600, 600, 750};
            BIMElement& ce = add(comp, level.id, "Wood");
            ce.props["Acoustic.Rating"] = " 52 ";
            ce.props["note"] = "bad \xFF utf8 and \ttab";
            m.meshes.emplace_back(ce.id, "component", "Wood", ifcBoxMesh({x + 2700, 1200, 3000.0 * s}, {600, 600, 750}),
                                  std::vector<std::vector<Vec3>>{});
        }
        SlabGeom slab;
        slab.boundary = {{0, 0}, {6000.0 * bays, 0}, {6000.0 * bays, 6000}, {0, 6000}};
        slab.holes = {{{100, 100}, {900, 100}, {900, 900}, {100, 900}}};
        slab.thickness = 200;
        add(slab, level.id, "Concrete");
        SlabGeom sloped = slab;
        sloped.holes.clear();
        sloped.slope = 30;
        sloped.topOffset = 3000;
        add(sloped, level.id, "Concrete").props["kind"] = s % 2 ? "ceiling" : "foundation";
        RoofGeom roof;
        roof.boundary = slab.boundary;
        roof.thickness = 250;
        roof.baseOffset = 3000;
        roof.kind = RoofKind::gable;
        add(roof, level.id, "Tile");
        StairGeom stair;
        stair.start = {500, 4000};
        stair.width = 1000;
        stair.totalRise = 3000;
        stair.riserCount = 17;
        stair.treadDepth = 280;
        add(stair, level.id);
        RailingGeom rail;
        rail.path = {{0, 5000}, {3000, 5000}, {3000, 5800}};
        rail.height = 1000;
        add(rail, level.id, "Steel");
        CurtainWallGeom cw;
        cw.start = {0, 6000};
        cw.end = {6000, 6000};
        cw.height = 3000;
        cw.mullionSize = 60;
        add(cw, level.id, "Glass");
    }
    doc.nextID = next;
    return m;
}

}  // namespace zorva::testing
