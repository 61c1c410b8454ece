// Every drafting geometry as point runs: curves by the samplers of
// GeometryOps.cpp, texts, images, tables and solids by their outlines, and
// block inserts by the runs of their block's entities placed by the insert.

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string_view>

namespace zorva::GeometryOps {

namespace {

// Nested inserts below this depth contribute only their position; it bounds
// recursion through blocks that insert themselves.
constexpr int kMaxInsertDepth = 7;

// Points one top-level call may produce before further inserts stop
// expanding. Eight levels of blocks that each insert themselves many times
// would otherwise ask for billions of points.
constexpr std::size_t kPointBudget = 10'000'000;

// User-perceived characters (grapheme clusters) of one line of UTF-8. In
// ASCII every byte is one, as the line holds no "\r\n" pair (lines are split
// at "\n").
std::size_t graphemeCount(std::string_view line) {
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return line.size();
    thread_local std::unique_ptr<icu::BreakIterator> breaks = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    const auto size = int32_t(std::min<std::size_t>(line.size(), INT32_MAX));
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(line.data(), size));
    if (!breaks) return std::size_t(text.countChar32());
    breaks->setText(text);
    std::size_t count = 0;
    for (breaks->first(); breaks->next() != icu::BreakIterator::DONE;) ++count;
    return count;
}

PointRun closedCircle(Vec2 center, double radius) {
    const int n = segments(radius, kTwoPi);
    PointRun run;
    run.reserve(std::size_t(n) + 1);
    for (int k = 0; k <= n; ++k) run.push_back(center + Vec2::polar(radius, kTwoPi * k / n));
    // cos and sin of 2π are not exactly those of 0; a closed run must close.
    run.back() = run.front();
    return run;
}

class Tessellator {
public:
    explicit Tessellator(const ZorvaDocument* doc) : doc_(doc) {}

    // `place` maps the geometry's own frame to the drawing: null at the top,
    // the product of the enclosing inserts' placements inside blocks, so every
    // point is mapped once however deep it sits.
    void add(const Geometry& geometry, int depth, const Transform2D* place, std::vector<PointRun>& out) {
        if (const auto* insert = geometry.as<InsertGeom>()) return addInsert(*insert, depth, place, out);
        const std::size_t before = out.size();
        addShape(geometry, out);
        for (std::size_t i = before; i < out.size(); ++i) {
            if (place)
                for (auto& p : out[i]) p = place->apply(p);
            budget_ -= std::min(budget_, out[i].size());
        }
    }

private:
    void addInsert(const InsertGeom& insert, int depth, const Transform2D* place, std::vector<PointRun>& out) {
        if (doc_ && depth <= kMaxInsertDepth && budget_ > 0) {
            const auto& blocks = *doc_->blocks;
            if (auto it = blocks.find(insert.block); it != blocks.end()) {
                Transform2D inner = insert.transform() * Transform2D::translation(-it->second.basePoint);
                if (place) inner = *place * inner;
                for (const Entity& entity : it->second.entities) add(entity.geometry, depth + 1, &inner, out);
                return;
            }
        }
        out.push_back({place ? place->apply(insert.position) : insert.position});
        budget_ -= std::min<std::size_t>(budget_, 1);
    }

