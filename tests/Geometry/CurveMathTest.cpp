#include "engine/Geometry/CurveMath.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::arcPiece;
using GeometryTesting::expectNear;
using GeometryTesting::kNaN;
using GeometryTesting::segment;

CurvePath checkedPath(const Geometry& g) {
    auto p = CurvePath::make(g);
    EXPECT_TRUE(p.has_value());
    return p.value_or(CurvePath{});
}

PolylineGeom squarePolyline(bool closed = true) {
    return PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, closed);
}

// ---- pieces ------------------------------------------------------------------

TEST(CurvePieceTest, ParamProjectsOntoTheCarrierWithoutClamping) {
    const CurvePiece line = segment({0, 0}, {10, 0});
    const CurvePiece quarter = arcPiece({0, 0}, 1, 0, kPi / 2);
    const CurvePiece clockwise = arcPiece({0, 0}, 1, kPi / 2, -kPi / 2);
    struct Case {
        const CurvePiece* piece;
        Vec2 point;
        double t;
    } cases[] = {
        {&line, {5, 3}, 0.5},
        {&line, {-5, 0}, -0.5},
        {&line, {15, -1}, 1.5},
        {&quarter, Vec2::polar(2, kPi / 4), 0.5},
        {&quarter, Vec2::polar(1, -0.1), -0.1 / (kPi / 2)},      // a little before the start
        {&quarter, Vec2::polar(1, kPi / 2 + 0.1), 1 + 0.1 / (kPi / 2)},  // a little past the end
        {&quarter, Vec2::polar(1, kPi), 1 + (kPi / 2) / (kPi / 2)},  // nearer the end
        {&quarter, Vec2::polar(1, 1.5 * kPi - 0.2), -(kPi / 2 + 0.2) / (kPi / 2)},  // nearer the start
        {&clockwise, Vec2::polar(1, kPi / 4), 0.5},
        {&clockwise, Vec2::polar(1, kPi / 2 + 0.1), -0.1 / (kPi / 2)},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.piece->param(c.point), c.t, 1e-12) << c.point.description();
    EXPECT_EQ(segment({1, 1}, {1, 1}).param({5, 5}), 0);
    EXPECT_EQ(arcPiece({0, 0}, 1, 0, 0).param({0, 1}), 0);
}

TEST(CurvePieceTest, ClosestPointTangentAndTolerance) {
    const CurvePiece line = segment({0, 0}, {10, 0});
    expectNear(line.closestPoint({-3, 4}), {0, 0});
    expectNear(line.closestPoint({4, 4}), {4, 0});
    const CurvePiece cw = arcPiece({0, 0}, 2, kPi / 2, -kPi / 2);
    expectNear(cw.closestPoint({5, 5}), Vec2::polar(2, kPi / 4));
    expectNear(cw.closestPoint({-1, 0.1}), {0, 2});
    // Clockwise travel points the tangent the other way round the circle.
    expectNear(cw.tangent(0), {1, 0});
    expectNear(arcPiece({0, 0}, 2, 0, kPi).tangent(0), {0, 1});
    expectNear(line.tangent(0.3), {1, 0});
    expectNear(segment({1, 1}, {1, 1}).tangent(0), {0, 0});

    EXPECT_DOUBLE_EQ(line.paramEps(), 1e-9);  // 1e-8 / 10 is below the floor
    EXPECT_DOUBLE_EQ(segment({0, 0}, {0.5, 0}).paramEps(), 2e-8);
    EXPECT_EQ(segment({0, 0}, {1e-13, 0}).paramEps(), 10000);
}

TEST(CurvePieceTest, SubKeepsExactEndsAndMapsTheSourceRange) {
    CurvePiece chord = segment({0, 0}, {3, 0.1});
    chord.approx = true;
    chord.u0 = 2;
    chord.u1 = 4;
    chord.tag = 7;
    const CurvePiece half = chord.sub(0.5, 1);
    EXPECT_EQ(half.p1, chord.p1);
    EXPECT_DOUBLE_EQ(half.u0, 3);
    EXPECT_DOUBLE_EQ(half.u1, 4);
    EXPECT_TRUE(half.approx);
    EXPECT_EQ(half.tag, 7);
    EXPECT_EQ(chord.sub(1, 0).p0, chord.p1);  // reversed range
    EXPECT_EQ(chord.sub(1, 0).p1, chord.p0);

    const CurvePiece arc = arcPiece({1, 1}, 2, 0.3, 2);
    const CurvePiece part = arc.sub(0, 0.5);
    EXPECT_EQ(part.p0, arc.p0);
    EXPECT_DOUBLE_EQ(part.sweep, 1);
    expectNear(part.p1, Vec2{1, 1} + Vec2::polar(2, 1.3));
}

