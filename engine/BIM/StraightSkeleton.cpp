#include "engine/BIM/StraightSkeleton.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace zorva::StraightSkeleton {

namespace {

// One vertex of a moving wavefront loop; e is the outline edge running from
// it to the next vertex of its loop.
struct SkeletonWV {
    Vec2 p;
    std::int64_t e = 0;
};
using SkeletonLoop = std::vector<SkeletonWV>;

double skeletonLoopArea(const SkeletonLoop& loop) {
    double a = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) a += loop[i].p.cross(loop[(i + 1) % loop.size()].p);
    return a / 2;
}

Vec2 skeletonVelocity(Vec2 a, Vec2 b) {
    const double c = a.x * b.y - a.y * b.x;
    if (std::fabs(c) < 1e-10) {
        const Vec2 s = a + b;
        if (a.dot(b) > 0 && s.length() >= 1e-9) return s / s.length();
        return {0, 0};
    }
    return {(b.y - a.y) / c, (a.x - b.x) / c};
}

bool skeletonReflex(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x < -1e-9; }

}  // namespace

std::vector<Vec2> removeCollinear(std::vector<Vec2> poly, double tol) {
    std::size_t i = 0;
    while (poly.size() >= 4 && i < poly.size()) {
        const std::size_t n = poly.size();
        const Vec2 prev = poly[(i + n - 1) % n], next = poly[(i + 1) % n];
        if (GeometryOps::distance(poly[i], prev, next) < tol) {
            poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
            if (i > 0) --i;
        } else {
            ++i;
        }
    }
    return poly;
}

std::optional<std::vector<Vec2>> merge(const std::vector<std::vector<Vec2>>& pieces, double tol) {
    if (pieces.size() == 1) return pieces.front();
    struct Seg {
        Vec2 a, b;
    };
    std::vector<Seg> segs;
    double total = 0;
    for (std::vector<Vec2> piece : pieces) {
        const double area = GeometryOps::signedArea(piece);
        total += std::fabs(area);
        if (piece.size() >= 3 && area < 0) std::reverse(piece.begin(), piece.end());
        for (std::size_t i = 0; i < piece.size(); ++i) segs.push_back({piece[i], piece[(i + 1) % piece.size()]});
    }
    std::vector<Vec2> verts;
    for (const Seg& s : segs) verts.push_back(s.a);
    std::vector<Seg> subs;
    const double tol2 = tol * tol;
    for (const Seg& s : segs) {
        const Vec2 d = s.b - s.a;
        const double len2 = d.dot(d);
        if (!(len2 > tol2)) continue;
        std::vector<std::pair<double, Vec2>> cuts;
        for (Vec2 v : verts) {
            const double t = (v - s.a).dot(d) / len2;
            if (t > 1e-9 && t < 0.999999999 && v.distance(s.a + d * t) < tol) cuts.push_back({t, v});
        }
        std::sort(cuts.begin(), cuts.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        Vec2 start = s.a;
        for (const auto& [t, v] : cuts)
            if (v.distance(start) > tol) {
                subs.push_back({start, v});
                start = v;
            }
        if (s.b.distance(start) > tol) subs.push_back({start, s.b});
    }
    std::vector<bool> alive(subs.size(), true);
    for (std::size_t i = 0; i < subs.size(); ++i) {
        if (!alive[i]) continue;
        for (std::size_t j = i + 1; j < subs.size(); ++j)
            if (alive[j] && subs[i].a.distance(subs[j].b) < tol && subs[i].b.distance(subs[j].a) < tol) {
                alive[i] = alive[j] = false;
                break;
            }
    }
    std::vector<Seg> live;
    for (std::size_t i = 0; i < subs.size(); ++i)
        if (alive[i]) live.push_back(subs[i]);
    if (live.size() < 3) return std::nullopt;
    std::vector<bool> taken(live.size(), false);
    std::vector<std::vector<Vec2>> loops;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        std::vector<Vec2> chain{live[i].a};
        std::size_t cur = i, links = 1;
        bool closed = false;
        while (true) {
            const Vec2 end = live[cur].b;
            if (end.distance(chain.front()) < tol) {
                closed = true;
                break;
            }
            if (links >= live.size()) break;
            chain.push_back(end);
            std::size_t next = live.size();
            for (std::size_t j = 0; j < live.size(); ++j)
                if (!taken[j] && live[j].a.distance(end) < tol) {
                    next = j;
                    break;
                }
            if (next == live.size()) break;
            taken[next] = true;
            cur = next;
            ++links;
        }
        if (closed) loops.push_back(std::move(chain));
    }
    if (loops.empty()) return std::nullopt;
    std::size_t best = 0;
    for (std::size_t i = 1; i < loops.size(); ++i)
        if (std::fabs(GeometryOps::signedArea(loops[i])) > std::fabs(GeometryOps::signedArea(loops[best]))) best = i;
    if (!(std::fabs(std::fabs(GeometryOps::signedArea(loops[best])) - total) <= std::max(total * 1e-6, tol2)))
        return std::nullopt;
    return removeCollinear(std::move(loops[best]), tol);
}

