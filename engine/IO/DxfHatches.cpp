// Hatches: boundary paths to loops of bulge vertices, and the pattern lines
// of a pattern fill to a PAT definition kept with the drawing, so a pattern
// the program does not know by name still draws after import.
//
// A HATCH record is one flat list of pairs read with one moving position:
//
//   91 paths · (92 flags · polyline: 72 73 93 (10 20 42)…
//                        | edges:    93 (72 type, edge pairs)…) · 97 n 330…
//   · 75 style · 52 angle · 41 scale · 78 lines · (53 43 44 45 46 79 49…)…
//
// Definitions are not registered while reading: the document keeps each one
// as an "HPPAT:<name>" variable, and whoever shows the document registers its
// variables (the editor's document observer, the draw-list builder). A failed
// read or a second document then never changes how other drawings draw.

#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/DxfReaderState.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Blocks.h"
#include "engine/Render/HatchPatterns.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace zorva::DXFReader {

namespace {

constexpr std::int64_t kMaxHatchCount = 100'000;  // paths per hatch, edges per path

// The pairs of a record read with one position that moves past what is taken.
class HatchCursor {
public:
    explicit HatchCursor(std::span<const DXFPair> pairs, std::size_t at = 0) : pairs_(pairs), at_(at) {}

    const DXFPair* here() const { return at_ < pairs_.size() ? &pairs_[at_] : nullptr; }
    bool at(std::int64_t code) const { return here() && here()->code == code; }
    void skip() { ++at_; }
    std::size_t position() const { return at_; }

    // The run of pairs from here whose codes are all in the set.
    std::span<const DXFPair> consume(std::initializer_list<std::int64_t> codes) {
        const std::size_t start = at_;
        while (at_ < pairs_.size() && std::find(codes.begin(), codes.end(), pairs_[at_].code) != codes.end()) ++at_;
        return pairs_.subspan(start, at_ - start);
    }

private:
    std::span<const DXFPair> pairs_;
    std::size_t at_;
};

const DXFPair* hatchFirst(std::span<const DXFPair> pairs, std::int64_t code) {
    for (const DXFPair& p : pairs)
        if (p.code == code) return &p;
    return nullptr;
}

double hatchValue(std::span<const DXFPair> pairs, std::int64_t code, double absent) {
    const DXFPair* p = hatchFirst(pairs, code);
    return p ? dxfReal(p->value()).value_or(0.0) : absent;
}

std::int64_t hatchCount(const DXFPair& p) { return std::clamp<std::int64_t>(p.asInt(), 0, kMaxHatchCount); }

std::vector<PolyVertex> hatchPolylinePath(HatchCursor& cursor) {
    cursor.consume({72, 73});  // has-bulge and closed flags: bulges are read anyway, every loop is closed
    cursor.consume({93});
    std::vector<PolyVertex> loop;
    for (const DXFPair& p : cursor.consume({10, 20, 42})) {
        if (p.code == 10)
            loop.push_back({{dxfReal(p.value()).value_or(0.0), 0}, 0});
        else if (p.code == 20 && !loop.empty())
            loop.back().p.y = dxfReal(p.value()).value_or(0.0);
        else if (p.code == 42 && !loop.empty())
            loop.back().bulge = dxfReal(p.value()).value_or(0.0);
    }
    if (loop.size() > 1 && std::fabs(loop.back().p.x - loop.front().p.x) <= 1e-9 &&
        std::fabs(loop.back().p.y - loop.front().p.y) <= 1e-9)
        loop.pop_back();
    return loop;
}

// Start angle, sweep (widened to a full turn when it vanishes) and direction
// of an arc edge.
struct HatchSweep {
    double start = 0;
    double sweep = 0;
    bool clockwise = false;
};

HatchSweep hatchSweep(std::span<const DXFPair> edge) {
    HatchSweep out;
    out.start = hatchValue(edge, 50, 0) * kDxfDegrees;
    const double end = hatchValue(edge, 51, 360) * kDxfDegrees;
    const DXFPair* ccw = hatchFirst(edge, 73);
    out.clockwise = ccw && ccw->asInt() == 0;
    out.sweep = std::fmod(end - out.start, 2 * std::numbers::pi);
    if (out.sweep < 0) out.sweep += 2 * std::numbers::pi;
    if (out.sweep < 1e-9) out.sweep = 2 * std::numbers::pi;
    return out;
}

void hatchArcEdge(std::span<const DXFPair> edge, std::vector<PolyVertex>& loop) {
    const auto centers = dxfRunPoints(edge, 10);
    const Vec2 c = centers.empty() ? Vec2{} : centers.front();
    const double r = hatchValue(edge, 40, 0);
    HatchSweep a = hatchSweep(edge);
    // A clockwise arc is stored with the angles of its mirror image.
    if (a.clockwise) {
        a.start = -a.start;
        a.sweep = -a.sweep;
    }
    auto at = [&](double angle) { return c + Vec2{std::cos(angle), std::sin(angle)} * r; };
    if (std::fabs(std::fabs(a.sweep) - 2 * std::numbers::pi) >= 1e-9) {
        loop.push_back({at(a.start), std::tan(a.sweep / 4)});
    } else {
        const double bulge = a.sweep > 0 ? 1 : -1;
        loop.push_back({at(a.start), bulge});
        loop.push_back({at(a.start + std::numbers::pi), bulge});
    }
}

void hatchEllipseEdge(std::span<const DXFPair> edge, std::vector<PolyVertex>& loop) {
    const auto centers = dxfRunPoints(edge, 10);
    const Vec2 c = centers.empty() ? Vec2{} : centers.front();
    const auto axes = dxfRunPoints(edge, 11);
    const Vec2 m = axes.empty() ? Vec2{1, 0} : axes.front();
    const double k = hatchValue(edge, 40, 1);
    const HatchSweep a = hatchSweep(edge);
    const int n = std::max(8, static_cast<int>(a.sweep / (2 * std::numbers::pi) * 64));
    const Vec2 minor{-m.y * k, m.x * k};
    for (int i = 0; i < n; ++i) {
        const double t = i * a.sweep / n;
        const double angle = a.clockwise ? -(a.start + t) : a.start + t;
        loop.push_back({c + m * std::cos(angle) + minor * std::sin(angle), 0});
    }
}

void hatchSplineEdge(HatchCursor& cursor, std::vector<PolyVertex>& loop) {
    const auto main = cursor.consume({94, 73, 74, 95, 96, 40, 10, 20, 42});
    // Fit data follow under a code-97 count only when what comes after it
    // looks like fit data; otherwise the count belongs to the source objects
    // after the path and stays for that step.
    std::span<const DXFPair> fit;
    if (cursor.at(97)) {
        HatchCursor peek = cursor;
        const std::int64_t count = peek.here()->asInt();
        peek.skip();
        const DXFPair* following = peek.here();
        if (following && (following->code == 11 || following->code == 12 || following->code == 97 ||
                          (count == 0 && (following->code == 12 || following->code == 13)))) {
            cursor = peek;
            fit = cursor.consume({11, 21, 12, 22, 13, 23});
        }
    }
    SplineGeom s;
    const DXFPair* degree = hatchFirst(main, 94);
    s.degree = degree ? dxfNarrow(degree->asInt(), 3) : 3;
    s.controlPoints = dxfRunPoints(main, 10);
    for (const DXFPair& p : main)
        if (p.code == 40) s.knots.push_back(dxfReal(p.value()).value_or(0.0));
    std::vector<double> weights;
    for (const DXFPair& p : main)
        if (p.code == 42) weights.push_back(dxfReal(p.value()).value_or(0.0));
    if (weights.size() == s.controlPoints.size()) s.weights = std::move(weights);
    s.fitPoints = dxfRunPoints(fit, 11);
    const auto samples = GeometryOps::splinePoints(s, 16);
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) loop.push_back({samples[i], 0});
}

