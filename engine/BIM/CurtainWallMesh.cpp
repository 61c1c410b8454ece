// Curtain walls: a straight grid of vertical mullions at the grid positions
// along the wall, horizontal transoms at the grid heights, and one panel per
// cell (glass by default; solid, spandrel, louvre, empty, single and double
// doors by the wall's panels map, compared exactly). A shared corner post
// replaces the end mullion where two curtain walls meet.

#include "engine/BIM/ElementRules.h"

#include "engine/BIM/BIMContext.h"
#include "engine/BIM/CurtainWallShapes.h"

#include <algorithm>
#include <cmath>

namespace zorva::ElementRules {

namespace {

class CurtainMesher {
public:
    CurtainMesher(const Start& s, const CurtainWallGeom& g) : s_(s), g_(g) {}

    GroupList run() {
        const double len = g_.start.distance(g_.end);
        if (!(len > 1e-9) || !(g_.height > 0)) return {};
        d_ = (g_.end - g_.start) / len;
        n_ = d_.perp();
        zb_ = s_.elev + g_.baseOffset;
        const double zt = zb_ + g_.height;
        hw_ = std::max(g_.mullionSize, 0.001) / 2;
        dp_ = g_.mullionDepth ? *g_.mullionDepth : 1.5 * std::max(g_.mullionSize, 0.001);
        std::vector<double> us{0}, vs{0};
        for (double x : g_.uPositions()) us.push_back(x);
        us.push_back(len);
        for (double z : g_.vPositions()) vs.push_back(z);
        vs.push_back(g_.height);
        const std::size_t columns = us.size() - 1, rows = vs.size() - 1;
        if (columns * rows > MeshLimits::loopCap) return {};
        const CurtainCorners::Ends* corners = s_.ctx.curtainCorners(s_.element.id);
        for (std::size_t i = 0; i < us.size(); ++i) {
            const bool last = i + 1 == us.size();
            const CurtainCorners::End* end = !corners ? nullptr : i == 0 ? &corners->start : last ? &corners->end : nullptr;
            if (end && end->joined) {
                if (end->post) frame_.prism(*end->post, {}, zb_, zt, false, true);
                continue;
            }
            frame_.prism(CurtainMullion::planSection(g_, us[i], i == 0 || last), {}, zb_, zt, false, true);
        }
        auto kindOf = [&](std::size_t i, std::size_t j) {
            auto it = g_.panels.find(std::to_string(i) + "," + std::to_string(j));
            return it == g_.panels.end() ? std::string("glass") : it->second;
        };
        for (std::size_t i = 0; i < columns; ++i) {
            const double a = us[i] + hw_, b = us[i + 1] - hw_;
            if (!(b > a)) continue;
            const std::string bottomKind = kindOf(i, 0);
            const bool doorAtBase = rows >= 1 && (bottomKind == "door" || bottomKind == "doubledoor");
            for (std::size_t j = 0; j < vs.size(); ++j) {
                const bool border = j == 0 || j + 1 == vs.size();
                if (j == 0 && doorAtBase) continue;
                if (!border && kindOf(i, j - 1) == "empty" && kindOf(i, j) == "empty") continue;
                transom(border, a, b, vs[j]);
            }
            for (std::size_t j = 0; j < rows; ++j) {
                const double z1 = zb_ + vs[j] + hw_, z2 = zb_ + vs[j + 1] - hw_;
                if (!(z1 < z2)) continue;
                const std::string kind = kindOf(i, j);
                const double u = s_.u;
                if (kind == "empty") continue;
                if (kind == "solid") {
                    block(solid_, a, b, -20 * u, 20 * u, z1, z2);
                } else if (kind == "spandrel") {
                    block(spandrel_, a, b, -10 * u, 50 * u, z1, z2);
                    block(glass_, a, b, -18 * u, -12 * u, z1, z2);
                } else if (kind == "louvre") {
                    const auto blades = CurtainMullion::louvreBlades(z1, z2, 150 * u);
                    if (blades.size() > MeshLimits::loopCap) return {};
                    const double w = std::min(1.5 * hw_, 60 * u);
                    const std::vector<Vec2> slat{{-45 * u, w}, {-5 * u, -w}, {10 * u, -w}, {-30 * u, w}};
                    for (double z : blades) {
                        const Vec2 o = g_.start + d_ * a;
                        frame_.extrudeSection(slat, {}, {o.x, o.y, z}, {d_.x, d_.y, 0}, Vec3::unitZ, b - a, false);
                    }
                } else if (kind == "door" || kind == "doubledoor") {
                    door(kind == "doubledoor" ? 2 : 1, a, b, j == 0 ? zb_ : z1, z2);
                } else {
                    block(glass_, a, b, -5 * u, 5 * u, z1, z2);
                }
            }
        }
        GroupList out;
        emitGroup(out, std::move(frame_), s_, s_.kind, s_.prop("mullionMaterial", "Aluminium"));
        emitGroup(out, std::move(glass_), s_, s_.kind, s_.material("Glass"));
        emitGroup(out, std::move(solid_), s_, s_.kind, s_.prop("panelMaterial", "Aluminium"));
        emitGroup(out, std::move(spandrel_), s_, s_.kind, s_.prop("spandrelMaterial", "Steel"));
        return out;
    }

private:
    void block(MeshAcc& acc, double a, double b, double o1, double o2, double z1, double z2) const {
        const Vec2 S = g_.start;
        acc.prism({S + d_ * a + n_ * o1, S + d_ * b + n_ * o1, S + d_ * b + n_ * o2, S + d_ * a + n_ * o2}, {}, z1, z2, false,
                  true);
    }

