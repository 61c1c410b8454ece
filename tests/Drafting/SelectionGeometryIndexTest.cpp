// Selection through the snapping box index against the plain walk over every
// entity, on a drawing holding every kind whose index box could fall short of
// its outline: hatches, dimensions, splines, text, inserts, a circle stored
// with a negative radius.

#include "engine/Commands/ObjectSelection.h"
#include "engine/Drafting/SelectionGeometry.h"
#include "engine/Geometry/Snap.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorva {
namespace {

using Mode = SelectionGeometry::Mode;

class SelectionIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        Block block{.name = "B"};
        block.entities.push_back(Entity{.id = 1, .geometry = Geometry(LineGeom{{0, 0}, {8, 8}})});
        doc.blocks.mut()["B"] = block;
        for (int row = 0; row < 4; ++row) {
            const Vec2 o{0, row * 40.0};
            add(LineGeom{o + Vec2{0, 0}, o + Vec2{10, 5}});
            add(CircleGeom{o + Vec2{25, 5}, 4});
            add(ArcGeom{o + Vec2{40, 5}, 5, 0.3, 2.8});
            add(PolylineGeom::fromPoints({o + Vec2{50, 0}, o + Vec2{58, 6}, o + Vec2{62, 0}}, false));
            add(o + Vec2{70, 3});
            add(EllipseGeom{o + Vec2{85, 5}, {6, 0}, 0.5, 0, 0});
            add(SplineGeom{.controlPoints = {}, .fitPoints = {o + Vec2{100, 0}, o + Vec2{104, 8}, o + Vec2{108, 0}}});
            add(TextGeom{.position = o + Vec2{120, 2}, .height = 3, .content = "NOTE"});
            hatches.push_back(add(HatchGeom{.loops = {{{o + Vec2{0, 15}}, {o + Vec2{12, 15}}, {o + Vec2{12, 25}}}}}));
            dimensions.push_back(
                add(DimensionGeom{DimKind::aligned, {o + Vec2{20, 15}, o + Vec2{40, 15}, o + Vec2{30, 22}}, {}, {}, ""}));
            add(InsertGeom{.block = "B", .position = o + Vec2{50, 15}});
            add(CircleGeom{o + Vec2{75, 20}, -4});
        }
    }

    std::int64_t add(Geometry g) {
        Entity e;
        e.id = doc.allocateID();
        e.layer = "0";
        e.geometry = std::move(g);
        doc.entities.push_back(e);
        return e.id;
    }

    ZorvaDocument doc;
    std::vector<std::int64_t> hatches;
    std::vector<std::int64_t> dimensions;
};

bool holds(const std::vector<std::int64_t>& ids, std::int64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(SelectionIndexTest, RectanglesAgreeWithTheScan) {
    const BBox2 boxes[] = {
        {{-1, -1}, {13, 26}},     {{-5, -5}, {200, 200}}, {{18, 14}, {42, 23}}, {{5, 2}, {55, 3}},
        {{99, -1}, {109, 9}},     {{60, 30}, {130, 60}},  {{70, 3}, {70, 3}},   {{3, 20}, {4, 21}},
        {{500, 500}, {600, 600}}, {{24, 4}, {26, 6}},
    };
    for (const BBox2& box : boxes)
        for (bool crossing : {false, true})
            EXPECT_EQ(ObjectSelection::select(doc, box, crossing), ObjectSelection::selectByScan(doc, box, crossing))
                << box.min.x << "," << box.min.y << " " << box.max.x << "," << box.max.y << " crossing " << crossing;
}

TEST_F(SelectionIndexTest, PolygonsFencesAndLassosAgreeWithTheScan) {
    const std::vector<std::vector<Vec2>> shapes = {
        {{-1, 14}, {13, 14}, {13, 26}, {-1, 26}},
        {{-5, -5}, {200, -5}, {200, 200}, {-5, 200}},
        {{19, 14}, {41, 14}, {30, 30}},
        {{0, 2}, {130, 3}, {130, 50}, {0, 48}},
        {{120, 0}, {90, 90}, {60, 0}},  // clockwise
        {{5, -10}, {5, 200}},
        {{-10, 18}, {200, 24}, {200, 100}},
        {{30, 20}, {31, 20.5}},
        {{500, 500}, {600, 500}, {600, 600}},
    };
    for (const auto& shape : shapes) {
        std::vector<Mode> modes = {Mode::windowPolygon, Mode::crossingPolygon, Mode::fence};
        if (auto lasso = SelectionGeometry::lassoMode(shape)) modes.push_back(*lasso);
        for (Mode mode : modes)
            EXPECT_EQ(SelectionGeometry::select(doc, shape, mode, doc.currentLevel),
                      SelectionGeometry::selectByScan(doc, shape, mode, doc.currentLevel))
                << "shape of " << shape.size() << " from " << shape.front().x << "," << shape.front().y << " mode "
                << int(mode);
    }
}

// The kinds the snap search boxes narrowly are still found through the index.
TEST_F(SelectionIndexTest, HatchesAndDimensionsAreFoundThroughTheIndex) {
    const auto window = SelectionGeometry::select(doc, {{-1, 14}, {13, 14}, {13, 26}, {-1, 26}},
                                                  Mode::windowPolygon, doc.currentLevel);
    EXPECT_TRUE(holds(window, hatches[0]));
    const auto crossing = ObjectSelection::select(doc, BBox2{{10, 18}, {14, 19}}, true);
    EXPECT_TRUE(holds(crossing, hatches[0]));
    const auto fence = SelectionGeometry::select(doc, {{18, 14}, {42, 23}}, Mode::fence, doc.currentLevel);
    EXPECT_TRUE(holds(fence, dimensions[0]));

    const std::vector<std::size_t> near = Snap::candidatesInBox(doc, BBox2{{1, 16}, {2, 17}});
    EXPECT_TRUE(std::any_of(near.begin(), near.end(), [&](std::size_t i) { return doc.entities[i].id == hatches[0]; }));
    EXPECT_TRUE(std::is_sorted(near.begin(), near.end()));
}

// An edit gives the lists new storage; the index must follow it.
TEST_F(SelectionIndexTest, IndexFollowsEdits) {
    const BBox2 far{{1000, 1000}, {1010, 1010}};
    EXPECT_TRUE(ObjectSelection::select(doc, far, false).empty());
    const std::int64_t id = add(CircleGeom{{1005, 1005}, 2});
    EXPECT_EQ(ObjectSelection::select(doc, far, false), std::vector<std::int64_t>{id});
    doc.entities.mut(doc.entities.size() - 1).geometry = CircleGeom{{0, 0}, 2};
    EXPECT_TRUE(ObjectSelection::select(doc, far, false).empty());
}

}  // namespace
}  // namespace zorva