TEST(CurvePieceTest, WithEndAndWithStartMoveOneEndAlongTheCarrier) {
    const CurvePiece line = segment({0, 0}, {10, 0});
    auto longer = line.withEnd({15, 0});
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->p0, line.p0);
    EXPECT_EQ(longer->p1, Vec2(15, 0));
    EXPECT_FALSE(line.withEnd({-1, 0}));  // behind the start
    EXPECT_FALSE(line.withEnd({0, 0}));
    EXPECT_FALSE(line.withStart({10, 0}));
    auto later = line.withStart({-2, 0});
    ASSERT_TRUE(later);
    EXPECT_EQ(later->p0, Vec2(-2, 0));

    const CurvePiece arc = arcPiece({0, 0}, 1, 0, kPi / 2);
    auto trimmed = arc.withEnd(Vec2::polar(1, kPi / 4));
    ASSERT_TRUE(trimmed);
    EXPECT_NEAR(trimmed->sweep, kPi / 4, 1e-12);
    auto started = arc.withStart(Vec2::polar(1, kPi / 4));
    ASSERT_TRUE(started);
    EXPECT_NEAR(started->a0, kPi / 4, 1e-12);
    EXPECT_NEAR(started->sweep, kPi / 4, 1e-12);

    // A chord made exact forgets its source range.
    CurvePiece chord = line;
    chord.approx = true;
    chord.u1 = 1;
    EXPECT_FALSE(chord.withEnd({5, 0})->approx);
    EXPECT_EQ(chord.withEnd({5, 0})->u1, 0);

    const CurvePiece tiny = segment({0, 0}, {1e-13, 0});
    for (Vec2 p : {Vec2{5, 0}, Vec2{-5, 0}, Vec2{0, 0}}) {
        EXPECT_FALSE(tiny.withEnd(p));
        EXPECT_FALSE(tiny.withStart(p));
    }
}

TEST(CurvePieceTest, BoundsIncludeTheAxisExtremesTheArcPasses) {
    struct Case {
        CurvePiece piece;
        BBox2 box;
    } cases[] = {
        {segment({3, 1}, {-1, 4}), {{-1, 1}, {3, 4}}},
        {arcPiece({0, 0}, 1, 0, kPi / 2), {{0, 0}, {1, 1}}},
        {arcPiece({0, 0}, 1, kPi / 4, kPi / 2), {{-std::sqrt(0.5), std::sqrt(0.5)}, {std::sqrt(0.5), 1}}},
        {arcPiece({0, 0}, 1, kPi / 2, -kPi), {{0, -1}, {1, 1}}},  // clockwise through angle 0
        {arcPiece({5, 5}, 2, 1, kTwoPi), {{3, 3}, {7, 7}}},
    };
    for (const Case& c : cases) {
        const BBox2 box = c.piece.bounds();
        expectNear(box.min, c.box.min);
        expectNear(box.max, c.box.max);
    }
}

TEST(CurvePieceTest, GeometryAndBulge) {
    const Geometry cw = arcPiece({0, 0}, 1, kPi / 2, -kPi / 2).geometry();
    ASSERT_TRUE(cw.as<ArcGeom>());
    EXPECT_NEAR(cw.as<ArcGeom>()->start, 0, 1e-12);
    EXPECT_NEAR(cw.as<ArcGeom>()->end, kPi / 2, 1e-12);
    EXPECT_EQ(segment({1, 2}, {3, 4}).geometry(), Geometry(LineGeom{{1, 2}, {3, 4}}));

    const CurvePiece half = CurvePiece::bulge({0, 0}, {2, 0}, 1);
    EXPECT_TRUE(half.isArc);
    expectNear(half.center, {1, 0});
    EXPECT_NEAR(half.sweep, kPi, 1e-12);
    expectNear(half.point(0.5), {1, -1});  // counter-clockwise from (0,0) to (2,0) dips below
    EXPECT_EQ(half.p1, Vec2(2, 0));

    // A three-quarter turn: the centre lies across the chord.
    const CurvePiece major = CurvePiece::bulge({0, 0}, {2, 0}, std::tan(1.5 * kPi / 4));
    EXPECT_LT(major.center.y, 0);  // a minor arc would have it above
    EXPECT_NEAR(major.length(), 1.5 * kPi * major.radius, 1e-12);
    expectNear(major.point(1), {2, 0});

    EXPECT_FALSE(CurvePiece::bulge({0, 0}, {2, 0}, 1e-13).isArc);
    EXPECT_FALSE(CurvePiece::bulge({0, 0}, {0, 0}, 1).isArc);
    EXPECT_FALSE(CurvePiece::bulge({0, 0}, {2, 0}, kNaN).isArc);
}