std::vector<PolyVertex> hatchEdgePath(HatchCursor& cursor) {
    std::int64_t edges = 0;
    if (cursor.at(93)) {
        edges = hatchCount(*cursor.here());
        cursor.skip();
    }
    std::vector<PolyVertex> loop;
    for (std::int64_t e = 0; e < edges && cursor.at(72); ++e) {
        const std::int64_t type = cursor.here()->asInt();
        cursor.skip();
        switch (type) {
        case 1: {
            const auto starts = dxfRunPoints(cursor.consume({10, 20, 11, 21}), 10);
            loop.push_back({starts.empty() ? Vec2{} : starts.front(), 0});
            break;
        }
        case 2: hatchArcEdge(cursor.consume({10, 20, 40, 50, 51, 73}), loop); break;
        case 3: hatchEllipseEdge(cursor.consume({10, 20, 11, 21, 40, 50, 51, 73}), loop); break;
        case 4: hatchSplineEdge(cursor, loop); break;
        default: break;  // an unknown edge still counts
        }
    }
    return loop;
}

// The first value of a code from `from` to the end of the record.
const DXFPair* hatchFirstFrom(std::span<const DXFPair> pairs, std::size_t from, std::int64_t code) {
    for (std::size_t i = from; i < pairs.size(); ++i)
        if (pairs[i].code == code) return &pairs[i];
    return nullptr;
}

// (x, y) turned by -angle.
Vec2 hatchUnrotate(Vec2 v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c + v.y * s, v.y * c - v.x * s};
}

}  // namespace

