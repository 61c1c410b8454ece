// Doors and windows, built inside the hole the wall rule leaves: frames,
// sashes or leaves, glass, mullions and transoms, handles, a window sill
// board and a door threshold, each a block aligned with the host wall
// (stations along its axis, offsets across it, heights). Family doors and
// windows, corner windows and opening trims come from their own builders.

#include "engine/BIM/ElementRules.h"

#include "engine/BIM/BIMContext.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Families.h"

#include <algorithm>
#include <cmath>

namespace zorva::ElementRules {

namespace {

// Blocks [sa, sb] × [oLo, oHi] × [z1, z2] in the host's frame.
struct HostBlocks {
    const WallFrame& f;

    void block(MeshAcc& acc, double sa, double sb, double oLo, double oHi, double z1, double z2) const {
        if (!(sb - sa > 1e-9) || !(std::fabs(oHi - oLo) > 1e-9) || !(z2 - z1 > 1e-9)) return;
        const std::vector<Vec2> quad{f.pos(sa) + f.left(sa) * oLo, f.pos(sb) + f.left(sb) * oLo,
                                     f.pos(sb) + f.left(sb) * oHi, f.pos(sa) + f.left(sa) * oHi};
        acc.prism(quad, {}, z1, z2, false, true);
    }
};

struct OpeningValues {
    double s0, s1, fw, s0i, s1i, wi, mid, zb, zt;
};

OpeningValues openingValues(const OpeningGeom& g, double base) {
    OpeningValues v;
    v.s0 = g.offset - g.width / 2;
    v.s1 = g.offset + g.width / 2;
    v.fw = std::min({g.frameWidth > 0 ? g.frameWidth : 0.0, g.width / 4, g.height / 4});
    if (!(v.fw >= 0)) v.fw = 0;
    v.s0i = v.s0 + v.fw;
    v.s1i = v.s1 - v.fw;
    v.wi = v.s1i - v.s0i;
    v.mid = (v.s0i + v.s1i) / 2;
    v.zb = base + g.sill;
    v.zt = v.zb + g.height;
    return v;
}

void appendTrims(GroupList& out, const Start& s, const OpeningGeom& g, const WallFrame& f, const OpeningValues& v) {
    if (const auto& trims = MeshServices::hooks().openingTrimGroups) {
        auto groups = trims(s.element, g, f, v.zb, v.zt, s.u);
        out.insert(out.end(), std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()));
    }
}

GroupList windowRule(const Start& s, const OpeningGeom& g, const WallFrame& f, const OpeningValues& v) {
    const double u = s.u, h = f.h;
    const HostBlocks hb{f};
    MeshAcc frame, glass;
    const double d = std::min(h, 35 * u);
    const double zb = v.zb + v.fw, zt = v.zt - v.fw;
    if (v.fw > 0) {
        hb.block(frame, v.s0, v.s0i, -d, d, v.zb, v.zt);
        hb.block(frame, v.s1i, v.s1, -d, d, v.zb, v.zt);
        hb.block(frame, v.s0i, v.s1i, -d, d, v.zb, v.zb + v.fw);
        hb.block(frame, v.s0i, v.s1i, -d, d, v.zt - v.fw, v.zt);
    }
    const double gl = std::min(6 * u, d / 2);
    const WindowStyle style = g.windowStyle;
    if (style == WindowStyle::fixed) {
        hb.block(glass, v.s0i, v.s1i, -gl, gl, zb, zt);
    } else {
        const int k = style == WindowStyle::doubleCasement || style == WindowStyle::sliding ? 2 : 1;
        const double pw = v.wi / k, sw = std::max(0.6 * v.fw, 0.001), sd = std::min(25 * u, d) / 2;
        for (int i = 0; i < k; ++i) {
            double a = v.s0i + i * pw, b = a + pw, c = 0;
            if (style == WindowStyle::sliding) {
                if (i == 0) {
                    b += 20 * u;
                    c = std::min(20 * u, d / 2);
                } else {
                    a -= 20 * u;
                    c = -std::min(20 * u, d / 2);
                }
            }
            hb.block(frame, a, a + sw, c - sd, c + sd, zb, zt);
            hb.block(frame, b - sw, b, c - sd, c + sd, zb, zt);
            hb.block(frame, a + sw, b - sw, c - sd, c + sd, zb, zb + sw);
            hb.block(frame, a + sw, b - sw, c - sd, c + sd, zt - sw, zt);
            hb.block(glass, a + sw, b - sw, c - gl, c + gl, zb + sw, zt - sw);
        }
    }
    // Negative bar counts are read as none; counts past the loop cap leave the window out.
    const std::int64_t mullions = std::max<std::int64_t>(g.mullions, 0), transoms = std::max<std::int64_t>(g.transoms, 0);
    if (std::uint64_t(mullions) > MeshLimits::loopCap || std::uint64_t(transoms) > MeshLimits::loopCap) return {};
    if (mullions >= 1 || transoms >= 1) {
        const double mw = std::max(0.6 * v.fw, 20 * u), md = std::min(0.8 * d, 30 * u);
        for (std::int64_t k = 1; k <= mullions; ++k) {
            const double x = v.s0i + v.wi * double(k) / double(mullions + 1);
            hb.block(frame, x - mw / 2, x + mw / 2, -md, md, zb, zt);
        }
        for (std::int64_t k = 1; k <= transoms; ++k) {
            const double z = zb + (zt - zb) * double(k) / double(transoms + 1);
            hb.block(frame, v.s0i, v.s1i, -md, md, z - mw / 2, z + mw / 2);
        }
    }
    if (style != WindowStyle::fixed && style != WindowStyle::sliding) {
        const double c = style == WindowStyle::doubleCasement ? v.mid - 60 * u : (g.flipHand ? v.s0i + 60 * u : v.s1i - 60 * u);
        const double zc = zb + 0.45 * (zt - zb);
        if (g.flipFacing) hb.block(frame, c - 12 * u, c + 12 * u, -d - 40 * u, -d, zc - 60 * u, zc + 60 * u);
        else hb.block(frame, c - 12 * u, c + 12 * u, d, d + 40 * u, zc - 60 * u, zc + 60 * u);
    }
    const double y = g.flipFacing ? 1 : -1;
    const double o1 = y * h / 2, o2 = y * (h + 40 * u);
    hb.block(frame, v.s0 - 40 * u, v.s1 + 40 * u, std::min(o1, o2), std::max(o1, o2), v.zb - 30 * u, v.zb);

    std::string frameMaterial = s.element.material && !TextCase::equalIgnoringCase(*s.element.material, "Glass")
                                    ? *s.element.material
                                    : std::string("Aluminium");
    frameMaterial = s.prop("frameMaterial", frameMaterial);
    GroupList out;
    emitGroup(out, std::move(frame), s, s.kind, frameMaterial);
    emitGroup(out, std::move(glass), s, s.kind, "Glass");
    appendTrims(out, s, g, f, v);
    return out;
}

GroupList doorRule(const Start& s, const OpeningGeom& g, const WallFrame& f, const OpeningValues& v) {
    const double u = s.u, h = f.h;
    const HostBlocks hb{f};
    MeshAcc frame, hardware, glass;
    const double W = g.flipFacing ? -1 : 1;
    if (v.fw > 0) {
        hb.block(frame, v.s0, v.s0i, -h, h, v.zb, v.zt);
        hb.block(frame, v.s1i, v.s1, -h, h, v.zb, v.zt);
        hb.block(frame, v.s0i, v.s1i, -h, h, v.zt - v.fw, v.zt);
    }
    const double t = std::min(40 * u, h);
    const double a1 = W * (h - 5 * u - t), a2 = W * (h - 5 * u);
    const double lo = std::min(a1, a2), hi = std::max(a1, a2);
    double leafTop = v.zt - v.fw;
    if (g.transoms >= 1 && v.fw > 0) {
        const double tl = std::min(400 * u, 0.2 * (v.zt - v.zb));
        const double gb = v.zt - v.fw - tl;
        hb.block(frame, v.s0i, v.s1i, -h, h, gb - v.fw, gb);
        const double gl = std::min(6 * u, h / 2);
        hb.block(glass, v.s0i, v.s1i, -gl, gl, gb, v.zt - v.fw);
        leafTop = gb - v.fw;
    }
    if (g.threshold) hb.block(hardware, v.s0, v.s1, -(h + 10 * u), h + 10 * u, v.zb, v.zb + 15 * u);
    auto leaf = [&](double a, double b, double oLo, double oHi) { hb.block(frame, a, b, oLo, oHi, v.zb, leafTop); };
    if (g.variant == OpeningVariant::biFold) {
        double panels = std::round(v.wi / (450 * u));
        if (!(panels >= 2)) panels = 2;
        int k = int(std::min(panels, 8.0));
        if (k % 2 == 1) ++k;
        const double pw = v.wi / k;
        for (int i = 0; i < k; ++i) {
            const double c = i % 2 == 0 ? W * 15 * u : W * -15 * u;
            leaf(v.s0i + i * pw + 2 * u, v.s0i + (i + 1) * pw - 2 * u, c - 12 * u, c + 12 * u);
        }
    } else if (g.variant == OpeningVariant::pocket) {
        const double tp = std::min(20 * u, 0.4 * h);
        const double shift = g.flipHand ? v.wi / 2 : -v.wi / 2;
        leaf(v.s0i + shift, v.s1i + shift, -tp, tp);
    } else {
        switch (g.doorStyle) {
        case DoorStyle::garage: leaf(v.s0i, v.s1i, -20 * u, 20 * u); break;
        case DoorStyle::sliding:
            leaf(v.s0i, v.mid + 50 * u, 5 * u, 35 * u);
            leaf(v.mid - 50 * u, v.s1i, -35 * u, -5 * u);
            break;
        case DoorStyle::doubleLeaf:
            leaf(v.s0i, v.mid - 1 * u, lo, hi);
            leaf(v.mid + 1 * u, v.s1i, lo, hi);
            break;
        case DoorStyle::single:
        case DoorStyle::folding:
        case DoorStyle::revolving: leaf(v.s0i, v.s1i, lo, hi); break;
        }
    }
    const DoorStyle st = g.doorStyle;
    if (st == DoorStyle::single || st == DoorStyle::doubleLeaf || st == DoorStyle::sliding || st == DoorStyle::folding) {
        const double c = st == DoorStyle::doubleLeaf ? v.mid - 80 * u : (g.flipHand ? v.s0i + 70 * u : v.s1i - 70 * u);
        const double hz = v.zb + std::min(1000 * u, (leafTop - v.zb) / 2);
        hb.block(hardware, c - 60 * u, c + 60 * u, hi, hi + 50 * u, hz - 10 * u, hz + 10 * u);
        hb.block(hardware, c - 60 * u, c + 60 * u, lo - 50 * u, lo, hz - 10 * u, hz + 10 * u);
    }
    GroupList out;
    emitGroup(out, std::move(frame), s, s.kind, s.material("Wood"));
    emitGroup(out, std::move(hardware), s, s.kind, "Aluminium");
    emitGroup(out, std::move(glass), s, s.kind, "Glass");
    appendTrims(out, s, g, f, v);
    return out;
}

}  // namespace

GroupList opening(const Start& s, const OpeningGeom& g) {
    if (g.kind == OpeningKind::opening) return {};
    if (!(g.width > 0) || !(g.height > 0)) return {};
    const BIMElement* host = s.ctx.element(g.hostWall);
    if (!host || !std::holds_alternative<WallGeom>(host->geometry.value)) return {};
    const auto f = frameOf(*host, s.ctx);
    if (!f) return {};
    const double base = s.ctx.levelElevation(host->level) + std::get<WallGeom>(host->geometry.value).baseOffset;
    const auto& hooks = MeshServices::hooks();
    if (auto family = s.element.props.find("family"); family != s.element.props.end() && hooks.familyOpeningGroups)
        if (Families::family(s.doc, family->second)) return hooks.familyOpeningGroups(s.element, g, *f, base, s.doc);
    const OpeningValues v = openingValues(g, base);
    if (g.kind == OpeningKind::window) {
        if (s.element.props.count("cornerEnd") && hooks.cornerWindowGroups)
            return hooks.cornerWindowGroups(s.element, g, *f, s.ctx, v.zb, v.zt, s.u);
        return windowRule(s, g, *f, v);
    }
    return doorRule(s, g, *f, v);
}

}  // namespace zorva::ElementRules