// ---- making paths ------------------------------------------------------------

TEST(CurvePathMakeTest, ExactKinds) {
    const CurvePath circle = checkedPath(CircleGeom{{1, 1}, 2});
    EXPECT_EQ(circle.kind, CurvePath::Kind::circle);
    EXPECT_TRUE(circle.closed);
    ASSERT_EQ(circle.pieces.size(), 1u);
    EXPECT_DOUBLE_EQ(circle.pieces[0].sweep, kTwoPi);
    EXPECT_EQ(circle.pieces[0].p0, Vec2(3, 1));

    const CurvePath full = checkedPath(ArcGeom{{0, 0}, 1, 0.5, 0.5});
    EXPECT_EQ(full.kind, CurvePath::Kind::arc);
    EXPECT_FALSE(full.closed);
    EXPECT_DOUBLE_EQ(full.pieces[0].sweep, kTwoPi);

    EXPECT_DOUBLE_EQ(checkedPath(ArcGeom{{0, 0}, 1, 3, 1}).pieces[0].sweep, kTwoPi - 2);

    PolylineGeom poly = PolylineGeom::fromPoints({{0, 0}, {5, 0}, {5, 0}, {5, 5}}, false);
    poly.width = 0.5;
    const CurvePath repeated = checkedPath(poly);
    ASSERT_EQ(repeated.pieces.size(), 2u);
    EXPECT_EQ(repeated.pieces[0].tag, 0);
    EXPECT_EQ(repeated.pieces[1].tag, 2);
    EXPECT_EQ(repeated.polyWidth, 0.5);

    for (const Geometry& degenerate :
         {Geometry(LineGeom{{1, 1}, {1, 1}}), Geometry(CircleGeom{{0, 0}, 1e-9}), Geometry(CircleGeom{{0, 0}, kNaN}),
          Geometry(ArcGeom{{0, 0}, 0, 0, 1}), Geometry(PolylineGeom::fromPoints({{2, 2}}, true)),
          Geometry(PolylineGeom::fromPoints({{2, 2}, {2, 2}}, true)), Geometry(Vec2{1, 1}),
          Geometry(TextGeom{.height = 2, .content = "A"})}) {
        EXPECT_FALSE(CurvePath::make(degenerate)) << degenerate.typeName();
    }
}

TEST(CurvePathMakeTest, EllipsesAreChordsWithTheirSourceRange) {
    const EllipseGeom whole{{0, 0}, {10, 0}, 0.5, 1, 1 + kTwoPi - 1e-10};
    const CurvePath closed = checkedPath(whole);
    EXPECT_TRUE(closed.closed);
    EXPECT_EQ(closed.kind, CurvePath::Kind::ellipse);
    EXPECT_DOUBLE_EQ(closed.pieces.back().u1 - closed.pieces.front().u0, kTwoPi);

    const CurvePath half = checkedPath(EllipseGeom{{0, 0}, {10, 0}, 0.5, 0, kPi});
    EXPECT_FALSE(half.closed);
    EXPECT_GE(half.pieces.size(), 64u);
    for (std::size_t i = 0; i < half.pieces.size(); ++i) {
        const CurvePiece& chord = half.pieces[i];
        EXPECT_TRUE(chord.approx);
        EXPECT_EQ(chord.tag, int(i));
        expectNear(chord.p0, half.eval(chord.u0), 1e-12);
        if (i > 0) {
            EXPECT_EQ(chord.p0, half.pieces[i - 1].p1);
        }
    }
    expectNear(half.pieces.back().p1, {-10, 0});
    // A huge ellipse is capped.
    EXPECT_EQ(checkedPath(EllipseGeom{{0, 0}, {1e9, 0}, 0.5, 0, kTwoPi}).pieces.size(), 1440u);
}