std::optional<Geometry> Reader::hatch(const DXFRecord& record) {
    const auto pairs = record.pairs;
    std::size_t start = 0;
    while (start < pairs.size() && pairs[start].code != 91) ++start;
    if (start == pairs.size()) return std::nullopt;
    const std::int64_t paths = hatchCount(pairs[start]);
    HatchCursor cursor(pairs, start + 1);
    HatchGeom h;
    for (std::int64_t k = 0; k < paths; ++k) {
        std::size_t look = cursor.position();
        while (look < pairs.size() && pairs[look].code != 92 && pairs[look].code != 75 && pairs[look].code != 98) ++look;
        if (look >= pairs.size() || pairs[look].code != 92) break;
        const std::int64_t flags = pairs[look].asInt();
        cursor = HatchCursor(pairs, look + 1);
        std::vector<PolyVertex> loop = (flags & 2) ? hatchPolylinePath(cursor) : hatchEdgePath(cursor);
        if (cursor.at(97)) {
            const std::int64_t sources = cursor.here()->asInt();
            cursor.skip();
            for (std::int64_t s = 0; s < sources && cursor.at(330); ++s) cursor.skip();
        }
        if (loop.size() >= 2) h.loops.push_back(std::move(loop));
    }
    if (h.loops.empty()) return std::nullopt;
    const bool solid = record.integer(70) == 1 || record.integer(450) == 1;
    const DXFPair* name = record.first(2);
    h.pattern = name ? TextCase::upper(dxfTrim(name->value())) : std::string();
    if (solid || h.pattern.empty()) h.pattern = "SOLID";
    const std::size_t after = cursor.position();
    const DXFPair* angle = hatchFirstFrom(pairs, after, 52);
    h.angle = angle ? dxfReal(angle->value()).value_or(0.0) * kDxfDegrees : 0;
    const DXFPair* scale = hatchFirstFrom(pairs, after, 41);
    h.scale = scale ? dxfReal(scale->value()).value_or(0.0) : 1;
    if (h.scale == 0) h.scale = 1;
    if (dxfMirrored(record))
        for (auto& loop : h.loops)
            for (PolyVertex& v : loop) {
                v.p.x = -v.p.x;
                v.bulge = -v.bulge;
            }
    return h;
}

std::optional<std::string> Reader::hatchDefinition(const DXFRecord& record) {
    const auto pairs = record.pairs;
    std::size_t lines = 0;
    while (lines < pairs.size() && pairs[lines].code != 78) ++lines;
    if (lines == pairs.size() || lines + 1 == pairs.size()) return std::nullopt;
    std::optional<double> patternAngle, patternScale;
    for (std::size_t i = lines; i-- > 0;) {
        if (!patternAngle && pairs[i].code == 52) patternAngle = dxfReal(pairs[i].value()).value_or(0.0);
        if (!patternScale && pairs[i].code == 41) patternScale = dxfReal(pairs[i].value()).value_or(0.0);
    }
    const double theta = patternAngle.value_or(0.0) * kDxfDegrees;
    double scale = patternScale.value_or(1.0);
    if (std::fabs(scale) < 1e-12) scale = 1;
    std::string out;
    HatchCursor cursor(pairs, lines + 1);
    while (cursor.at(53)) {
        const double lineDegrees = dxfReal(cursor.here()->value()).value_or(0.0);
        cursor.skip();
        std::map<std::int64_t, double> values;
        for (const DXFPair& p : cursor.consume({43, 44, 45, 46})) values[p.code] = dxfReal(p.value()).value_or(0.0);
        if (cursor.at(79)) cursor.skip();
        std::string line;
        double degrees = std::fmod(lineDegrees - patternAngle.value_or(0.0), 360.0);
        if (degrees < 0) degrees += 360;
        const Vec2 origin = hatchUnrotate({values[43], values[44]}, theta) / scale;
        const Vec2 delta = hatchUnrotate({values[45], values[46]}, lineDegrees * kDxfDegrees) / scale;
        line = fmt(degrees, 6) + "," + fmt(origin.x, 6) + "," + fmt(origin.y, 6) + "," + fmt(delta.x, 6) + "," +
               fmt(delta.y, 6);
        for (const DXFPair& p : cursor.consume({49})) line += "," + fmt(dxfReal(p.value()).value_or(0.0) / scale, 6);
        if (!out.empty()) out += '\n';
        out += line;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

void Reader::collectHatchDefinitions() {
    std::map<std::string, std::string> found;  // pattern name -> first definition met
    auto take = [&](Entity& e) {
        auto it = e.props.find("_hatchdef");
        if (it == e.props.end()) return;
        if (const auto* h = e.geometry.as<HatchGeom>()) found.emplace(h->pattern, std::move(it->second));
        e.props.erase(it);
    };
    for (std::size_t i = 0; i < doc.entities.size(); ++i)
        if (doc.entities[i].props.contains("_hatchdef")) take(doc.entities.mut(i));
    if (std::any_of(doc.blocks->begin(), doc.blocks->end(), [](const auto& b) {
            return std::any_of(b.second.entities.begin(), b.second.entities.end(),
                               [](const Entity& e) { return e.props.contains("_hatchdef"); });
        }))
        for (auto& [name, block] : doc.blocks.mut())
            for (Entity& e : block.entities) take(e);
    for (auto& [layout, list] : paper)
        for (Entity& e : list) take(e);
    for (const auto& [name, definition] : found) {
        const std::string key = "HPPAT:" + TextCase::upper(name);
        if (name == "SOLID" || HatchPatterns::families().contains(name) || doc.variable(key)) continue;
        if (HatchPatterns::acceptsDefinition(definition)) doc.setVariable(key, definition);
    }
}

}  // namespace zorva::DXFReader
