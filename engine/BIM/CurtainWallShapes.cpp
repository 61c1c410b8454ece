#include "engine/BIM/CurtainWallShapes.h"

#include "engine/BIM/Mesh.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace {

double curtainMullionDepth(const CurtainWallGeom& g) {
    return g.mullionDepth ? *g.mullionDepth : 1.5 * std::max(0.001, g.mullionSize);
}

const std::optional<std::string>& curtainBorderProfile(const CurtainWallGeom& g) {
    return g.borderProfile ? g.borderProfile : g.mullionProfile;
}

}  // namespace

namespace CurtainMullion {

const std::vector<std::string> types{"rect", "round", "fin", "capped", "tee"};
const std::vector<std::string> panelTypes{"glass", "solid", "spandrel", "louvre", "empty", "door", "doubledoor"};

std::string normalized(const std::optional<std::string>& name) {
    const std::string n = TextCase::lower(name.value_or("rect"));
    if (n == "circular" || n == "round" || n == "tube") return "round";
    if (n == "fin") return "fin";
    if (n == "cap" || n == "capped" || n == "pressurecap") return "capped";
    if (n == "tee" || n == "t") return "tee";
    return "rect";
}

std::vector<Vec2> section(const std::optional<std::string>& name, double width, double depth) {
    const double w = std::max(0.001, width), d = std::max(0.001, depth);
    const double hw = w / 2, hd = d / 2;
    const std::string profile = normalized(name);
    if (profile == "round") {
        const double r = std::min(w, d) / 2;
        std::vector<Vec2> out;
        for (int i = 0; i < 20; ++i) out.push_back(Vec2::polar(r, kTwoPi * i / 20));
        return out;
    }
    if (profile == "fin") {
        const double fw = 0.2 * w;
        return {{-hw, -hd}, {-fw, -hd}, {-fw, -2 * d}, {fw, -2 * d}, {fw, -hd}, {hw, -hd}, {hw, hd}, {-hw, hd}};
    }
    if (profile == "capped") {
        const double cw = 0.75 * w, ct = std::max(0.001, 0.25 * w);
        return {{-cw, -hd - ct}, {cw, -hd - ct}, {cw, -hd}, {hw, -hd}, {hw, hd}, {-hw, hd}, {-hw, -hd}, {-cw, -hd}};
    }
    if (profile == "tee") {
        const double tw = 0.7 * w, sw = 0.2 * w, tt = std::max(0.001, 0.2 * d);
        return {{-tw, -hd}, {tw, -hd}, {tw, tt - hd}, {sw, tt - hd}, {sw, hd}, {-sw, hd}, {-sw, tt - hd}, {-tw, tt - hd}};
    }
    return {{-hw, -hd}, {hw, -hd}, {hw, hd}, {-hw, hd}};
}

std::vector<Vec2> planSection(const CurtainWallGeom& g, double x, bool border) {
    const double len = g.start.distance(g.end);
    if (!(len > 1e-9)) return {};
    const Vec2 dir = (g.end - g.start) / len, n = dir.perp();
    const auto& profile = border && g.borderProfile ? g.borderProfile : g.mullionProfile;
    std::vector<Vec2> sec = section(profile, g.mullionSize, curtainMullionDepth(g));
    double shift = 0;
    if (border && x <= 1e-9) {
        double lo = kInfinity;
        for (Vec2 p : sec) lo = std::min(lo, p.x);
        shift = -lo;
    } else if (border && x >= len - 1e-9) {
        double hi = -kInfinity;
        for (Vec2 p : sec) hi = std::max(hi, p.x);
        shift = -hi;
    }
    for (Vec2& p : sec) p = g.start + dir * (x + p.x + shift) + n * p.y;
    return sec;
}

std::vector<double> louvreBlades(double z0, double z1, double pitch) {
    std::vector<double> out;
    if (!(pitch > 1e-9) || !(z1 - z0 > 0.5 * pitch)) return out;
    const double top = z1 - 0.25 * pitch;
    double z = z0 + 0.5 * pitch;
    if (!(top > z)) return out;
    // Past the loop cap the caller skips the panel's element; one value more
    // than the cap is enough to tell.
    for (std::size_t k = 0; k <= MeshLimits::loopCap; ++k) {
        const double v = z + double(k) * pitch;
        if (k > 0 && !(v < top)) break;
        out.push_back(v);
    }
    return out;
}

}  // namespace CurtainMullion

namespace CurtainCorners {

std::vector<Vec2> centredSection(const CurtainWallGeom& g, bool atStart) {
    const double len = g.start.distance(g.end);
    if (!(len > 1e-9)) return {};
    const Vec2 dir = (g.end - g.start) / len, n = dir.perp();
    std::vector<Vec2> sec = CurtainMullion::section(curtainBorderProfile(g), g.mullionSize, curtainMullionDepth(g));
    const double x = atStart ? 0 : len;
    for (Vec2& p : sec) p = g.start + dir * (x + p.x) + n * p.y;
    return sec;
}

std::unordered_map<std::int64_t, Ends> compute(const ZorvaDocument& doc) {
    struct Candidate {
        const BIMElement* element;
        const CurtainWallGeom* g;
    };
    std::vector<Candidate> candidates;
    for (const BIMElement& e : doc.elements) {
        const auto* g = std::get_if<CurtainWallGeom>(&e.geometry.value);
        if (!g || !(g->start.distance(g->end) > 1e-9) || e.props.count("hostWall")) continue;
        candidates.push_back({&e, g});
    }
    std::unordered_map<std::int64_t, Ends> out;
    if (candidates.size() < 2) return out;
    const double tol = 1.0 / mm(doc.units);
    auto endOf = [&](std::int64_t id, bool atStart) -> End& { return atStart ? out[id].start : out[id].end; };
    auto joined = [&](std::int64_t id, bool atStart) {
        auto it = out.find(id);
        return it != out.end() && (atStart ? it->second.start.joined : it->second.end.joined);
    };
    for (std::size_t i = 0; i < candidates.size(); ++i)
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            const auto& a = candidates[i];
            const auto& b = candidates[j];
            if (a.element->level != b.element->level) continue;
            const Vec2 da = (a.g->end - a.g->start).normalized(), db = (b.g->end - b.g->start).normalized();
            for (bool aStart : {true, false})
                for (bool bStart : {true, false}) {
                    const Vec2 pa = aStart ? a.g->start : a.g->end, pb = bStart ? b.g->start : b.g->end;
                    if (!(pa.distance(pb) <= tol)) continue;
                    if (joined(a.element->id, aStart) || joined(b.element->id, bStart)) continue;
                    if (!(std::fabs(da.cross(db)) > 0.17364817766693033)) continue;
                    std::vector<Vec2> both = centredSection(*a.g, aStart);
                    const auto other = centredSection(*b.g, bStart);
                    both.insert(both.end(), other.begin(), other.end());
                    auto hull = RG::convexHull(both);
                    if (hull.size() < 3) continue;
                    End& ea = endOf(a.element->id, aStart);
                    End& eb = endOf(b.element->id, bStart);
                    ea.joined = eb.joined = true;
                    (a.element->id <= b.element->id ? ea : eb).post = std::move(hull);
                }
        }
    return out;
}

}  // namespace CurtainCorners
}  // namespace zorva
