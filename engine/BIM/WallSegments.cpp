// A wall's joined outline, the runs its openings cut, and the solid pieces
// between them.
//
// Cuts carry no heights: which heights each opening removes is decided by
// the wall's height bands. An opening inside the wall is held within the
// run between the joined end corners; one that reaches past an end of the
// wall (a corner window) keeps its raw extent on that side.

#include "engine/BIM/BIMContext.h"
#include "engine/Geometry/PointLists.h"

#include <algorithm>

namespace zorva {

std::vector<Vec2> BIMContext::outline(const WallFrame& f) const {
    const WallJoinInfo j = join(f);
    auto right = f.face(-f.h, 0, f.L);
    auto leftFace = f.face(f.h, 0, f.L);
    right.front() = j.startR;
    right.back() = j.endR;
    leftFace.front() = j.startL;
    leftFace.back() = j.endL;
    std::vector<Vec2> poly = right;
    poly.insert(poly.end(), leftFace.rbegin(), leftFace.rend());
    return RG::dedupe(poly, true, 1e-9);
}

std::vector<WallCut> BIMContext::cuts(const WallFrame& f, const std::set<std::int64_t>* only) const {
    const WallJoinInfo j = join(f);
    double lo = 0, hi = f.L;
    if (!f.isCurved()) {
        lo = std::max(0.0, std::max(f.project(j.startL).s, f.project(j.startR).s)) + 1e-6;
        hi = std::min(f.L, std::min(f.project(j.endL).s, f.project(j.endR).s)) - 1e-6;
    }
    struct Interval {
        double s0, s1;
        const BIMElement* element;
    };
    std::vector<Interval> kept;
    for (const BIMElement& e : openingsOf(f.id)) {
        if (only && !only->count(e.id)) continue;
        const auto* g = std::get_if<OpeningGeom>(&e.geometry.value);
        if (!g || !(g->width > 0)) continue;
        double a0 = g->offset - g->width / 2, a1 = g->offset + g->width / 2;
        if (auto corner = e.props.find("cornerEnd"); corner != e.props.end()) {
            if (corner->second == "end") a1 = 4 * f.h + f.L + 1;
            if (corner->second == "start") a0 = -4 * f.h - 1;
        }
        const double s0 = a0 < -1e-9 ? a0 : std::max(a0, lo);
        const double s1 = a1 > f.L + 1e-9 ? a1 : std::min(a1, hi);
        if (s1 - s0 > 1e-6) kept.push_back({s0, s1, &e});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Interval& a, const Interval& b) { return a.s0 < b.s0; });
    std::vector<WallCut> out;
    for (const auto& k : kept) {
        if (!out.empty() && k.s0 <= out.back().s1 + 1e-9) {
            out.back().s1 = std::max(out.back().s1, k.s1);
            out.back().els.push_back(k.element);
        } else {
            out.push_back({k.s0, k.s1, {k.element}});
        }
    }
    return out;
}

std::vector<WallPiece> BIMContext::pieces(const WallFrame& f, const std::set<std::int64_t>* only) const {
    const WallJoinInfo j = join(f);
    const auto c = cuts(f, only);
    struct Span {
        double a;
        bool aCut;
        double b;
        bool bCut;
    };
    std::vector<Span> spans;
    if (c.empty()) {
        spans.push_back({0, false, f.L, false});
    } else {
        spans.push_back({0, false, c.front().s0, true});
        for (std::size_t i = 1; i < c.size(); ++i) spans.push_back({c[i - 1].s1, true, c[i].s0, true});
        spans.push_back({c.back().s1, true, f.L, false});
    }
    std::vector<WallPiece> out;
    for (const Span& span : spans) {
        const bool whole = !span.aCut && !span.bCut;
        if (!span.aCut && span.bCut && span.b <= 1e-6) continue;
        if (span.aCut && !span.bCut && span.a >= f.L - 1e-6) continue;
        if (span.aCut && span.bCut && span.b - span.a < 1e-6) continue;
        auto right = f.face(-f.h, span.a, span.b);
        auto leftFace = f.face(f.h, span.a, span.b);
        if (!span.aCut) {
            right.front() = j.startR;
            leftFace.front() = j.startL;
        }
        if (!span.bCut) {
            right.back() = j.endR;
            leftFace.back() = j.endL;
        }
        if (!whole && right.front().distance(right.back()) < 1e-6 && leftFace.front().distance(leftFace.back()) < 1e-6)
            continue;
        std::vector<Vec2> poly = right;
        poly.insert(poly.end(), leftFace.rbegin(), leftFace.rend());
        poly = RG::dedupe(poly, true, 1e-9);
        if (poly.size() < 3) continue;
        out.push_back({std::move(poly), std::move(right), std::move(leftFace), span.a, span.b,
                       j.startCap || span.aCut, j.endCap || span.bCut});
    }
    return out;
}

}  // namespace zorva
