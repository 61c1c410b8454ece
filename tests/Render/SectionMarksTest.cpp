#include "engine/Render/SectionMarks.h"

#include <gtest/gtest.h>

#include <numbers>

#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"
#include "engine/Render/DrawList.h"

namespace zorva {
namespace {

std::int64_t addSectionMark(ZorvaDocument& doc, std::vector<Vec2> points, std::string name) {
    PolylineGeom poly;
    for (Vec2 p : points) poly.vertices.push_back({p, 0});
    const auto id = doc.add(Geometry(std::move(poly)), std::nullopt, ColorRef::byLayer());
    doc.entities.mut(*doc.entityIndex(id)).props["sectionMark"] = std::move(name);
    return id;
}

const DrawItem::Stroke& strokeOf(const DrawItem& item) { return std::get<DrawItem::Stroke>(item.value); }

TEST(SectionMarks, ActiveSectionLine) {
    ZorvaDocument doc;
    EXPECT_EQ(Annotations::sectionLine(doc), std::nullopt);
    addSectionMark(doc, {{0, 0}, {10, 0}}, "A");
    addSectionMark(doc, {{0, 5}, {10, 5}}, "B");
    const std::pair<std::string, double> cases[] = {{"", 0}, {"b", 5}, {"zzz", 0}};
    for (const auto& [section, y] : cases) {
        doc.setVariable("SECTION", section);
        const auto line = Annotations::sectionLine(doc);
        ASSERT_TRUE(line) << section;
        EXPECT_EQ(line->first, Vec2(0, y)) << section;
        EXPECT_EQ(line->second, Vec2(10, y)) << section;
    }
    addSectionMark(doc, {{3, 3}, {3, 3}}, "C");
    doc.setVariable("SECTION", "c");
    EXPECT_EQ(Annotations::sectionLine(doc), std::nullopt);
}

TEST(SectionMarks, ItemsInMetres) {
    ZorvaDocument doc;
    doc.units = Units::meters;
    const auto id = addSectionMark(doc, {{0, 0}, {5, 7}, {10, 0}}, "S1");
    const auto items = Annotations::sectionItems(*doc.entity(id), doc, RGBA::white, 0.25);
    ASSERT_EQ(items.size(), 9u);
    const auto& cut = strokeOf(items[0]);
    EXPECT_EQ(cut.points, (std::vector<Vec2>{{0, 0}, {10, 0}}));
    ASSERT_EQ(cut.style.dash.size(), 4u);
    EXPECT_NEAR(cut.style.dash[0], 1.2, 1e-12);
    EXPECT_NEAR(cut.style.dash[3], -0.2, 1e-12);
    EXPECT_EQ(strokeOf(items[1]).style.lineweight, 0.5);
    EXPECT_NEAR(strokeOf(items[1]).points[1].x, 1.05, 1e-12);
    const auto& bubble = strokeOf(items[3]);
    EXPECT_EQ(bubble.points.size(), 40u);
    EXPECT_NEAR(bubble.points[0].x, -0.35 + 0.35, 1e-12);  // centre (−R, 0), first point at +x
    const auto& label = std::get<DrawItem::Text>(items[4].value);
    EXPECT_EQ(label.text.content, "S1");
    EXPECT_NEAR(label.text.height, 0.315, 1e-12);
}

TEST(SectionMarks, ArrowsFollowTheDrawingDirection) {
    ZorvaDocument doc;
    const auto ltr = addSectionMark(doc, {{0, 0}, {10000, 0}}, "A");
    const auto rtl = addSectionMark(doc, {{10000, 0}, {0, 0}}, "A");
    for (const auto& [id, sign] : {std::pair{ltr, 1.0}, std::pair{rtl, -1.0}}) {
        const auto items = Annotations::sectionItems(*doc.entity(id), doc, RGBA::white, 0.25);
        for (std::size_t i : {5u, 8u}) {
            const auto& arrow = std::get<DrawItem::Fill>(items[i].value).loops[0];
            EXPECT_NEAR(arrow[1].y, sign * 1.9 * 350, 1e-9);
        }
    }
    Entity line;
    line.geometry = Geometry(LineGeom{{0, 0}, {1, 0}});
    EXPECT_TRUE(Annotations::sectionItems(line, doc, RGBA::white, 0.25).empty());
}

// A plane rising along x from −3000 to 3000, its base at −3000.
SolidGeom rampTerrain() {
    SolidGeom solid;
    solid.kind = SolidGeom::Kind::mesh;
    solid.origin = {0, 0, -3000};
    solid.meshVertices = {{0, 0, -3000}, {6000, 0, 3000}, {6000, 1000, 3000}, {0, 1000, -3000}};
    solid.meshTriangles = {0, 1, 2, 0, 2, 3};
    return solid;
}

TEST(SectionMarks, TerrainContours) {
    ZorvaDocument doc;
    const RGBA black{0, 0, 0, 1};
    struct Case {
        int major;
        double interval;
        std::vector<std::string> labels;
        std::size_t strokes;
    };
    const Case cases[] = {
        {5, 500, {"-2.5", "0", "2.5"}, 11 + 4},
        {0, 500, {}, 11 + 4},
        {5, 0, {}, 4},
    };
    for (const auto& c : cases) {
        const auto items = Annotations::terrainItems(rampTerrain(), c.interval, c.major, doc, black, 0.25, true);
        std::vector<std::string> labels;
        std::size_t strokes = 0, heavy = 0;
        for (const auto& item : items) {
            if (const auto* t = std::get_if<DrawItem::Text>(&item.value)) {
                labels.push_back(t->text.content);
                EXPECT_NEAR(t->text.rotation, std::numbers::pi / 2, 1e-9);
            } else {
                ++strokes;
                heavy += strokeOf(item).style.lineweight == 0.35;
            }
        }
        EXPECT_EQ(labels, c.labels) << c.major << " " << c.interval;
        EXPECT_EQ(strokes, c.strokes) << c.major << " " << c.interval;
        EXPECT_EQ(heavy, c.labels.size()) << c.major << " " << c.interval;
        EXPECT_EQ(strokeOf(items.back()).style.lineweight, 0.25);
    }
    const auto items = Annotations::terrainItems(rampTerrain(), 500, 5, doc, black, 0.25, false);
    const auto& minor = strokeOf(items[1]);  // the contour at −2000
    EXPECT_EQ(minor.style.lineweight, 0.13);
    EXPECT_NEAR(minor.style.color.r, 0.2, 1e-12);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const DrawItem& i) { return i.kind() == DrawItem::Kind::text; }), 0);
}

}  // namespace
}  // namespace zorva
