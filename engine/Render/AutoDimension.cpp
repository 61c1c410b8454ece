#include "engine/Render/AutoDimension.h"

#include "engine/BIM/BIMContext.h"
#include "engine/BIM/WallFrame.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanRepresentation.h"

#include <algorithm>
#include <cmath>

namespace zorva::AutoDimension {

namespace {

constexpr double kChainTickGap = 1e-6;

DimensionGeom chainDimension(Vec2 a, Vec2 b, Vec2 line) {
    DimensionGeom d;
    d.kind = DimKind::aligned;
    d.points = {a, b, line};
    d.style = "Standard";
    return d;
}

}  // namespace

std::vector<Chain> wallChains(const ZorvaDocument& doc, const std::vector<std::int64_t>& walls, double offset,
                              std::optional<Vec2> outsideFrom, bool openings, bool overall) {
    const auto ctx = PlanRepresentation::context(doc);
    std::vector<WallFrame> frames;
    for (std::int64_t id : walls) {
        std::optional<WallFrame> frame;
        if (const WallFrame* known = ctx ? ctx->frame(id) : nullptr) {
            frame = *known;
        } else if (const auto index = doc.elementIndex(id)) {
            const BIMElement& el = doc.elements[*index];
            if (const auto* wall = std::get_if<WallGeom>(&el.geometry.value)) frame = WallFrame::make(el.id, el.level, *wall);
        }
        if (frame && !frame->isCurved() && frame->L > 1e-9) frames.push_back(*frame);
    }
    if (frames.empty()) return {};

    Vec2 reference{0, 0};
    if (outsideFrom) {
        reference = *outsideFrom;
    } else {
        for (const WallFrame& f : frames) reference = reference + (f.cs + f.ce) / 2;
        reference = reference / double(frames.size());
    }

    std::vector<Chain> out;
    for (const WallFrame& f : frames) {
        const Vec2 axis = f.ce - f.cs;
        const double length = axis.length();
        const Vec2 d = length < 1e-9 ? Vec2{0, 0} : axis / length;
        const Vec2 mid = (f.cs + f.ce) / 2;
        const Vec2 leftNormal{-d.y, d.x};
        const Vec2 n = (mid - reference).dot(leftNormal) >= 0 ? leftNormal : -leftNormal;
        const double h = f.h;

        std::vector<Vec2> outer;
        if (ctx)
            for (Vec2 p : ctx->outline(f))
                if ((p - mid).dot(n) > h / 2) outer.push_back(p);
        if (outer.empty()) outer = {f.cs + n * h, f.ce + n * h};
        double tmin = kInfinity, tmax = -kInfinity;
        for (Vec2 p : outer) {
            const double t = (p - f.cs).dot(d);
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
        }
        if (!(tmax - tmin > kChainTickGap)) continue;

        std::vector<double> ticks{tmin, tmax};
        if (openings && ctx)
            for (const BIMElement& el : ctx->openingsOf(f.id)) {
                const auto* opening = std::get_if<OpeningGeom>(&el.geometry.value);
                if (!opening) continue;
                for (double edge : {opening->offset - opening->width / 2, opening->offset + opening->width / 2})
                    if (tmin + kChainTickGap < edge && edge < tmax - kChainTickGap) ticks.push_back(edge);
            }
        std::sort(ticks.begin(), ticks.end());
        std::vector<double> kept;
        for (double t : ticks)
            if (kept.empty() || t > kept.back() + kChainTickGap) kept.push_back(t);

        auto onFace = [&](double t) { return f.cs + d * t + n * h; };
        Chain chain;
        chain.wall = f.id;
        for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
            const double a = kept[i], b = kept[i + 1];
            chain.dims.push_back(chainDimension(onFace(a), onFace(b), f.cs + d * ((a + b) / 2) + n * (h + offset)));
        }
        if (overall && kept.size() > 2)
            chain.dims.push_back(
                chainDimension(onFace(tmin), onFace(tmax), f.cs + d * ((tmin + tmax) / 2) + n * (h + 2 * offset)));
        out.push_back(std::move(chain));
    }
    return out;
}

}  // namespace zorva::AutoDimension