TEST(CurvePathMakeTest, Splines) {
    SplineGeom fit;
    fit.controlPoints = {{7, 7}};
    fit.fitPoints = {{0, 0}, {8, 4}};
    const CurvePath line = checkedPath(fit);
    EXPECT_EQ(line.kind, CurvePath::Kind::spline);
    ASSERT_EQ(line.pieces.size(), 16u);
    for (const CurvePiece& chord : line.pieces) {
        EXPECT_NEAR(chord.p0.cross(Vec2{8, 4}), 0, 1e-9);
        EXPECT_NEAR(chord.p1.cross(Vec2{8, 4}), 0, 1e-9);
    }
    expectNear(line.pieces.back().p1, {8, 4});

    SplineGeom cubic;
    cubic.degree = 3;
    cubic.controlPoints = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}};
    auto eval = CurvePath::splineEvaluator(cubic);
    ASSERT_TRUE(eval);
    EXPECT_EQ(eval->samples, 32);  // max(16 * (5 - 3), 32)
    EXPECT_EQ(eval->u0, 0);
    EXPECT_EQ(eval->u1, 1);
    EXPECT_EQ(eval->f(1), Vec2(6, 1));
    EXPECT_EQ(eval->f(0), Vec2(0, 0));
    EXPECT_EQ(checkedPath(cubic).pieces.size(), 32u);

    // A closed fit-point spline wraps round and closes its path.
    SplineGeom loop;
    loop.fitPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    loop.closed = true;
    const CurvePath ring = checkedPath(loop);
    EXPECT_TRUE(ring.closed);
    EXPECT_EQ(ring.pieces.size(), 64u);

    SplineGeom bad;
    bad.controlPoints = {{0, 0}, {1, 1}};
    bad.knots = {0, 0, 0, 0};  // u0 == u1
    bad.degree = 1;
    EXPECT_FALSE(CurvePath::splinePath(bad));
    EXPECT_FALSE(CurvePath::splinePath(SplineGeom{}));
}

// ---- path queries ------------------------------------------------------------

TEST(CurvePathQueryTest, IndexExtendsTheEndPieces) {
    const CurvePath p = checkedPath(squarePolyline(false));  // three pieces
    struct Case {
        double s;
        PathIndex at;
    } cases[] = {{-0.5, {0, -0.5}}, {0, {0, 0}}, {1.25, {1, 0.25}}, {3, {2, 1}}, {3.3, {2, 1.3}}};
    for (const Case& c : cases) {
        const PathIndex at = p.index(c.s);
        EXPECT_EQ(at.piece, c.at.piece) << c.s;
        EXPECT_NEAR(at.t, c.at.t, 1e-12) << c.s;
    }
    expectNear(p.point(-0.5), {-5, 0});
    expectNear(p.point(3.3), {-3, 10});
    EXPECT_EQ(CurvePath{}.index(2.5), PathIndex{});
    EXPECT_EQ(p.index(1e300).piece, 2);  // clamped, not cast out of range
}

TEST(CurvePathQueryTest, LengthsAndParametersAtLengths) {
    PolylineGeom poly = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 5}}, false);
    poly.vertices[1].bulge = 1;  // a half circle of radius 2.5
    const CurvePath p = checkedPath(poly);
    const double arc = kPi * 2.5;
    EXPECT_NEAR(p.length(), 10 + arc, 1e-12);
    EXPECT_NEAR(p.lengthAt(1.5), 10 + arc / 2, 1e-12);
    EXPECT_NEAR(p.paramAtLength(5), 0.5, 1e-12);
    EXPECT_NEAR(p.paramAtLength(10 + arc / 4), 1.25, 1e-12);
    EXPECT_EQ(p.paramAtLength(100), 2);
    EXPECT_EQ(p.paramAtLength(-3), 0);
}

TEST(CurvePathQueryTest, ClosestPrefersTheEarlierOfEquallyNearPieces) {
    const CurvePath p = checkedPath(squarePolyline(true));
    const PathClosest corner = p.closest({11, -1});  // nearest to the corner (10, 0)
    EXPECT_EQ(corner.s, 1);  // piece 0's end wins over piece 1's start
    EXPECT_EQ(corner.point, Vec2(10, 0));
    EXPECT_NEAR(corner.dist, std::sqrt(2.0), 1e-12);
    const PathClosest middle = p.closest({5, 5});  // equidistant from all four sides
    EXPECT_NEAR(middle.s, 0.5, 1e-12);
    EXPECT_EQ(CurvePath{}.closest({1, 1}), PathClosest{});
    EXPECT_NEAR(checkedPath(CircleGeom{{0, 0}, 2}).closest({0, -5}).s, 0.75, 1e-12);
}

