// Join and explode.
//
// Join grows chains greedily. Each line, arc and open polyline starts as a
// chain of its own path pieces; the first unfinished chain takes the first
// remaining chain whose start or end meets one of its own ends (reversing it
// when needed) until nothing more meets it or it closes on itself. A finished
// chain of several sources becomes the simplest geometry that draws it: one
// line when every piece runs straight ahead, one arc or circle when every
// piece turns the same way round one circle, a polyline with bulges otherwise.
//
//     (0,0)→(10,0) and (20,0)→(10,0): the second is reversed and appended,
//     every piece runs along +x, so the result is the line (0,0)→(20,0).
//
// Ends meet within 1e-6 of the larger side of the pieces' box (at least 1e-6),
// so a drawing's size does not change what counts as touching. Explode is the
// reverse for compound kinds: each becomes the simple geometries it is drawn
// with.

#include "engine/Geometry/AffineGeometry.h"
#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Geometry/Modify.h"
#include "engine/Geometry/ModifySupport.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>

namespace zorva::Modify {

namespace {

struct Chain {
    std::deque<CurvePiece> pieces;  // in travel order; grows at both ends
    std::vector<std::size_t> sources;  // input indices, in the order they were taken in
    double width = 0;  // the widest source polyline's
};

bool finitePieces(const CurvePath& path) {
    return std::all_of(path.pieces.begin(), path.pieces.end(), [](const CurvePiece& p) {
        return std::isfinite(p.p0.x) && std::isfinite(p.p0.y) && std::isfinite(p.p1.x) && std::isfinite(p.p1.y);
    });
}

std::optional<Chain> chainOf(const Geometry& geometry, std::size_t index) {
    const auto* polyline = geometry.as<PolylineGeom>();
    const bool joinable = geometry.as<LineGeom>() || geometry.as<ArcGeom>() || (polyline && !polyline->closed);
    if (!joinable) return std::nullopt;
    auto path = CurvePath::make(geometry);
    // Non-finite coordinates would make every end meet every other.
    if (!path || !finitePieces(*path)) return std::nullopt;
    return Chain{{path->pieces.begin(), path->pieces.end()}, {index}, polyline ? polyline->width : 0.0};
}

std::deque<CurvePiece> reversed(std::deque<CurvePiece> pieces) {
    std::reverse(pieces.begin(), pieces.end());
    for (CurvePiece& piece : pieces) {
        std::swap(piece.p0, piece.p1);
        std::swap(piece.u0, piece.u1);
        if (piece.isArc) {
            piece.a0 += piece.sweep;
            piece.sweep = -piece.sweep;
        }
    }
    return pieces;
}

struct Joiner {
    double tol = 1e-6;

    bool meet(Vec2 a, Vec2 b) const { return a.isClose(b, tol); }

    // Takes the first chain that meets one of its ends into `chain`, tests in
    // the order: its start at our end, its end at our end, its end at our
    // start, its start at our start. Repeats until none meets or it closes.
    void grow(Chain& chain, const std::vector<Chain>& all, ModifySupport::EndGrid& grid) const {
        for (;;) {
            const Vec2 start = chain.pieces.front().p0;
            const Vec2 end = chain.pieces.back().p1;
            if (chain.pieces.size() > 1 && meet(start, end)) return;  // closed
            const auto next = grid.firstMeeting(start, end);
            if (!next) return;
            const Chain& other = all[*next];
            const Vec2 s = other.pieces.front().p0;
            const Vec2 e = other.pieces.back().p1;
            auto& into = chain.pieces;
            if (meet(s, end)) {
                into.insert(into.end(), other.pieces.begin(), other.pieces.end());
            } else if (meet(e, end)) {
                auto flipped = reversed(other.pieces);
                into.insert(into.end(), flipped.begin(), flipped.end());
            } else if (meet(e, start)) {
                into.insert(into.begin(), other.pieces.begin(), other.pieces.end());
            } else {
                auto flipped = reversed(other.pieces);
                into.insert(into.begin(), flipped.begin(), flipped.end());
            }
            chain.sources.insert(chain.sources.end(), other.sources.begin(), other.sources.end());
            chain.width = std::max(chain.width, other.width);
            grid.take(*next);
        }
    }

    std::optional<Geometry> asLine(const Chain& chain, Vec2 start, Vec2 end) const {
        for (const CurvePiece& piece : chain.pieces)
            if (piece.isArc) return std::nullopt;
        if (!((end - start).length() >= 1e-9)) return std::nullopt;
        const Vec2 d = (end - start).normalized();
        for (const CurvePiece& piece : chain.pieces) {
            const Vec2 v = piece.p1 - piece.p0;
            if (!(std::fabs(v.y * d.x - v.x * d.y) <= tol && v.dot(d) > 0)) return std::nullopt;
        }
        return Geometry(LineGeom{start, end});
    }

