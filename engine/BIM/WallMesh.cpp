// The wall rule: the wall is meshed from its joined plan outline.
//
// The pieces between openings are extruded over the full height; each cut
// interval is extruded band by band (solid wall, niches, nothing where an
// opening passes through); the tops under sloped slabs and roofs are filled;
// then the optional shapers run (elevation profile, shaped joints, reveals).
// A wall with layers gets one accumulator per layer, each with its material;
// where the finish layers wrap around free ends and openings, the core is
// cut back near those edges and the first layer fills the gap. Sweeps come
// last, one group each.

#include "engine/BIM/ElementRules.h"

#include "engine/BIM/BIMConstraints.h"
#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementOutlines.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Geometry/PolygonBoolean.h"
#include "engine/Model/BuildingTypes.h"

#include <algorithm>
#include <cmath>

namespace zorva::ElementRules {

namespace {

struct WrapZone {
    double s0, s1, zlo, zhi;
};

// The loop between two offsets of the wall from station s0 to s1.
std::vector<Vec2> strip(const WallFrame& f, double lo, double hi, double s0, double s1) {
    std::vector<Vec2> poly = f.face(lo, s0, s1);
    const auto upper = f.face(hi, s0, s1);
    poly.insert(poly.end(), upper.rbegin(), upper.rend());
    return poly;
}

class WallMesher {
public:
    WallMesher(const Start& s, const WallGeom& g, const WallFrame& f, double z0, double z1)
        : s_(s), g_(g), f_(f), z0_(z0), z1_(z1) {
        const auto& hooks = MeshServices::hooks();
        if (hooks.wallBands && hooks.plyClip) bands_ = hooks.wallBands(s.element, s.doc, f.h);
        if (bands_.size() < 2) bands_ = {WallBand{std::nullopt, f.h, -f.h}};
        layers_.resize(bands_.size() >= 2 ? bands_.size() : 0);
        openingBase_ = s.ctx.levelElevation(s.element.level) + g.baseOffset;
    }

    GroupList run() {
        const BIMContext& ctx = s_.ctx;
        const bool layered = layers_.size() >= 2;
        const auto wrap = ElementOutlines::layerWrap(s_.element, s_.doc, f_.h);
        const auto cuts = ctx.cuts(f_);
        if (layered && wrap.enabled && !f_.isCurved()) {
            bottom_ = wrap.bottom;
            top_ = wrap.top;
            if (ElementOutlines::wrapsEnds(s_.element, s_.doc)) {
                const WallJoinInfo j = ctx.join(f_);
                if (j.startCap) zones_.push_back({-f_.h, wrap.width, z0_, z1_});
                if (j.endCap) zones_.push_back({f_.L - wrap.width, f_.L + f_.h, z0_, z1_});
            }
            if (ElementOutlines::wrapsInserts(s_.element, s_.doc))
                for (const WallCut& cut : cuts) {
                    const auto parts = MeshBuilder::wallCutBands(cut, f_, z0_, z1_, openingBase_);
                    if (parts.empty()) continue;
                    for (const auto& b : parts.front().bands)
                        if (b.kind.kind == MeshBuilder::BandKind::Case::open)
                            zones_.push_back({cut.s0 - wrap.width, cut.s0, b.z0, b.z1});
                    for (const auto& b : parts.back().bands)
                        if (b.kind.kind == MeshBuilder::BandKind::Case::open)
                            zones_.push_back({cut.s1, cut.s1 + wrap.width, b.z0, b.z1});
                }
        }
        for (const WallPiece& piece : ctx.pieces(f_)) emitPiece(piece);
        for (const WallCut& cut : cuts)
            for (const auto& part : MeshBuilder::wallCutBands(cut, f_, z0_, z1_, openingBase_)) emitPart(part);
        MeshBuilder::slabTopInfill(f_, s_.element, z1_, s_.doc, body_);
        MeshBuilder::roofInfill(f_, s_.element, z1_, ctx, body_);
        const std::string material = bodyMaterial();
        shape();
        GroupList out;
        emitGroup(out, std::move(body_), s_, "wall", material);
        for (std::size_t i = 0; i < layers_.size(); ++i)
            emitGroup(out, std::move(layers_[i]), s_, "wall", bands_[i].material.value_or(material));
        for (const WallSweep& sweep : g_.sweeps) {
            if (sweep.isReveal()) continue;
            MeshAcc acc;
            MeshBuilder::wallSweep(sweep, f_, z0_, ctx, acc);
            emitGroup(out, std::move(acc), s_, "wallSweep", sweep.material.value_or(material));
        }
        return out;
    }

private:
    std::string bodyMaterial() const {
        std::string material = s_.material("Plaster");
        if (g_.wallType)
            for (const WallType& type : s_.doc.wallTypes)
                if (type.name == *g_.wallType) {
                    if (!type.plies.empty()) material = type.plies.front().material;
                    break;
                }
        return material;
    }