TEST(CurvePathQueryTest, SubPiecesNeverAddZeroLengthPieces) {
    const CurvePath p = checkedPath(squarePolyline(false));
    EXPECT_TRUE(p.subPieces(1, 1).empty());
    EXPECT_TRUE(p.subPieces(2, 1).empty());
    const auto parts = p.subPieces(0.5, 2);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].p0, Vec2(5, 0));
    EXPECT_EQ(parts[1].p1, Vec2(10, 10));
    EXPECT_EQ(p.subPieces(-1, 0.5).size(), 1u);
    EXPECT_EQ(p.subPieces(2.5, 9).size(), 1u);
}

TEST(CurvePathQueryTest, GeometryOfARangeKeepsThePathsKind) {
    const Geometry arc = *checkedPath(CircleGeom{{0, 0}, 1}).geometry(0.75, 0.25);
    ASSERT_TRUE(arc.as<ArcGeom>());
    EXPECT_NEAR(arc.as<ArcGeom>()->start, 1.5 * kPi, 1e-12);
    EXPECT_NEAR(arc.as<ArcGeom>()->end, kPi / 2, 1e-12);

    const Geometry across = *checkedPath(squarePolyline(true)).geometry(2.5, 0.5);
    const auto* poly = across.as<PolylineGeom>();
    ASSERT_TRUE(poly);
    EXPECT_FALSE(poly->closed);
    ASSERT_EQ(poly->vertices.size(), 4u);
    EXPECT_EQ(poly->vertices[0].p, Vec2(5, 10));
    EXPECT_EQ(poly->vertices[1].p, Vec2(0, 10));
    EXPECT_EQ(poly->vertices[2].p, Vec2(0, 0));
    EXPECT_EQ(poly->vertices[3].p, Vec2(5, 0));

    const Geometry line = *checkedPath(LineGeom{{0, 0}, {10, 0}}).geometry(0.2, 0.7);
    EXPECT_EQ(line, Geometry(LineGeom{{2, 0}, {7, 0}}));
    EXPECT_FALSE(checkedPath(LineGeom{{0, 0}, {10, 0}}).geometry(0.5, 0.5));
    EXPECT_FALSE(checkedPath(LineGeom{{0, 0}, {10, 0}}).geometry(0.7, 0.2));  // open paths do not wrap

    // Bulged pieces come back with their bulge.
    PolylineGeom bulged = PolylineGeom::fromPoints({{0, 0}, {2, 0}, {2, 2}}, false);
    bulged.vertices[0].bulge = 1;
    const Geometry part = *checkedPath(bulged).geometry(0, 2);
    EXPECT_NEAR(part.as<PolylineGeom>()->vertices[0].bulge, 1, 1e-12);

    const EllipseGeom e{{0, 0}, {4, 0}, 0.5, 0, kTwoPi};
    const CurvePath ep = checkedPath(e);
    const Geometry quarter = *ep.geometry(0, double(ep.pieces.size()) / 4);
    const auto* piece = quarter.as<EllipseGeom>();
    ASSERT_TRUE(piece);
    EXPECT_NEAR(piece->start, 0, 1e-12);
    EXPECT_NEAR(piece->end, kPi / 2, 1e-12);
    const Geometry whole = *ep.geometry(3, 3);  // wraps the seam: the whole ellipse
    EXPECT_NEAR(whole.as<EllipseGeom>()->end - whole.as<EllipseGeom>()->start, kTwoPi, 1e-12);

    SplineGeom s;
    s.controlPoints = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    const CurvePath sp = checkedPath(s);
    const Geometry subRange = *sp.geometry(4, 12);
    const auto* sub = subRange.as<SplineGeom>();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->fitPoints.size(), 9u);
    EXPECT_EQ(sub->fitPoints.front(), sp.pieces[4].p0);
    EXPECT_EQ(sub->fitPoints.back(), sp.pieces[11].p1);
    EXPECT_TRUE(sub->controlPoints.empty());
    EXPECT_TRUE(sp.geometry(4, 5)->as<LineGeom>());
}

// ---- all paths of a geometry -------------------------------------------------