    void addShape(const Geometry& geometry, std::vector<PointRun>& out) {
        switch (geometry.kind()) {
        case Geometry::Kind::point: out.push_back({*geometry.as<Vec2>()}); return;
        case Geometry::Kind::line: {
            const auto& line = *geometry.as<LineGeom>();
            out.push_back({line.a, line.b});
            return;
        }
        case Geometry::Kind::circle: {
            const auto& circle = *geometry.as<CircleGeom>();
            out.push_back(closedCircle(circle.center, circle.radius));
            return;
        }
        case Geometry::Kind::arc: {
            const auto& arc = *geometry.as<ArcGeom>();
            out.push_back(arcPoints(arc.center, arc.radius, arc.start, arc.sweep()));
            return;
        }
        case Geometry::Kind::ellipse: out.push_back(ellipsePoints(*geometry.as<EllipseGeom>())); return;
        case Geometry::Kind::polyline: out.push_back(polylinePoints(*geometry.as<PolylineGeom>())); return;
        case Geometry::Kind::spline: out.push_back(splinePoints(*geometry.as<SplineGeom>(), 16)); return;
        case Geometry::Kind::text: {
            const auto& text = *geometry.as<TextGeom>();
            auto box = doc_ ? GeometryServices::textBoxCorners(text, *doc_) : textBoxCorners(text, 1);
            if (!box.empty()) box.push_back(box.front());
            out.push_back(std::move(box));
            return;
        }
        case Geometry::Kind::dimension:
            out.push_back(GeometryServices::definitionPoints(*geometry.as<DimensionGeom>()));
            return;
        case Geometry::Kind::hatch:
            for (const auto& loop : geometry.as<HatchGeom>()->loops) out.push_back(polylinePoints(loop, true));
            return;
        case Geometry::Kind::insert: return;  // handled by add()
        case Geometry::Kind::leader: out.push_back(geometry.as<LeaderGeom>()->points); return;
        case Geometry::Kind::image: {
            const auto& image = *geometry.as<ImageGeom>();
            const Transform2D place = Transform2D::translation(image.origin) * Transform2D::rotation(image.rotation, Vec2::zero);
            out.push_back({place.apply({0, 0}), place.apply({image.size.x, 0}), place.apply(image.size),
                           place.apply({0, image.size.y}), place.apply({0, 0})});
            return;
        }
        case Geometry::Kind::table: {
            const auto& table = *geometry.as<TableGeom>();
            double w = 0;
            for (double c : table.columnWidths) w += c;
            const double h = table.rowHeight * double(table.cells.size());
            const Vec2 o = table.origin;
            out.push_back({o, o + Vec2(w, 0), o + Vec2(w, -h), o + Vec2(0, -h), o});
            return;
        }
        case Geometry::Kind::solid: out.push_back(solidFootprint(*geometry.as<SolidGeom>())); return;
        }
    }

    const ZorvaDocument* doc_;
    std::size_t budget_ = kPointBudget;
};

}  // namespace

std::vector<Vec2> textBoxCorners(const TextGeom& text, double widthFactor) {
    std::size_t lines = 1, widest = 0;
    std::string_view rest = text.content;
    for (;;) {
        const auto cut = rest.find('\n');
        widest = std::max(widest, graphemeCount(rest.substr(0, cut)));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
        ++lines;
    }
    const double h = text.height;
    const double w = text.width > 0 ? text.width : double(widest) * h * 0.62 * (widthFactor > 0 ? widthFactor : 1);
    const double boxHeight = ((double(lines) - 1) * 1.5 + 1) * h;
    double dx = 0, dy = 0;
    switch (text.halign) {
    case HAlign::left: dx = 0; break;
    case HAlign::center: dx = -0.5 * w; break;
    case HAlign::right: dx = -w; break;
    }
    switch (text.valign) {
    case VAlign::baseline: dy = -(boxHeight - h); break;
    case VAlign::bottom: dy = -0.2 * h - (boxHeight - h); break;
    case VAlign::middle: dy = 0.5 * h - boxHeight; break;
    case VAlign::top: dy = -boxHeight; break;
    }
    std::vector<Vec2> corners{{dx, dy}, {dx + w, dy}, {dx + w, dy + boxHeight}, {dx, dy + boxHeight}};
    for (auto& c : corners) c = c.rotated(text.rotation) + text.position;
    return corners;
}

std::vector<Vec2> solidFootprint(const SolidGeom& solid) {
    const Vec2 o = solid.origin.xy();
    const Transform2D place = Transform2D::translation(o) * Transform2D::rotation(solid.rotation, Vec2::zero);
    switch (solid.kind) {
    case SolidGeom::Kind::box: {
        const Vec2 s = solid.size.xy();
        return {place.apply({0, 0}), place.apply({s.x, 0}), place.apply(s), place.apply({0, s.y}), place.apply({0, 0})};
    }
    case SolidGeom::Kind::cylinder:
    case SolidGeom::Kind::sphere:
    case SolidGeom::Kind::cone: return closedCircle(o, solid.size.x);
    case SolidGeom::Kind::extrusion:
    case SolidGeom::Kind::revolve: {
        std::vector<Vec2> out;
        out.reserve(solid.profile.size() + 1);
        for (auto q : solid.profile) out.push_back(place.apply(q));
        if (!out.empty()) out.push_back(out.front());
        return out;
    }
    case SolidGeom::Kind::mesh: {
        BBox2 box;
        for (const auto& v : solid.meshVertices) box.add(v.xy());
        // An empty mesh has no outline: the corners of the empty box would be
        // infinite and blow up every box they are added to.
        if (box.isEmpty()) return {};
        return corners(box);
    }
    }
    return {};
}

std::vector<PointRun> tessellate(const Geometry& geometry, const ZorvaDocument* doc, int depth) {
    std::vector<PointRun> out;
    Tessellator(doc).add(geometry, depth, nullptr, out);
    return out;
}

std::vector<Vec2> corners(const BBox2& box) {
    return {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
}

}  // namespace zorva::GeometryOps
