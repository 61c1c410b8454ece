#include "engine/BIM/BIMConstraints.h"

#include "engine/BIM/StairShapes.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zorva::BIMConstraints {

namespace {

// The first level with the id, without copying it.
const Level* constraintLevel(const ZorvaDocument& doc, std::int64_t id) {
    for (const Level& l : doc.levels)
        if (l.id == id) return &l;
    return nullptr;
}

double levelElevationOf(const ZorvaDocument& doc, std::int64_t id) {
    const Level* l = constraintLevel(doc, id);
    return l ? l->elevation : 0;
}

bool isVerticalElement(BIMGeometry::Case kind) {
    using K = BIMGeometry::Case;
    return kind == K::wall || kind == K::column || kind == K::stair || kind == K::curtainWall;
}

// Whether a level other than the element's own is one of its extra levels;
// `range` is its zRange and `cut` the plan cut height.
bool passesLevel(const BIMElement& e, const Level& level, std::pair<double, double> range, double cut) {
    if (level.id == e.level) return false;
    if (const auto* stair = std::get_if<StairGeom>(&e.geometry.value)) {
        if (stair->topLevel) return level.id == *stair->topLevel;
        return std::fabs(level.elevation - range.second) < std::max(1.0, 0.01 * stair->totalRise);
    }
    const double plane = level.elevation + cut;
    return range.first + 1e-6 < plane && plane < range.second - 1e-6;
}

// k - n without overflow: the flight lengths come from stored counts.
std::int64_t stairCountDifference(std::int64_t k, std::int64_t n) {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(k, n, &out))
        return n < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

std::optional<std::int64_t> attachedId(std::string_view text) {
    while (!text.empty() && (text.front() == '#' || text.front() == ' ')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '#' || text.back() == ' ')) text.remove_suffix(1);
    std::size_t start = !text.empty() && (text.front() == '+' || text.front() == '-') ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    std::int64_t v = 0;
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), v);
    if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

double wallNominalBase(const BIMElement& e, const ZorvaDocument& doc) {
    const double elevation = levelElevationOf(doc, e.level);
    if (const auto* w = std::get_if<WallGeom>(&e.geometry.value)) return elevation + w->baseOffset;
    return elevation;
}

std::optional<BIMElement> attached(const BIMElement& e, std::string_view key, const ZorvaDocument& doc) {
    auto it = e.props.find(std::string(key));
    if (it == e.props.end()) return std::nullopt;
    const auto id = attachedId(it->second);
    if (!id || *id == e.id) return std::nullopt;
    return doc.element(*id);
}

std::optional<double> slabTop(const BIMElement& e, Vec2 p, const ZorvaDocument& doc) {
    const auto* s = std::get_if<SlabGeom>(&e.geometry.value);
    if (!s) return std::nullopt;
    const double base = levelElevationOf(doc, e.level) + s->topOffset;
    if (std::fabs(s->slope) <= 1e-9) return base;
    const Vec2 origin = s->slopeOrigin ? *s->slopeOrigin : (s->boundary.empty() ? Vec2{} : s->boundary.front());
    const double run = (p - origin).dot({std::cos(s->slopeDirection), std::sin(s->slopeDirection)});
    return base + run * std::tan(rad(s->slope));
}

std::optional<double> slabBottom(const BIMElement& e, Vec2 p, const ZorvaDocument& doc) {
    const auto top = slabTop(e, p, doc);
    if (!top) return std::nullopt;
    const auto& s = std::get<SlabGeom>(e.geometry.value);
    const double f = std::fabs(s.slope) <= 1e-9 ? 1 : 1 / std::max(0.05, std::cos(rad(s.slope)));
    return *top - s.thickness * f;
}

std::pair<double, double> wallRange(const BIMElement& e, const ZorvaDocument& doc) {
    const auto* w = std::get_if<WallGeom>(&e.geometry.value);
    if (!w) return {0, 0};
    double z0 = levelElevationOf(doc, e.level) + w->baseOffset;
    double z1 = z0 + w->height;
    if (w->topLevel)
        if (const auto top = doc.level(*w->topLevel)) {
            const double c = top->elevation + w->topOffset;
            if (z0 + 1e-6 < c) z1 = c;
        }
    if (const auto base = attached(e, "attachBaseTo", doc))
        if (auto a = slabTop(*base, w->start, doc), b = slabTop(*base, w->end, doc); a && b) {
            const double m = std::min(*a, *b);
            if (m < z1 - 1e-6) z0 = m;
        }
    if (const auto top = attached(e, "attachTopTo", doc))
        if (auto a = slabBottom(*top, w->start, doc), b = slabBottom(*top, w->end, doc); a && b) {
            const double m = std::min(*a, *b);
            if (z0 + 1e-6 < m) z1 = m;
        }
    if (z1 <= z0) z1 = z0;
    return {z0, z1};
}