    // Cleaned, tested and capped into one layer (smooth when asked).
    void layerPrism(std::size_t layer, std::vector<Vec2> poly, double za, double zb, bool smooth) {
        poly = RG::dedupe(poly, true, 1e-9);
        if (poly.size() < 3 || !(std::fabs(GeometryOps::signedArea(poly)) > 1e-12) || !(zb - za > 1e-9)) return;
        if (GeometryOps::signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
        MeshAcc& acc = layers_[layer];
        acc.cap(poly, {}, za, false);
        acc.cap(poly, {}, zb, true);
        acc.sides(poly, za, zb, smooth, true);
    }

    std::vector<std::vector<Vec2>> clipToLayer(const std::vector<Vec2>& poly, std::size_t layer) const {
        return MeshServices::hooks().plyClip(poly, f_, bands_[layer].tlo, bands_[layer].thi);
    }

    void emit(const std::vector<Vec2>& poly, double za, double zb) {
        if (layers_.empty()) {
            body_.prism(poly, {}, za, zb, f_.isCurved(), true);
            return;
        }
        if (!(zb - za > 1e-9)) return;
        for (std::size_t i = 0; i < layers_.size(); ++i)
            for (auto& loop : clipToLayer(poly, i)) layerPrism(i, std::move(loop), za, zb, f_.isCurved());
    }

    void emitPiece(const WallPiece& piece) {
        std::vector<const WrapZone*> kept;
        for (const WrapZone& z : zones_)
            if (z.s1 > piece.s0 + 1e-9 && z.s0 < piece.s1 - 1e-9) kept.push_back(&z);
        if (kept.empty()) return emit(piece.poly, z0_, z1_);
        std::vector<double> heights{z0_, z1_};
        for (const WrapZone* z : kept) {
            heights.push_back(z->zlo);
            heights.push_back(z->zhi);
        }
        for (double& h : heights) h = std::clamp(h, z0_, z1_);
        std::sort(heights.begin(), heights.end());
        std::vector<double> levels;
        for (double h : heights)
            if (levels.empty() || !(std::fabs(h - levels.back()) <= 1e-7)) levels.push_back(h);
        for (std::size_t k = 0; k + 1 < levels.size(); ++k) {
            const double za = levels[k], zb = levels[k + 1], mid = (za + zb) / 2;
            PolygonBoolean::LoopSet cores;
            for (const WrapZone* z : kept) {
                if (!(z->zlo <= mid && mid <= z->zhi)) continue;
                std::vector<Vec2> rect{f_.pos(z->s0) + f_.left(z->s0) * bottom_, f_.pos(z->s1) + f_.left(z->s1) * bottom_,
                                       f_.pos(z->s1) + f_.left(z->s1) * top_, f_.pos(z->s0) + f_.left(z->s0) * top_};
                if (GeometryOps::signedArea(rect) < 0) std::reverse(rect.begin(), rect.end());
                cores.push_back(std::move(rect));
            }
            if (cores.empty()) {
                emit(piece.poly, za, zb);
                continue;
            }
            for (std::size_t i = 0; i < layers_.size(); ++i) {
                auto polys = clipToLayer(piece.poly, i);
                const bool inCore = bands_[i].tlo >= bottom_ - 1e-9 && bands_[i].thi <= top_ + 1e-9;
                if (inCore) {
                    std::vector<std::vector<Vec2>> trimmed;
                    for (const auto& poly : polys)
                        for (auto& loop : PolygonBoolean::apply(PolygonBoolean::Op::subtract, {poly}, cores))
                            if (std::fabs(GeometryOps::signedArea(loop)) > 1e-9) trimmed.push_back(std::move(loop));
                    polys = std::move(trimmed);
                }
                for (auto& poly : polys) layerPrism(i, std::move(poly), za, zb, false);
            }
            std::vector<Vec2> outer = piece.poly;
            if (GeometryOps::signedArea(outer) < 0) std::reverse(outer.begin(), outer.end());
            for (const auto& loop : PolygonBoolean::apply(PolygonBoolean::Op::intersect, {outer}, cores))
                if (std::fabs(GeometryOps::signedArea(loop)) > 1e-9) layers_[0].prism(loop, {}, za, zb, false, true);
        }
    }

    // The part's polygon trimmed to the joined outline where it reaches past
    // the wall's ends (corner windows) or follows a curve.
    std::optional<std::vector<Vec2>> partPolygon(const MeshBuilder::CutPart& part) const {
        std::vector<Vec2> poly = strip(f_, -f_.h, f_.h, part.s0, part.s1);
        if (!f_.isCurved() && part.s0 >= -1e-9 && part.s1 <= f_.L + 1e-9) return poly;
        if (const auto& clip = MeshServices::hooks().cornerWindowClip) return clip(poly, s_.ctx.outline(f_));
        const double a = std::max(part.s0, 0.0), b = std::min(part.s1, f_.L);
        if (!(b - a > 1e-9)) return std::nullopt;
        return strip(f_, -f_.h, f_.h, a, b);
    }

    void emitPart(const MeshBuilder::CutPart& part) {
        const auto poly = partPolygon(part);
        if (!poly) return;
        for (const auto& band : part.bands) {
            switch (band.kind.kind) {
            case MeshBuilder::BandKind::Case::solid: emit(*poly, band.z0, band.z1); break;
            case MeshBuilder::BandKind::Case::open: break;
            case MeshBuilder::BandKind::Case::niche: {
                const double depth = band.kind.depth;
                if (!(depth < 2 * f_.h - 1e-9)) break;
                const auto recess = band.kind.fromLeft ? strip(f_, -f_.h, f_.h - depth, part.s0, part.s1)
                                                       : strip(f_, depth - f_.h, f_.h, part.s0, part.s1);
                emit(recess, band.z0, band.z1);
                break;
            }
            }
        }
    }

    // The elevation profile, shaped joints and reveals, when their shapers are plugged in.
    void shape() {
        const auto& hooks = MeshServices::hooks();
        if (hooks.profileSolid && hooks.profileEdges && hooks.trimToSolid)
            if (auto solid = hooks.profileSolid(g_, f_, openingBase_)) {
                const Polylines3 lines = hooks.profileEdges(g_, f_, openingBase_);
                auto trimmed = [&](const MeshAcc& acc) {
                    MeshAcc out = hooks.trimToSolid(acc, *solid);
                    out.edges = lines;
                    return out;
                };
                body_ = trimmed(body_);
                for (auto& layer : layers_) layer = trimmed(layer);
            }
        if (hooks.jointMapper && hooks.applyMapping)
            if (auto mapping = hooks.jointMapper(f_, s_.element, s_.ctx)) {
                hooks.applyMapping(body_, *mapping);
                for (auto& layer : layers_) hooks.applyMapping(layer, *mapping);
            }
        if (!hooks.revealCutter || !hooks.plySubtract) return;
        MeshAcc cutter;
        Polylines3 lines;
        bool any = false;
        for (const WallSweep& sweep : g_.sweeps)
            if (sweep.isReveal()) {
                hooks.revealCutter(sweep, f_, z0_, s_.ctx, cutter, lines);
                any = true;
            }
        if (!any) return;
        body_ = hooks.plySubtract(body_, cutter, layers_.size() < 2 ? lines : Polylines3{});
        for (std::size_t i = 0; i < layers_.size(); ++i)
            layers_[i] = hooks.plySubtract(layers_[i], cutter, i == 0 || i + 1 == layers_.size() ? lines : Polylines3{});
    }

    const Start& s_;
    const WallGeom& g_;
    const WallFrame& f_;
    double z0_, z1_;
    double openingBase_ = 0;
    std::vector<WallBand> bands_;
    MeshAcc body_;
    std::vector<MeshAcc> layers_;
    std::vector<WrapZone> zones_;
    double bottom_ = 0, top_ = 0;
};

}  // namespace

GroupList wall(const Start& s, const WallGeom& g) {
    const auto f = frameOf(s.element, s.ctx);
    if (!f) return {};
    const auto [z0, z1] = BIMConstraints::wallRange(s.element, s.doc);
    if (!(z1 - z0 > 1e-9)) return {};
    return WallMesher(s, g, *f, z0, z1).run();
}

}  // namespace zorva::ElementRules