std::vector<Face> faces(const std::vector<Vec2>& outline) {
    for (Vec2 p : outline)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    std::vector<Vec2> pts = RG::dedupe(outline, true, 1e-9);
    if (pts.size() < 3) return {};
    const double area = GeometryOps::signedArea(pts);
    if (!(std::fabs(area) > 1e-12)) return {};
    if (area < 0) std::reverse(pts.begin(), pts.end());
    const std::size_t count = pts.size();
    std::vector<Vec2> normals(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2 d = pts[(i + 1) % count] - pts[i];
        const double len = d.length();
        normals[i] = len < 1e-9 ? Vec2{0, 0} : Vec2{-d.y, d.x} / len;
    }
    const BBox2 box(pts);
    const double S = std::max({box.width(), box.height(), 1e-9});
    const double eps = S * 1e-7, minArea = (S * 1e-9) * (S * 1e-9), slack = S * 1e-9;
    const double pieceTol = eps * 0.1, splitDist = eps * 10, mergeTol = eps * 10;

    std::vector<SkeletonLoop> front(1);
    for (std::size_t i = 0; i < count; ++i) front[0].push_back({pts[i], std::int64_t(i)});
    std::map<std::int64_t, std::vector<std::vector<Vec2>>> pieces;
    auto normalOf = [&normals](const SkeletonWV& v) { return normals[std::size_t(v.e)]; };

    for (int step = 0; step < 20000; ++step) {
        std::vector<SkeletonLoop> kept;
        for (auto& loop : front)
            if (loop.size() >= 3 && std::fabs(skeletonLoopArea(loop)) > minArea) kept.push_back(std::move(loop));
        if (kept.empty()) break;
        std::vector<std::vector<Vec2>> vel(kept.size());
        for (std::size_t l = 0; l < kept.size(); ++l) {
            const auto& loop = kept[l];
            const std::size_t m = loop.size();
            for (std::size_t k = 0; k < m; ++k)
                vel[l].push_back(skeletonVelocity(normalOf(loop[(k + m - 1) % m]), normalOf(loop[k])));
        }
        double t = std::numeric_limits<double>::infinity();
        for (std::size_t l = 0; l < kept.size(); ++l) {
            const auto& loop = kept[l];
            const auto& v = vel[l];
            const std::size_t m = loop.size();
            for (std::size_t k = 0; k < m; ++k) {
                const std::size_t j = (k + 1) % m;
                const Vec2 n = normalOf(loop[k]);
                const double r = n.y * (v[j].x - v[k].x) - n.x * (v[j].y - v[k].y);
                if (r < -1e-12) {
                    const double tk = -(n.y * (loop[j].p.x - loop[k].p.x) - n.x * (loop[j].p.y - loop[k].p.y)) / r;
                    if (tk > -slack) t = std::min(t, std::max(tk, 0.0));
                }
            }
            for (std::size_t k = 0; k < m; ++k) {
                if (!skeletonReflex(normalOf(loop[(k + m - 1) % m]), normalOf(loop[k]))) continue;
                for (std::size_t j = 0; j < m; ++j) {
                    if (j == k || (j + 1) % m == k) continue;
                    const Vec2 nj = normalOf(loop[j]);
                    const double w = 1 - nj.dot(v[k]);
                    if (!(w > 1e-12)) continue;
                    const double d = nj.dot(loop[k].p - loop[j].p);
                    if (!(d > -eps)) continue;
                    const double tk = std::max(d, 0.0) / w;
                    if (!(tk < t)) continue;
                    const std::size_t j1 = (j + 1) % m;
                    const Vec2 A = loop[j].p + v[j] * tk, B = loop[j1].p + v[j1] * tk;
                    const Vec2 AB = B - A;
                    const double len2 = AB.dot(AB);
                    if (!(len2 > 1e-24)) continue;
                    const double s = ((loop[k].p + v[k] * tk) - A).dot(AB) / len2;
                    if (s >= -1e-7 && s <= 1.0000001) t = tk;
                }
            }
        }
        if (!std::isfinite(t)) break;
        for (std::size_t l = 0; l < kept.size(); ++l) {
            auto& loop = kept[l];
            const std::size_t m = loop.size();
            std::vector<Vec2> q(m);
            for (std::size_t k = 0; k < m; ++k) q[k] = loop[k].p + vel[l][k] * t;
            for (std::size_t k = 0; k < m; ++k) {
                const std::size_t j = (k + 1) % m;
                auto piece = RG::dedupe({loop[k].p, loop[j].p, q[j], q[k]}, true, pieceTol);
                if (piece.size() >= 3 && std::fabs(GeometryOps::signedArea(piece)) > minArea)
                    pieces[loop[k].e].push_back(std::move(piece));
            }
            for (std::size_t k = 0; k < m; ++k) loop[k].p = q[k];
        }
        // Repair the topology: collapse short edges, split loops where a
        // reflex vertex reached an edge.
        std::vector<SkeletonLoop> next, stack = std::move(kept);
        std::size_t worked = 0;
        while (!stack.empty()) {
            if (++worked > 10000) break;
            SkeletonLoop loop = std::move(stack.back());
            stack.pop_back();
            if (loop.size() < 3) continue;
            bool collapsed = true;
            while (collapsed && loop.size() >= 3) {
                collapsed = false;
                for (std::size_t k = 0; k < loop.size(); ++k) {
                    const std::size_t j = (k + 1) % loop.size();
                    if (loop[k].p.distance(loop[j].p) < eps) {
                        loop[j].p = (loop[k].p + loop[j].p) / 2;
                        loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(k));
                        collapsed = true;
                        break;
                    }
                }
            }
            if (loop.size() < 3) continue;
            const std::size_t m = loop.size();
            bool split = false;
            for (std::size_t k = 0; k < m && !split; ++k) {
                if (!skeletonReflex(normalOf(loop[(k + m - 1) % m]), normalOf(loop[k]))) continue;
                for (std::size_t j = 0; j < m; ++j) {
                    if (j == k || (j + 1) % m == k) continue;
                    if (!(GeometryOps::distance(loop[k].p, loop[j].p, loop[(j + 1) % m].p) < splitDist)) continue;
                    SkeletonLoop a, b;
                    for (std::size_t i = k;; i = (i + 1) % m) {
                        a.push_back(loop[i]);
                        if (i == j) break;
                    }
                    b.push_back({loop[k].p, loop[j].e});
                    for (std::size_t i = (j + 1) % m; i != k; i = (i + 1) % m) b.push_back(loop[i]);
                    stack.push_back(std::move(a));
                    stack.push_back(std::move(b));
                    split = true;
                    break;
                }
            }
            if (!split) next.push_back(std::move(loop));
        }
        if (next.empty()) break;
        front = std::move(next);
    }

    std::vector<Face> out;
    for (auto& [edge, list] : pieces) {
        if (auto merged = merge(list, mergeTol)) {
            out.push_back({edge, std::move(*merged)});
        } else {
            for (auto& piece : list) out.push_back({edge, std::move(piece)});
        }
    }
    return out;
}

}  // namespace zorva::StraightSkeleton