double wallHeight(const BIMElement& e, const ZorvaDocument& doc) {
    const auto [z0, z1] = wallRange(e, doc);
    return z1 - z0;
}

std::optional<std::pair<double, double>> zRange(const BIMElement& e, const ZorvaDocument& doc) {
    const double elevation = levelElevationOf(doc, e.level);
    if (std::holds_alternative<WallGeom>(e.geometry.value)) return wallRange(e, doc);
    if (const auto* c = std::get_if<ColumnGeom>(&e.geometry.value))
        return std::pair{elevation + c->baseOffset, elevation + c->baseOffset + c->height};
    if (const auto* c = std::get_if<CurtainWallGeom>(&e.geometry.value))
        return std::pair{elevation + c->baseOffset, elevation + c->baseOffset + c->height};
    if (const auto* s = std::get_if<StairGeom>(&e.geometry.value)) return std::pair{elevation, elevation + s->totalRise};
    return std::nullopt;
}

double cutHeight(const ZorvaDocument& doc) {
    if (const auto v = TextValues::decimal(doc.variable("CUTPLANE"))) return *v;
    return 1200 / mm(doc.units);
}

std::vector<std::int64_t> extraLevels(const BIMElement& e, const ZorvaDocument& doc) {
    std::vector<std::int64_t> out;
    const auto range = zRange(e, doc);
    if (!range) return out;
    const double cut = cutHeight(doc);
    for (const Level& level : doc.levels)
        if (passesLevel(e, level, *range, cut)) out.push_back(level.id);
    return out;
}

bool shown(const BIMElement& e, std::int64_t level, const ZorvaDocument& doc, const HostLookup& hosts) {
    if (e.level == level) return true;
    const auto kind = e.geometry.kind();
    // Membership in extraLevels without building the list: any level
    // carrying the id that the element passes.
    const auto onExtraLevel = [&doc, level](const BIMElement& element) {
        const auto range = zRange(element, doc);
        if (!range) return false;
        const double cut = cutHeight(doc);
        for (const Level& l : doc.levels)
            if (l.id == level && passesLevel(element, l, *range, cut)) return true;
        return false;
    };
    if (isVerticalElement(kind)) return onExtraLevel(e);
    if (kind == BIMGeometry::Case::gridLine) return true;
    const auto* opening = std::get_if<OpeningGeom>(&e.geometry.value);
    if (!opening) return false;
    std::optional<BIMElement> found;
    const BIMElement* host = nullptr;
    if (hosts) {
        host = hosts(opening->hostWall);
    } else if ((found = doc.element(opening->hostWall))) {
        host = &*found;
    }
    if (!host || host->geometry.kind() != BIMGeometry::Case::wall || host->level == level) return false;
    if (!onExtraLevel(*host)) return false;
    const double cutZ = levelElevationOf(doc, level) + cutHeight(doc);
    const double base = opening->sill + wallNominalBase(*host, doc);
    return base < cutZ && cutZ < base + opening->height;
}

int sync(ZorvaDocument& doc) {
    int count = 0;
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const BIMElement& e = doc.elements[i];
        if (const auto* stair = std::get_if<StairGeom>(&e.geometry.value)) {
            if (!stair->topLevel) continue;
            const Level* top = constraintLevel(doc, *stair->topLevel);
            if (!top) continue;
            const double rise = top->elevation - levelElevationOf(doc, e.level);
            if (rise > 1e-6 && std::fabs(rise - stair->totalRise) > 1e-9) {
                std::get<StairGeom>(doc.elements.mut(i).geometry.value).totalRise = rise;
                ++count;
            }
        } else if (const auto* wall = std::get_if<WallGeom>(&e.geometry.value)) {
            if (!wall->topLevel) continue;
            const Level* top = constraintLevel(doc, *wall->topLevel);
            if (!top) continue;
            const double height = top->elevation + wall->topOffset - wallNominalBase(e, doc);
            if (height > 1e-6 && std::fabs(height - wall->height) > 1e-9) {
                std::get<WallGeom>(doc.elements.mut(i).geometry.value).height = height;
                ++count;
            }
        }
    }
    return count;
}