    void transom(bool border, double a, double b, double v) {
        if (!(b - a > 1e-9)) return;
        const auto& name = border && g_.borderProfile ? g_.borderProfile : g_.mullionProfile;
        std::vector<Vec2> sec = CurtainMullion::section(name, g_.mullionSize, dp_);
        if (border && (v <= 1e-9 || v >= g_.height - 1e-9)) {
            double lo = kInfinity, hi = -kInfinity;
            for (Vec2 p : sec) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
            const double shift = v <= 1e-9 ? -lo : -hi;
            for (Vec2& p : sec) p.x += shift;
        }
        if (sec.size() < 3) return;
        for (Vec2& p : sec) p.y = -p.y;
        MeshAcc local;
        local.prism(sec, {}, 0, b - a, false, true);
        const Vec2 o = g_.start + d_ * a;
        frame_.appendMapped(local, {o.x, o.y, zb_ + v}, Vec3::unitZ, {d_.y, -d_.x, 0}, {d_.x, d_.y, 0});
    }

    void door(int leaves, double a, double b, double zd, double z2) {
        const double u = s_.u;
        const double lw = (b - a) / leaves;
        const double fw = std::min(60 * u, lw / 5);
        const double rb = zd + 1.5 * fw, rt = z2 - fw;
        const double zh = zd + std::min(1000 * u, (z2 - zd) / 2);
        auto piece = [&](MeshAcc& acc, double s0, double s1, double o1, double o2, double z1, double zTop) {
            if (!(s1 - s0 > 1e-9) || !(zTop - z1 > 1e-9)) return;
            block(acc, s0, s1, o1, o2, z1, zTop);
        };
        for (int k = 0; k < leaves; ++k) {
            const double sk = a + k * lw + 2 * u, ek = a + k * lw + lw - 2 * u;
            piece(frame_, sk, sk + fw, -20 * u, 20 * u, zd, z2);
            piece(frame_, ek - fw, ek, -20 * u, 20 * u, zd, z2);
            piece(frame_, sk + fw, ek - fw, -20 * u, 20 * u, zd, rb);
            piece(frame_, sk + fw, ek - fw, -20 * u, 20 * u, rt, z2);
            piece(glass_, sk + fw, ek - fw, -5 * u, 5 * u, rb, rt);
            const double x = leaves == 2 && k == 1 ? sk + fw / 2 : ek - fw / 2;
            block(frame_, x - 12 * u, x + 12 * u, 20 * u, 80 * u, zh - 300 * u, zh + 300 * u);
            block(frame_, x - 12 * u, x + 12 * u, -80 * u, -20 * u, zh - 300 * u, zh + 300 * u);
        }
    }

    const Start& s_;
    const CurtainWallGeom& g_;
    Vec2 d_, n_;
    double zb_ = 0, hw_ = 0, dp_ = 0;
    MeshAcc frame_, glass_, solid_, spandrel_;
};

}  // namespace

GroupList curtainWall(const Start& s, const CurtainWallGeom& g) { return CurtainMesher(s, g).run(); }

}  // namespace zorva::ElementRules