    std::optional<Geometry> asArc(const Chain& chain, bool closed) const {
        const CurvePiece& first = chain.pieces.front();
        const bool ccw = first.sweep >= 0;
        double total = 0;
        for (const CurvePiece& piece : chain.pieces) {
            if (!piece.isArc || !piece.center.isClose(first.center, tol) ||
                !(std::fabs(piece.radius - first.radius) <= tol) || (piece.sweep >= 0) != ccw)
                return std::nullopt;
            total += piece.sweep;
        }
        if (!closed && std::fabs(total) < kTwoPi)
            return ModifySupport::arcPiece(first.center, first.radius, first.a0, total).geometry();
        if (closed && std::fabs(std::fabs(total) - kTwoPi) < 1e-6) return Geometry(CircleGeom{first.center, first.radius});
        return std::nullopt;
    }

    Geometry finish(const Chain& chain, const std::vector<Geometry>& inputs) const {
        if (chain.sources.size() == 1) return inputs[chain.sources.front()];
        const Vec2 start = chain.pieces.front().p0;
        const Vec2 end = chain.pieces.back().p1;
        const bool closed = meet(start, end);
        if (!closed)
            if (auto line = asLine(chain, start, end)) return *line;
        if (auto arc = asArc(chain, closed)) return *arc;
        PolylineGeom polyline;
        polyline.vertices = ModifySupport::vertices({chain.pieces.begin(), chain.pieces.end()}, closed);
        polyline.closed = closed;
        polyline.width = chain.width;
        return Geometry(std::move(polyline));
    }
};

}  // namespace

std::vector<Geometry> join(const std::vector<Geometry>& geometries) { return join(geometries, nullptr); }

std::vector<Geometry> join(const std::vector<Geometry>& geometries, std::vector<std::vector<std::size_t>>* sources) {
    std::vector<Chain> chains;
    std::vector<std::size_t> passed;
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        if (auto chain = chainOf(geometries[i], i))
            chains.push_back(std::move(*chain));
        else
            passed.push_back(i);
    }

    BBox2 box;
    for (const Chain& chain : chains)
        for (const CurvePiece& piece : chain.pieces) box.add(piece.bounds());
    const double side = box.isEmpty() ? 0 : std::max(box.width(), box.height());
    Joiner joiner;
    joiner.tol = 1e-6 * (side >= 1 ? side : 1.0);
    std::vector<std::pair<Vec2, Vec2>> ends;
    ends.reserve(chains.size());
    for (const Chain& chain : chains) ends.emplace_back(chain.pieces.front().p0, chain.pieces.back().p1);
    ModifySupport::EndGrid grid(std::move(ends), box.isEmpty() ? Vec2::zero : box.min, joiner.tol);

    std::vector<Geometry> out;
    if (sources) sources->clear();
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (grid.taken(i)) continue;
        grid.take(i);
        Chain chain = chains[i];
        joiner.grow(chain, chains, grid);
        out.push_back(joiner.finish(chain, geometries));
        if (sources) sources->push_back(chain.sources);
    }
    for (std::size_t i : passed) {
        out.push_back(geometries[i]);
        if (sources) sources->push_back({i});
    }
    return out;
}

// ---- explode ---------------------------------------------------------------------