std::vector<std::string> stairIssues(const StairGeom& stair, Units units) {
    std::vector<std::string> out;
    const double mmPerUnit = mm(units);
    const double unitsPerMm = 1 / mmPerUnit;
    const auto inMm = [mmPerUnit](double v, int decimals) { return fmt(v * mmPerUnit, decimals); };
    const std::int64_t n = stair.riserCount >= 2 ? stair.riserCount : 1;
    const double riser = stair.totalRise / double(n);
    const double going = stair.treadDepth;
    const bool spiral = stair.kind == StairKind::spiral;
    const bool turning = stair.kind == StairKind::lShape || stair.kind == StairKind::uShape;
    const bool winder = turning && stair.winders && *stair.winders > 0;

    if (riser > 190 * unitsPerMm) out.push_back("Riser " + inMm(riser, 1) + " mm is higher than 190 mm.");
    if (riser < 100 * unitsPerMm) out.push_back("Riser " + inMm(riser, 1) + " mm is lower than 100 mm.");
    if (!spiral && going < 250 * unitsPerMm) out.push_back("Going " + inMm(going, 0) + " mm is shorter than 250 mm.");
    const double stepRule = (2 * riser + going) * mmPerUnit;
    if (stepRule < 600 || stepRule > 660)
        out.push_back("2R + G = " + fmt(stepRule, 0) + " mm is outside 600\u2013660 mm.");
    if (stair.width < 800 * unitsPerMm) out.push_back("Width " + inMm(stair.width, 0) + " mm is narrower than 800 mm.");
    if (!spiral) {
        const std::int64_t count = stair.riserCount;
        std::int64_t flight = count;
        if (stair.kind == StairKind::straight) {
            if (stair.landingAt) flight = std::max(*stair.landingAt, stairCountDifference(count, *stair.landingAt));
        } else if (!winder) {
            const std::int64_t k = stair.landingAt ? *stair.landingAt : count / 2;
            flight = std::max(k, stairCountDifference(count, k));
        }
        if (flight > 18) {
            const std::string f = std::to_string(flight);
            out.push_back(winder ? "A winder flight of " + f + " risers exceeds 18; use a landing."
                                 : "A flight of " + f + " risers exceeds 18; add a landing.");
        }
    }
    if (!winder && stair.landingDepth && *stair.landingDepth < stair.width - 1e-9)
        out.push_back("Landing depth " + inMm(*stair.landingDepth, 0) + " mm is less than the stair width.");
    if (const auto walk = StairShapes::winderWalkGoing(stair); winder && walk) {
        const double w = *walk;
        if (w < going - 1e-6)
            out.push_back("Winder going " + inMm(w, 0) + " mm on the walk line is less than the flight going " +
                          inMm(going, 0) + " mm (use fewer winders or a wider stair).");
        if (w < 220 * unitsPerMm)
            out.push_back("Winder going " + inMm(w, 0) + " mm on the walk line is shorter than 220 mm.");
        const double walkRule = (2 * riser + w) * mmPerUnit;
        if (walkRule < 550 || walkRule > 700)
            out.push_back("Winders: 2R + G = " + fmt(walkRule, 0) + " mm on the walk line is outside 550\u2013700 mm.");
    }
    if (spiral) {
        const double inner = stair.spiralInnerRadius();
        const double walkRadius = inner + 0.5 * stair.width;
        const double angle = going / std::max(1e-9, walkRadius);
        const double atColumn = inner * angle;
        if (atColumn < 50 * unitsPerMm)
            out.push_back("Spiral: going at the column " + inMm(atColumn, 0) +
                          " mm is below 50 mm (increase the inner radius).");
        if (going < 190 * unitsPerMm)
            out.push_back("Spiral: going on the walk line " + inMm(going, 0) + " mm is shorter than 190 mm.");
        const double headroom = (2 * kPi / std::max(1e-9, angle)) * riser - (riser + 50 * unitsPerMm);
        if (headroom < 2000 * unitsPerMm)
            out.push_back("Spiral: headroom under the turn above " + inMm(headroom, 0) +
                          " mm is below 2000 mm (use more risers per turn).");
    }
    return out;
}

}  // namespace zorva::BIMConstraints
