#include "engine/Drafting/ConstructionLines.h"

#include "engine/Commands/EngineStartup.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace zorva {
namespace {

using ConstructionLines::Kind;

Entity entityOf(const ConstructionLines::Made& made) {
    Entity e;
    e.id = 1;
    e.geometry = made.geometry;
    e.props = made.props;
    return e;
}

Entity taggedLine(Vec2 a, Vec2 b, std::string tag) {
    Entity e;
    e.id = 1;
    e.geometry = Geometry(LineGeom{a, b});
    e.props["construction"] = std::move(tag);
    return e;
}

TEST(ConstructionLinesTest, MakingAndRecognising) {
    struct Case {
        Kind kind;
        Vec2 base, direction;
        LineGeom line;
        std::string tag;
        Vec2 unit;
        std::vector<Vec2> far;
    };
    const Case cases[] = {
        {Kind::xline, {0, 0}, {2, 0}, {{-1000000, 0}, {1000000, 0}}, "xline", {1, 0}, {{-1000000, 0}, {1000000, 0}}},
        {Kind::ray, {5, 5}, {0, -3}, {{5, 5}, {5, -999995}}, "ray", {0, -1}, {{5, -999995}}},
        {Kind::xline, {1, 2}, {0, 1e-6}, {{1, -999998}, {1, 1000002}}, "xline", {0, 1}, {{1, -999998}, {1, 1000002}}},
    };
    for (const Case& c : cases) {
        auto made = ConstructionLines::make(c.kind, c.base, c.direction);
        ASSERT_TRUE(made) << c.tag;
        EXPECT_EQ(made->geometry, Geometry(c.line)) << c.tag;
        EXPECT_EQ(made->props, (std::map<std::string, std::string>{{"construction", c.tag}}));

        Entity e = entityOf(*made);
        auto info = ConstructionLines::info(e);
        ASSERT_TRUE(info) << c.tag;
        EXPECT_EQ(info->kind, c.kind);
        EXPECT_NEAR(info->base.x, c.base.x, 1e-9);
        EXPECT_NEAR(info->base.y, c.base.y, 1e-9);
        EXPECT_NEAR(info->direction.x, c.unit.x, 1e-12);
        EXPECT_NEAR(info->direction.y, c.unit.y, 1e-12);
        EXPECT_EQ(ConstructionLines::farEnds(e), c.far) << c.tag;
    }
}

TEST(ConstructionLinesTest, NoLineWithoutADirection) {
    const Vec2 directions[] = {{0, 0}, {1e-10, 0}, {0, -9e-10}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (Kind kind : {Kind::xline, Kind::ray})
        for (Vec2 d : directions) EXPECT_FALSE(ConstructionLines::make(kind, {3, 4}, d)) << d.x << "," << d.y;
}

TEST(ConstructionLinesTest, OnlyExactTagsOnLinesCount) {
    struct Case {
        Entity entity;
        bool recognised;
        std::size_t farEnds;
    };
    Entity untagged;
    untagged.geometry = Geometry(LineGeom{{0, 0}, {1, 0}});
    Entity circle;
    circle.geometry = Geometry(CircleGeom{{0, 0}, 1});
    circle.props["construction"] = "xline";
    const Case cases[] = {
        {taggedLine({0, 0}, {1, 0}, "xline"), true, 2},
        {taggedLine({0, 0}, {1, 0}, "ray"), true, 1},
        {taggedLine({0, 0}, {1, 0}, "XLINE"), false, 0},
        {taggedLine({0, 0}, {1, 0}, "Ray"), false, 0},
        {taggedLine({0, 0}, {1, 0}, ""), false, 0},
        {untagged, false, 0},
        {circle, false, 0},
        // Too short for a direction, yet its ends are still far ends.
        {taggedLine({2, 2}, {2, 2}, "xline"), false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConstructionLines::info(c.entity).has_value(), c.recognised);
        EXPECT_EQ(ConstructionLines::farEnds(c.entity).size(), c.farEnds);
    }
}

TEST(ConstructionLinesTest, ReclassifyingAfterAnEdit) {
    const Vec2 a{-1000000, 0}, b{1000000, 0};
    const std::vector<Vec2> xlineEnds{a, b};
    struct Case {
        const char* what;
        Geometry after;
        std::vector<Vec2> far;
        Geometry expected;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {"untouched", Geometry(LineGeom{a, b}), xlineEnds, Geometry(LineGeom{a, b}), Kind::xline},
        {"start trimmed", Geometry(LineGeom{{3, 0}, b}), xlineEnds, Geometry(LineGeom{{3, 0}, b}), Kind::ray},
        {"end trimmed", Geometry(LineGeom{a, {3, 0}}), xlineEnds, Geometry(LineGeom{{3, 0}, a}), Kind::ray},
        {"both trimmed", Geometry(LineGeom{{-3, 0}, {3, 0}}), xlineEnds, Geometry(LineGeom{{-3, 0}, {3, 0}}),
         std::nullopt},
        {"moved within tolerance", Geometry(LineGeom{{3, 0}, {1000000.0009, -0.0009}}), xlineEnds,
         Geometry(LineGeom{{3, 0}, {1000000.0009, -0.0009}}), Kind::ray},
        {"moved beyond tolerance", Geometry(LineGeom{{3, 0}, {1000000.0011, 0}}), xlineEnds,
         Geometry(LineGeom{{3, 0}, {1000000.0011, 0}}), std::nullopt},
        {"ray reversed", Geometry(LineGeom{b, {3, 0}}), {b}, Geometry(LineGeom{{3, 0}, b}), Kind::ray},
        {"no far ends", Geometry(LineGeom{a, b}), {}, Geometry(LineGeom{a, b}), std::nullopt},
        {"not a line", Geometry(CircleGeom{{0, 0}, 5}), xlineEnds, Geometry(CircleGeom{{0, 0}, 5}), std::nullopt},
    };
    for (const Case& c : cases) {
        auto result = ConstructionLines::reclassify(c.after, c.far);
        EXPECT_EQ(result.geometry, c.expected) << c.what;
        EXPECT_EQ(result.kind, c.kind) << c.what;
    }
}

TEST(ConstructionLinesTest, ExtentsCountTheBasePointOnly) {
    EngineStartup::install();
    ZorvaDocument doc;
    doc.entities.clear();
    doc.elements.clear();

    Entity xline = entityOf(*ConstructionLines::make(Kind::xline, {0, 0}, {1, 1}));
    EXPECT_EQ(ConstructionLines::extentsBounds(xline, &doc), BBox2({0, 0}, {0, 0}));
    doc.entities.push_back(xline);
    EXPECT_EQ(GeometryOps::bounds(doc, false), BBox2({0, 0}, {0, 0}));

    Entity ray = entityOf(*ConstructionLines::make(Kind::ray, {10, -5}, {0, 1}));
    ray.id = 2;
    doc.entities.push_back(ray);
    EXPECT_EQ(GeometryOps::bounds(doc, false), BBox2({0, -5}, {10, 0}));

    // A plain line counts with its whole length.
    Entity plain = taggedLine({-20, 3}, {-10, 4}, "XLINE");
    plain.id = 3;
    EXPECT_EQ(ConstructionLines::extentsBounds(plain, &doc), BBox2({-20, 3}, {-10, 4}));
    doc.entities.push_back(plain);
    EXPECT_EQ(GeometryOps::bounds(doc, false), BBox2({-20, -5}, {10, 4}));
}

}  // namespace
}  // namespace zorva
