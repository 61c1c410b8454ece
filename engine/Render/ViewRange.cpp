// View range and plan regions. The extent of an element is the z range of
// its meshes; meshing is what a plan pays for it, so extents are memoised per
// element context (one per document content) under a lock, as draw lists
// may be built on several threads.

#include "engine/Render/ViewRange.h"

#include "engine/BIM/BIMContext.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanRepresentation.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zorva {

namespace ViewRange {

namespace {

constexpr double kRangeEpsilon = 0.000001;
const char* const kRangeKeys[] = {"VRTOP", "VRCUT", "VRBOTTOM", "VRDEPTH"};

using ZExtent = std::optional<std::pair<double, double>>;

struct ExtentMemo {
    std::mutex lock;
    std::weak_ptr<const BIMContext> context;
    std::unordered_map<std::int64_t, ZExtent> extents;
};

ExtentMemo& extentMemo() {
    static ExtentMemo memo;
    return memo;
}

ZExtent meshExtent(const BIMElement& element, const BIMContext& ctx) {
    double lo = kInfinity, hi = -kInfinity;
    for (const auto& group : MeshBuilder::groups(element, ctx))
        for (const Vec3& p : group.mesh.positions) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
    if (lo > hi) return std::nullopt;
    return std::pair{lo, hi};
}

// Whether the element is the document's own row, so its extent may be kept.
bool ownElement(const BIMElement& element, const ZorvaDocument& doc) {
    const auto index = doc.elementIndex(element.id);
    return index && &doc.elements[*index] == &element;
}

RGBA fadedBeyond(RGBA c) {
    auto channel = [](double v) { return v + (0.5 - v) * 0.6; };
    return RGBA(channel(c.r), channel(c.g), channel(c.b), c.a + (1 - c.a) * 0.6);
}

}  // namespace

std::optional<Range> range(const ZorvaDocument& doc) {
    const auto top = TextValues::number(doc.variable("VRTOP"));
    const auto depth = TextValues::number(doc.variable("VRDEPTH"));
    if (!top && !depth) return std::nullopt;
    const double k = 1 / mm(doc.units);
    Range r;
    r.top = top.value_or(2300 * k);
    r.cut = TextValues::number(doc.variable("VRCUT")).value_or(1200 * k);
    r.bottom = TextValues::number(doc.variable("VRBOTTOM")).value_or(0);
    r.depth = depth ? std::min(r.bottom, *depth) : r.bottom;
    return r;
}

void store(const std::optional<Range>& r, ZorvaDocument& doc) {
    auto& vars = doc.variables.mut();
    for (const char* key : kRangeKeys) vars.erase(key);
    if (!r) return;
    const double values[] = {r->top, r->cut, r->bottom, r->depth};
    for (int i = 0; i < 4; ++i) vars[kRangeKeys[i]] = fmt(values[i], 6);
}

std::optional<std::pair<double, double>> extent(const BIMElement& element, const ZorvaDocument& doc) {
    if (element.geometry.kind() == BIMGeometry::Case::gridLine) return std::nullopt;
    const auto ctx = PlanRepresentation::context(doc);
    if (!ownElement(element, doc)) return meshExtent(element, *ctx);
    auto& memo = extentMemo();
    {
        std::lock_guard guard(memo.lock);
        if (memo.context.lock() != ctx) {
            memo.context = ctx;
            memo.extents.clear();
        }
        if (auto it = memo.extents.find(element.id); it != memo.extents.end()) return it->second;
    }
    // Meshed outside the lock, so threads mesh different elements at once.
    auto found = meshExtent(element, *ctx);
    std::lock_guard guard(memo.lock);
    if (memo.context.lock() == ctx) memo.extents.emplace(element.id, found);
    return found;
}

Visibility visibility(const BIMElement& element, std::int64_t level, const Range& r, const ZorvaDocument& doc) {
    const auto viewLevel = doc.level(level);
    const double e = viewLevel ? viewLevel->elevation : 0;
    const bool own = element.level == level;
    const auto z = extent(element, doc);
    if (!z) return own ? Visibility::normal : Visibility::hidden;
    const auto [lo, hi] = *z;
    if (lo > r.top + e + kRangeEpsilon) return Visibility::hidden;
    if (hi < r.depth + e - kRangeEpsilon) return Visibility::hidden;
    if (own) return hi < r.bottom + e - kRangeEpsilon ? Visibility::beyond : Visibility::normal;
    return hi <= r.bottom + e + kRangeEpsilon ? Visibility::beyond : Visibility::hidden;
}

std::vector<DrawItem> beyond(std::vector<DrawItem> items) {
    std::vector<DrawItem> out;
    out.reserve(items.size());
    for (auto& item : items) {
        if (item.asFill()) continue;
        if (auto* s = item.asStroke()) {
            s->style.color = fadedBeyond(s->style.color);
            s->style.lineweight = std::min(0.13, s->style.lineweight);
        } else if (auto* t = item.asText()) {
            t->color = fadedBeyond(t->color);
        }
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace ViewRange

namespace PlanRegions {

std::int64_t add(const std::vector<Vec2>& boundary, const ViewRange::Range& r, std::int64_t level, ZorvaDocument& doc) {
    if (!doc.layer(layer)) {
        Layer row;
        row.name = std::string(layer);
        row.color = RGBA(0.6, 0.6, 0.9, 1.0);
        row.linetype = "Dashed";
        row.lineweight = 0.13;
        row.visible = true;
        row.plot = false;
        row.description = "Plan regions";
        doc.layers.mut().push_back(row);
    }
    const auto id = doc.add(Geometry(PolylineGeom::fromPoints(boundary, true)), std::string(layer), ColorRef::byLayer());
    const auto index = doc.entityIndex(id);
    auto& props = doc.entities.mut(*index).props;
    props["planRegion"] = fmt(r.top, 6) + "," + fmt(r.cut, 6) + "," + fmt(r.bottom, 6) + "," + fmt(r.depth, 6);
    props["level"] = std::to_string(level);
    return id;
}

std::vector<Region> regions(const ZorvaDocument& doc, std::int64_t level) {
    std::vector<Region> out;
    for (const Entity& e : doc.entities) {
        const auto spec = e.props.find("planRegion");
        if (spec == e.props.end()) continue;
        if (auto own = e.props.find("level"); own != e.props.end() && !own->second.empty()) {
            const auto id = TextValues::integer(own->second);
            if (id && *id != level) continue;
        }
        const auto* poly = std::get_if<PolylineGeom>(&e.geometry.value);
        if (!poly || poly->vertices.size() < 3) continue;
        std::vector<double> numbers;
        std::string_view text = spec->second;
        for (;;) {
            const auto comma = text.find(',');
            const auto part = text.substr(0, comma);
            if (!part.empty())
                if (auto v = TextValues::number(part)) numbers.push_back(*v);
            if (comma == std::string_view::npos) break;
            text.remove_prefix(comma + 1);
        }
        if (numbers.size() != 4) continue;
        Region region;
        region.boundary.reserve(poly->vertices.size());
        for (const auto& v : poly->vertices) region.boundary.push_back(v.p);
        region.range = {numbers[0], numbers[1], numbers[2], numbers[3]};
        out.push_back(std::move(region));
    }
    return out;
}

std::optional<ViewRange::Range> range(const BBox2& box, const std::vector<Region>& regions) {
    if (regions.empty() || box.isEmpty()) return std::nullopt;
    const Vec2 c = (box.min + box.max) / 2;
    for (const auto& region : regions) {
        const auto& ring = region.boundary;
        bool inside = false;
        for (std::size_t j = 0, i = ring.size() - 1; j < ring.size(); i = j++) {
            const Vec2 a = ring[j], b = ring[i];
            if ((a.y > c.y) == (b.y > c.y)) continue;
            const double x = a.x + (c.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (x > c.x) inside = !inside;
        }
        if (inside) return region.range;
    }
    return std::nullopt;
}

std::optional<ViewRange::Range> range(const BIMElement& element, const std::vector<Region>& regions,
                                      const ZorvaDocument& doc) {
    if (regions.empty()) return std::nullopt;
    return range(PlanRepresentation::bounds(element, doc), regions);
}

}  // namespace PlanRegions
}  // namespace zorva