namespace {

Geometry solidFill(const std::vector<Vec2>& polygon) {
    HatchGeom hatch;
    std::vector<PolyVertex> loop;
    for (Vec2 p : polygon) loop.push_back({p, 0});
    hatch.loops.push_back(std::move(loop));
    hatch.pattern = "SOLID";
    hatch.scale = 1;
    hatch.angle = 0;
    return Geometry(std::move(hatch));
}

TextGeom plainText(Vec2 position, double height, const std::string& content, HAlign halign) {
    TextGeom text;
    text.position = position;
    text.height = height;
    text.content = content;
    text.style = "Standard";
    text.halign = halign;
    text.valign = VAlign::middle;
    return text;
}

std::vector<Geometry> explodeDimension(const DimensionGeom& dimension, const ZorvaDocument& doc) {
    const DimensionPrimitives drawn = GeometryServices::dimensionPrimitives(dimension, doc.dimStyle(dimension.style));
    std::vector<Geometry> out;
    for (const PointRun& run : drawn.lines) {
        if (run.size() == 2)
            out.push_back(Geometry(LineGeom{run[0], run[1]}));
        else if (run.size() > 2)
            out.push_back(Geometry(PolylineGeom::fromPoints(run, false)));
    }
    for (const PointRun& arrow : drawn.arrows) {
        if (arrow.size() == 2)
            out.push_back(Geometry(LineGeom{arrow[0], arrow[1]}));
        else if (arrow.size() > 2)
            out.push_back(solidFill(arrow));
    }
    if (drawn.text) out.push_back(Geometry(*drawn.text));
    return out;
}

std::vector<Geometry> explodeLeader(const LeaderGeom& leader) {
    std::vector<Geometry> out;
    const auto& pts = leader.points;
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (!pts[i - 1].isClose(pts[i], 1e-12)) out.push_back(Geometry(LineGeom{pts[i - 1], pts[i]}));
    if (!pts.empty() && !leader.text.empty()) {
        const Vec2 last = pts.back();
        const bool rightwards = pts.size() < 2 || !(last.x < pts[pts.size() - 2].x);
        const Vec2 offset{(rightwards ? 0.5 : -0.5) * leader.textHeight, 0};
        out.push_back(Geometry(plainText(last + offset, leader.textHeight, leader.text,
                                         rightwards ? HAlign::left : HAlign::right)));
    }
    return out;
}

std::vector<Geometry> explodeTable(const TableGeom& table) {
    std::vector<Geometry> out;
    const Vec2 o = table.origin;
    const double h = table.rowHeight;
    const double rows = double(table.cells.size());
    double total = 0;
    for (double w : table.columnWidths) total += w;

    out.push_back(Geometry(LineGeom{o, {o.x + total, o.y}}));
    for (std::size_t i = 1; i <= table.cells.size(); ++i) {
        const double y = o.y - double(i) * h;
        out.push_back(Geometry(LineGeom{{o.x, y}, {o.x + total, y}}));
    }
    const double bottom = o.y - rows * h;
    out.push_back(Geometry(LineGeom{o, {o.x, bottom}}));
    double x = o.x;
    for (double w : table.columnWidths) {
        x += w;
        out.push_back(Geometry(LineGeom{{x, o.y}, {x, bottom}}));
    }

    for (std::size_t i = 0; i < table.cells.size(); ++i) {
        double left = o.x;
        const auto& row = table.cells[i];
        for (std::size_t j = 0; j < row.size() && j < table.columnWidths.size(); ++j) {
            const double w = table.columnWidths[j];
            if (!row[j].empty()) {
                const Vec2 centre{left + w / 2, o.y - (double(i) + 0.5) * h};
                out.push_back(Geometry(plainText(centre, table.textHeight, row[j], HAlign::center)));
            }
            left += w;
        }
    }
    return out;
}

std::optional<std::vector<Geometry>> explodeInsert(const InsertGeom& insert, const ZorvaDocument& doc) {
    const auto& blocks = *doc.blocks;
    const auto found = blocks.find(insert.block);
    if (found == blocks.end()) return std::nullopt;
    const Block& block = found->second;
    // Block points are taken relative to the base point, then placed.
    const Transform2D placement = insert.transform() * Transform2D::translation(-block.basePoint);
    std::vector<Geometry> out;
    out.reserve(block.entities.size());
    for (const Entity& entity : block.entities) out.push_back(GeometryTransform::apply(entity.geometry, placement));
    return out;
}

}  // namespace

std::optional<std::vector<Geometry>> explode(const Geometry& geometry, const ZorvaDocument& doc) {
    if (geometry.kind() == Geometry::Kind::polyline) {
        // A closed polyline's path includes its closing segment.
        const auto path = CurvePath::make(geometry);
        if (!path) return std::nullopt;
        std::vector<Geometry> out;
        out.reserve(path->pieces.size());
        for (const CurvePiece& piece : path->pieces) out.push_back(piece.geometry());
        return out;
    }
    if (const auto* dimension = geometry.as<DimensionGeom>()) return explodeDimension(*dimension, doc);
    if (const auto* hatch = geometry.as<HatchGeom>()) {
        std::vector<Geometry> out;
        for (const auto& loop : hatch->loops)
            if (loop.size() >= 2) out.push_back(Geometry(PolylineGeom{loop, true, 0}));
        return out;
    }
    if (const auto* insert = geometry.as<InsertGeom>()) return explodeInsert(*insert, doc);
    if (const auto* leader = geometry.as<LeaderGeom>()) return explodeLeader(*leader);
    if (const auto* table = geometry.as<TableGeom>()) return explodeTable(*table);
    return std::nullopt;
}

}  // namespace zorva::Modify
