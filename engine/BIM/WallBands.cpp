// The patchwork of one cut interval of a wall: parts along the axis, each
// split up the wall's height into solid wall, through openings and niches.
// A through opening wins over any niche; where niches overlap the shallowest
// one shows. Neighbouring parts with the same bands are merged.

#include "engine/BIM/MeshBuilder.h"

#include "engine/BIM/BIMContext.h"

#include <algorithm>

namespace zorva::MeshBuilder {

namespace {

struct BandOp {
    double a, b, lo, hi;
    const OpeningGeom* niche;
};

std::vector<double> breakpoints(std::vector<double> values, double lo, double hi) {
    for (double& v : values) v = std::min(std::max(v, lo), hi);
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    for (double v : values)
        if (kept.empty() || v > kept.back() + 1e-7) kept.push_back(v);
    return kept;
}

}  // namespace

std::vector<CutPart> wallCutBands(const WallCut& cut, const WallFrame& f, double z0, double z1, double openingBase) {
    std::vector<BandOp> ops;
    for (const BIMElement* e : cut.els) {
        const auto* g = std::get_if<OpeningGeom>(&e->geometry.value);
        if (!g || !(g->width > 0) || !(g->height > 0)) continue;
        double a = g->offset - g->width / 2, b = g->offset + g->width / 2;
        if (auto corner = e->props.find("cornerEnd"); corner != e->props.end()) {
            if (corner->second == "end") b = f.L + 4 * f.h + 1;
            if (corner->second == "start") a = -(4 * f.h + 1);
        }
        a = std::max(a, cut.s0);
        b = std::min(b, cut.s1);
        if (!(b - a > 1e-9)) continue;
        const double bottom = openingBase + g->sill, top = bottom + g->height;
        const double lo = std::max(bottom, z0), hi = std::min(top, z1);
        if (!(hi - lo > 1e-9)) continue;
        const bool niche = g->kind == OpeningKind::opening && g->depth > 1e-9;
        ops.push_back({a, b, lo, hi, niche ? g : nullptr});
    }
    std::vector<double> along{cut.s0, cut.s1};
    for (const BandOp& op : ops) {
        along.push_back(op.a);
        along.push_back(op.b);
    }
    const auto stations = breakpoints(along, cut.s0, cut.s1);
    std::vector<CutPart> parts;
    for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
        const double sa = stations[i], sb = stations[i + 1], mid = (sa + sb) / 2;
        std::vector<const BandOp*> active;
        for (const BandOp& op : ops)
            if (op.a <= mid && mid <= op.b) active.push_back(&op);
        std::vector<double> up{z0, z1};
        for (const BandOp* op : active) {
            up.push_back(op->lo);
            up.push_back(op->hi);
        }
        const auto heights = breakpoints(up, z0, z1);
        std::vector<Band> bands;
        for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
            const double za = heights[k], zb = heights[k + 1], zm = (za + zb) / 2;
            BandKind kind = BandKind::solidWall();
            const BandOp* shallowest = nullptr;
            bool open = false, covered = false;
            for (const BandOp* op : active) {
                if (!(op->lo <= zm && zm <= op->hi)) continue;
                covered = true;
                if (!op->niche) open = true;
                else if (!shallowest || op->niche->depth < shallowest->niche->depth) shallowest = op;
            }
            if (open) kind = BandKind::open();
            else if (covered && shallowest) kind = BandKind::niche(shallowest->niche->depth, shallowest->niche->flipFacing);
            if (!bands.empty() && bands.back().kind == kind && std::fabs(bands.back().z1 - za) < 1e-7) bands.back().z1 = zb;
            else bands.push_back({za, zb, kind});
        }
        if (!parts.empty() && parts.back().bands == bands && std::fabs(parts.back().s1 - sa) < 1e-7) parts.back().s1 = sb;
        else parts.push_back({sa, sb, std::move(bands)});
    }
    return parts;
}

}  // namespace zorva::MeshBuilder