TEST(CurvePathAllTest, AnnotationsBecomeOutlinePaths) {
    const auto text = CurvePath::all(TextGeom{.position = {0, 0}, .height = 2, .content = "AB"});
    ASSERT_EQ(text.size(), 1u);
    EXPECT_TRUE(text[0].closed);
    EXPECT_EQ(text[0].kind, CurvePath::Kind::other);
    EXPECT_EQ(text[0].pieces.size(), 4u);

    EXPECT_EQ(CurvePath::all(LeaderGeom{.points = {{0, 0}, {5, 5}, {10, 5}}})[0].pieces.size(), 2u);
    HatchGeom hatch;
    hatch.loops = {squarePolyline().vertices, {{{2, 2}, 0}, {{3, 2}, 0}, {{3, 3}, 0}}};
    EXPECT_EQ(CurvePath::all(hatch).size(), 2u);
    EXPECT_TRUE(CurvePath::all(LineGeom{{1, 1}, {1, 1}}).empty());
    EXPECT_TRUE(CurvePath::all(Vec2{1, 1}).empty());
    DimensionGeom dim{.kind = DimKind::aligned, .points = {{0, 0}, {10, 0}, {10, 5}}};
    EXPECT_FALSE(CurvePath::all(dim).empty());
}

TEST(CurvePathAllTest, InsertsPlaceTheirBlocksAndStopAtDepthEight) {
    ZorvaDocument doc;
    Block unit{.name = "U", .basePoint = {1, 0}};
    unit.entities.push_back(Entity{.id = 1, .geometry = CircleGeom{{1, 0}, 1}});
    doc.blocks.mut()["U"] = unit;
    InsertGeom stretched{.block = "U", .position = {10, 10}, .scale = {2, 1}};
    const auto placed = CurvePath::all(stretched, &doc);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].kind, CurvePath::Kind::ellipse);  // a stretched circle
    ASSERT_TRUE(placed[0].ellipse);
    expectNear(placed[0].ellipse->center, {10, 10});
    expectNear(placed[0].ellipse->majorAxis, {2, 0});
    EXPECT_TRUE(CurvePath::all(stretched).empty());  // no document, no blocks
    EXPECT_TRUE(CurvePath::all(InsertGeom{.block = "missing"}, &doc).empty());

    // A block that holds a circle and inserts itself: one circle per level.
    Block self{.name = "S"};
    self.entities.push_back(Entity{.id = 2, .geometry = CircleGeom{{0, 0}, 5}});
    self.entities.push_back(Entity{.id = 3, .geometry = InsertGeom{.block = "S", .position = {1, 0}}});
    doc.blocks.mut()["S"] = self;
    EXPECT_EQ(CurvePath::all(InsertGeom{.block = "S"}, &doc).size(), 8u);
}

TEST(CurvePathTest, BadNumbersNeverCrash) {
    const double big = 1e300;
    for (const Geometry& g :
         {Geometry(LineGeom{{kNaN, 0}, {1, 1}}), Geometry(ArcGeom{{0, 0}, 1, kNaN, 2}),
          Geometry(EllipseGeom{{0, 0}, {kNaN, 1}, 0.5, 0, 1}), Geometry(EllipseGeom{{0, 0}, {3, 1}, 0.5, 0, kNaN}),
          Geometry(PolylineGeom::fromPoints({{0, 0}, {kNaN, kNaN}, {big, -big}}, true)),
          Geometry(CircleGeom{{big, big}, big}), Geometry(ArcGeom{{0, 0}, kInfinity, 0, 1})}) {
        for (const CurvePath& p : CurvePath::all(g)) {
            (void)p.length();
            (void)p.closest({1, 1});
            (void)p.point(kNaN);
            (void)p.subPieces(kNaN, 2);
            (void)p.geometry(0.5, kNaN);
            (void)p.paramAtLength(kNaN);
        }
    }
    SplineGeom s;
    s.controlPoints = {{0, 0}, {kNaN, 1}, {2, 0}};
    s.knots = {0, 0, kNaN, 1, 1, 1};
    (void)CurvePath::all(s);
    s.fitPoints = {{0, 0}, {1, 1}};
    s.controlPoints.clear();
    EXPECT_TRUE(CurvePath::splineEvaluator(s));
    (void)CurvePath::splineEvaluator(s)->f(kNaN);
}

}  // namespace
}  // namespace zorva
