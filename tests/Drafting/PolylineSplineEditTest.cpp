// The vertex edits of polylines and the spline editing tools.

#include "engine/Drafting/PolylineEdit.h"
#include "engine/Drafting/SplineTools.h"
#include "engine/Model/Entity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

std::vector<Vec2> pointsOf(const PolylineGeom& p) {
    std::vector<Vec2> out;
    for (const PolyVertex& v : p.vertices) out.push_back(v.p);
    return out;
}

void expectNear(Vec2 got, Vec2 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

const PolylineGeom kSquare = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
const PolylineGeom kOpen4 = PolylineGeom::fromPoints({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false);

TEST(PolylineEdit, SegmentsAndArcs) {
    const PolylineGeom one = PolylineGeom::fromPoints({{0, 0}}, false);
    EXPECT_EQ(PolylineEdit::segmentCount(one), 0u);
    EXPECT_EQ(PolylineEdit::nearestSegment(one, {0, 0}), std::nullopt);
    EXPECT_EQ(PolylineEdit::setSegment(one, 0, std::nullopt), std::nullopt);
    EXPECT_EQ(PolylineEdit::segmentCount(kSquare), 4u);
    EXPECT_EQ(PolylineEdit::nearestSegment(kSquare, {-1, 5}), 3u);  // the closing segment
    const auto bent = PolylineEdit::setSegment(kSquare, 3, Vec2{-5, 5});
    ASSERT_TRUE(bent);
    EXPECT_NEAR(bent->vertices[3].bulge, 1, 1e-12);  // (0,10) to (0,0) through (-5,5): counter-clockwise
    EXPECT_EQ(PolylineEdit::setSegment(kSquare, 3, Vec2{0, 20}), std::nullopt);
    EXPECT_EQ(PolylineEdit::setSegment(kSquare, 4, std::nullopt), std::nullopt);
}

TEST(PolylineEdit, VertexEdits) {
    EXPECT_EQ(pointsOf(*PolylineEdit::insertAfter(kSquare, 3, {5, -1})).back(), (Vec2{5, -1}));
    EXPECT_EQ(PolylineEdit::insertAfter(kOpen4, 3, {5, 5}), std::nullopt);
    EXPECT_EQ(PolylineEdit::moveVertex(kOpen4, 4, {0, 0}), std::nullopt);
    EXPECT_EQ(PolylineEdit::straighten(kOpen4, 3, 1), PolylineEdit::straighten(kOpen4, 1, 3));
    EXPECT_EQ(pointsOf(*PolylineEdit::straighten(kOpen4, 3, 1)), (std::vector<Vec2>{{0, 0}, {1, 0}, {3, 0}}));
    EXPECT_EQ(PolylineEdit::straighten(kOpen4, 2, 2), std::nullopt);

    EXPECT_TRUE(PolylineEdit::breakBetween(kOpen4, 0, 3).empty());
    const auto two = PolylineEdit::breakBetween(kOpen4, 1, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(pointsOf(two[0]), (std::vector<Vec2>{{0, 0}, {1, 0}}));
    EXPECT_EQ(pointsOf(two[1]), (std::vector<Vec2>{{2, 0}, {3, 0}}));
    EXPECT_EQ(PolylineEdit::breakBetween(kOpen4, -1, 2), std::vector<PolylineGeom>{kOpen4});
    const auto opened = PolylineEdit::breakBetween(kSquare, 2, 2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(pointsOf(opened[0]), (std::vector<Vec2>{{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}));
    EXPECT_FALSE(opened[0].closed);
    EXPECT_EQ(pointsOf(PolylineEdit::breakBetween(kSquare, 1, 3)[0]), (std::vector<Vec2>{{0, 10}, {0, 0}, {10, 0}}));

    const PolylineGeom s = PolylineGeom::fromPoints({{0, 0}, {5, 0}}, false);
    EXPECT_EQ(pointsOf(PolylineEdit::append(s, {{-1, 0}, {-2, 0}}, true)),
              (std::vector<Vec2>{{-2, 0}, {-1, 0}, {0, 0}, {5, 0}}));
    EXPECT_EQ(PolylineEdit::append(kSquare, {{1, 1}}, false), kSquare);
}

TEST(SplineTools, EditPoints) {
    SplineGeom fit;
    fit.controlPoints = {{0, 0}};
    fit.fitPoints = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    EXPECT_EQ(SplineTools::editPoints(fit), fit.fitPoints);
    SplineGeom cv;
    cv.degree = 3;
    cv.controlPoints = {{0, 0}, {10, 0}};
    cv.fitPoints = fit.fitPoints;
    EXPECT_EQ(SplineTools::editPoints(cv), cv.controlPoints);

    SplineGeom cubic;
    cubic.degree = 3;
    cubic.controlPoints = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    cubic.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(SplineTools::withEditPoints(cubic, {{0, 0}, {1, 1}, {2, 0}}).degree, 2);
    EXPECT_EQ(SplineTools::withEditPoints(cubic, {{0, 0}, {1, 1}}).degree, 1);
    EXPECT_TRUE(SplineTools::withEditPoints(cubic, {{0, 0}, {1, 1}}).knots.empty());
    EXPECT_TRUE(SplineTools::deletePoint(*SplineTools::deletePoint(cubic, 0), 0));
    EXPECT_EQ(SplineTools::deletePoint(*SplineTools::deletePoint(*SplineTools::deletePoint(cubic, 0), 0), 0),
              std::nullopt);

    SplineGeom line;
    line.degree = 3;
    line.controlPoints = {{0, 0}, {10, 0}};
    EXPECT_EQ(SplineTools::addPoint(line, {-5, 1}).controlPoints.front(), (Vec2{-5, 1}));
    EXPECT_EQ(SplineTools::addPoint(line, {15, 1}).controlPoints.back(), (Vec2{15, 1}));
    EXPECT_EQ(SplineTools::addPoint(line, {5, 1}).controlPoints[1], (Vec2{5, 1}));
}

TEST(SplineTools, ControlFormAndEvaluation) {
    SplineGeom fit;
    fit.fitPoints = {{0, 0}, {10, 0}, {20, 0}};
    const auto cv = SplineTools::controlForm(fit);
    ASSERT_TRUE(cv);
    const std::vector<Vec2> want = {{0, 0}, {10.0 / 6, 0}, {10 - 20.0 / 6, 0}, {10, 0}, {10 + 20.0 / 6, 0},
                                    {20 - 10.0 / 6, 0}, {20, 0}};
    ASSERT_EQ(cv->controlPoints.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) expectNear(cv->controlPoints[i], want[i]);
    EXPECT_EQ(cv->knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(SplineTools::controlForm(*cv), std::nullopt);
    EXPECT_EQ(SplineTools::evaluate(*cv, 99), (Vec2{20, 0}));
    expectNear(*SplineTools::evaluate(*cv, 1), {10, 0});
}

TEST(SplineTools, EndTangents) {
    const Geometry quarter = ArcGeom{{0, 0}, 1, 0, kPi / 2};
    const auto start = SplineTools::endTangent(quarter, true);
    const auto end = SplineTools::endTangent(quarter, false);
    ASSERT_TRUE(start && end);
    expectNear(start->point, {1, 0});
    expectNear(start->dir, {0, -1});
    expectNear(end->point, {0, 1});
    expectNear(end->dir, {-1, 0});
    EXPECT_EQ(SplineTools::endTangent(LineGeom{{1, 1}, {1, 1}}, true), std::nullopt);

    PolylineGeom bent = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, false);
    bent.vertices[1].bulge = 1;  // a half circle from (10,0) to (10,10), counter-clockwise
    expectNear(SplineTools::endTangent(bent, false)->dir, {-1, 0});
    // A closed polyline is measured on its drawn run, not on its first segment.
    const auto closedStart = SplineTools::endTangent(kSquare, true);
    ASSERT_TRUE(closedStart);
    expectNear(closedStart->dir, {-1, 0});
    EXPECT_TRUE(SplineTools::nearestEndIsStart(LineGeom{{0, 0}, {10, 0}}, {5, 0}));
    EXPECT_FALSE(SplineTools::nearestEndIsStart(LineGeom{{0, 0}, {10, 0}}, {6, 0}));
    const SplineGeom b = SplineTools::blend({0, 0}, {1, 0}, {10, 0}, {-1, 0}, true);
    EXPECT_EQ(b.degree, 5);
    EXPECT_EQ(b.controlPoints[1], (Vec2{2, 0}));
}

}  // namespace
}  // namespace zorva
