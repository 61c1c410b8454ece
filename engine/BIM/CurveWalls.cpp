// Fitting: the points from i to j are one segment when a straight line or
// the circle through i, the middle point and j keeps every point between
// within the tolerance (and on the side of the chord the middle point is).
// Otherwise the left half is fitted on its own, and the right part from the
// left, halving what remains until one segment reaches the end.

#include "engine/BIM/CurveWalls.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include <cmath>

namespace zorva::CurveWalls {

double bulge(Vec2 a, Vec2 m, Vec2 b) {
    const auto circle = GeometryOps::circleFrom3(a, m, b);
    if (!circle) return 0;
    const double sa = (a - circle->center).angle(), ea = (b - circle->center).angle();
    const bool ccw = (m - a).cross(b - m) > 0;
    double sweep = std::fmod(ccw ? ea - sa : sa - ea, kTwoPi);
    if (sweep < 0) sweep += kTwoPi;
    const double t = std::tan(sweep / 4);
    return ccw ? t : -t;
}

namespace {

class ArcFitter {
public:
    ArcFitter(const std::vector<Vec2>& pts, double tolerance, double maxSweep)
        : p_(pts), tol_(tolerance), maxSweep_(maxSweep) {}

    std::vector<PolyVertex> run() {
        fit(0, p_.size() - 1);
        out_.push_back({p_.back(), 0});
        return std::move(out_);
    }

private:
    std::optional<double> fits(std::size_t i, std::size_t j) const {
        if (j == i + 1) return 0.0;
        const std::size_t k = (i + j) / 2;
        const auto circle = GeometryOps::circleFrom3(p_[i], p_[k], p_[j]);
        if (!circle) {
            for (std::size_t q = i + 1; q < j; ++q)
                if (GeometryOps::distance(p_[q], std::vector<Vec2>{p_[i], p_[j]}) > tol_) return std::nullopt;
            return 0.0;
        }
        const double b = bulge(p_[i], p_[k], p_[j]);
        if (4 * std::atan(std::fabs(b)) > maxSweep_ + 1e-9) return std::nullopt;
        const Vec2 chord = p_[j] - p_[i];
        const double side = chord.cross(p_[k] - p_[i]);
        for (std::size_t q = i + 1; q < j; ++q) {
            if (std::fabs(p_[q].distance(circle->center) - circle->radius) > tol_) return std::nullopt;
            if (chord.cross(p_[q] - p_[i]) * side < -tol_ * chord.length()) return std::nullopt;
        }
        return b;
    }

    void emit(std::size_t i, double b) { out_.push_back({p_[i], std::fabs(b) < 1e-9 ? 0.0 : b}); }

    void fit(std::size_t i, std::size_t j) {
        if (const auto b = fits(i, j)) return emit(i, *b);
        std::size_t k = (i + j) / 2;
        fit(i, k);
        std::optional<double> rest;
        while (!(rest = fits(k, j))) {
            const std::size_t k2 = (k + j) / 2;
            fit(k, k2);
            k = k2;
        }
        emit(k, *rest);
    }

    const std::vector<Vec2>& p_;
    double tol_, maxSweep_;
    std::vector<PolyVertex> out_;
};

}  // namespace

std::vector<PolyVertex> fitArcs(const std::vector<Vec2>& points, double tolerance, double maxSweep) {
    std::vector<Vec2> kept;
    for (Vec2 p : points)
        if (kept.empty() || !(p.distance(kept.back()) < 1e-9)) kept.push_back(p);
    if (kept.empty()) return {};
    if (kept.size() == 1) return {{kept[0], 0}};
    return ArcFitter(kept, tolerance, maxSweep).run();
}

std::optional<std::vector<PolyVertex>> chain(const Geometry& geometry, const ZorvaDocument& doc, double tolerance) {
    if (!geometry.as<EllipseGeom>() && !geometry.as<SplineGeom>()) return std::nullopt;
    const std::vector<Vec2>* longest = nullptr;
    const auto runs = GeometryOps::tessellate(geometry, &doc, 0);
    for (const auto& run : runs)
        if (run.size() > 1 && (!longest || run.size() > longest->size())) longest = &run;
    if (!longest) return std::nullopt;
    auto vertices = fitArcs(*longest, tolerance, kPi / 2);
    if (vertices.size() < 2) return std::nullopt;
    return vertices;
}

}  // namespace zorva::CurveWalls
