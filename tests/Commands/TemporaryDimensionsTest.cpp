// Temporary dimensions of a selected element to its parallel neighbours, and
// typing a value into one to move the element.

#include "EditorTesting.h"

#include "engine/Commands/TemporaryDimensions.h"
#include "engine/Model/GridLineRecords.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/WallRecords.h"

namespace zorva::testing {
namespace {
namespace TemporaryDimensionsTestScope {

using namespace TemporaryDimensions;

class TemporaryDimensionsTest : public EditorFixture {
protected:
    std::int64_t element(BIMGeometry g, std::int64_t level = 0, const std::string& layer = "0") {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.addElement(std::move(g), level, layer); });
        return id;
    }
    std::int64_t wall(Vec2 a, Vec2 b, std::int64_t level = 0, double bulge = 0) {
        return element(BIMGeometry{WallGeom{.start = a, .end = b, .thickness = 200, .height = 3000, .bulge = bulge}},
                       level);
    }
    std::int64_t column(Vec2 at) {
        return element(BIMGeometry{ColumnGeom{.position = at, .width = 400, .depth = 400, .height = 3000}});
    }
    const WallGeom& wallGeom(std::int64_t id) const {
        return std::get<WallGeom>(ed->doc().elements[*ed->doc().elementIndex(id)].geometry.value);
    }
};

TEST_F(TemporaryDimensionsTest, AWallIsMeasuredToTheNearestParallelOnEachSide) {
    // Side -1 lies along the wall's left normal (here +y): the wall is below it.
    const auto w = wall({0, 0}, {1000, 0});
    const auto below = wall({-500, -3000}, {2000, -3000});
    const auto above = wall({0, 5000}, {1000, 5000});
    wall({0, 8000}, {1000, 8000});                // farther out on the same side
    wall({0, 1000}, {1000, 1000}, 7);             // another level
    element(BIMGeometry{GridLineGeom{.start = {-100, 0}, .end = {900, 0}}});  // the wall stands on it
    wall({0, 2000}, {1000, 2100});                // not parallel
    wall({0, 500}, {1000, 500}, 0, 0.3);          // curved: never a reference
    EXPECT_EQ(temporaryDimensions(*ed, w),
              (std::vector<TemporaryDimension>{{w, above, {500, 5000}, {500, 0}, {0, -1}},
                                               {w, below, {500, -3000}, {500, 0}, {0, 1}}}));
    EXPECT_EQ(temporaryDimensions(*ed, w)[1].value(), 3000);
    EXPECT_TRUE(temporaryDimensions(*ed, 99999).empty());
}

TEST_F(TemporaryDimensionsTest, LocationLinesOfLinearElements) {
    const auto line = [&](BIMGeometry g) {
        BIMElement e;
        e.geometry = std::move(g);
        return locationLine(e);
    };
    EXPECT_EQ(line(BIMGeometry{WallGeom{.start = {1, 1}, .end = {1, 5}}}), (std::pair<Vec2, Vec2>{{1, 1}, {0, 1}}));
    EXPECT_TRUE(line(BIMGeometry{BeamGeom{.start = {0, 0}, .end = {3, 4}}}));
    EXPECT_FALSE(line(BIMGeometry{WallGeom{.start = {1, 1}, .end = {1, 1}}}));
    EXPECT_FALSE(line(BIMGeometry{WallGeom{.start = {0, 0}, .end = {1, 0}, .bulge = 0.5}}));
    EXPECT_FALSE(line(BIMGeometry{GridLineGeom{.start = {0, 0}, .end = {1, 0}, .bends = {{0.5, 0.2}}}}));
    EXPECT_FALSE(line(BIMGeometry{ColumnGeom{}}));
}

TEST_F(TemporaryDimensionsTest, PointLikeElementsAreMeasuredInXThenY) {
    const auto c = column({1000, 1000});
    const auto west = wall({-1000, 0}, {-1000, 3000});
    const auto east = wall({2000, 0}, {2000, 3000});
    auto dims = temporaryDimensions(*ed, c);
    ASSERT_EQ(dims.size(), 2u);  // no east-west references: no y dimensions
    EXPECT_EQ(dims[0].reference, east);  // side -1: the column lies west of it
    EXPECT_EQ(dims[0].value(), 1000);
    EXPECT_EQ(dims[1].reference, west);
    EXPECT_EQ(dims[1].value(), 2000);
    const auto south = wall({0, -500}, {3000, -500});
    dims = temporaryDimensions(*ed, c);
    ASSERT_EQ(dims.size(), 3u);
    EXPECT_EQ(dims[2].reference, south);
    EXPECT_EQ(dims[2].direction, (Vec2{0, 1}));
    // A curved wall has no location line: measured from its first grip in x and y.
    const auto curved = wall({-500, 100}, {500, 100}, 0, 0.2);
    dims = temporaryDimensions(*ed, curved);
    ASSERT_FALSE(dims.empty());
    EXPECT_EQ(dims[0].to, (Vec2{-500, 100}));
}

TEST_F(TemporaryDimensionsTest, ATypedValueMovesTheElementAsOneUndoStep) {
    const auto w = wall({0, 0}, {1000, 0});
    wall({0, -3000}, {1000, -3000});
    const TemporaryDimension d = temporaryDimensions(*ed, w).at(0);
    const std::size_t steps = ed->history.undoStack.size();
    EXPECT_TRUE(applyTemporaryDimension(*ed, d, 3500));
    EXPECT_EQ(wallGeom(w).start, (Vec2{0, 500}));
    EXPECT_EQ(wallGeom(w).end, (Vec2{1000, 500}));
    EXPECT_EQ(ed->history.undoStack.size(), steps + 1);
    EXPECT_TRUE(ed->isDirty);
    EXPECT_EQ(temporaryDimensions(*ed, w).at(0).value(), 3500);
    ed->undo();
    EXPECT_EQ(ed->log.back(), "Undo Temporary Dimension");
    EXPECT_EQ(wallGeom(w).start, (Vec2{0, 0}));

    for (double refused : {0.0, -10.0, std::nan(""), kInfinity, 3000.0})
        EXPECT_FALSE(applyTemporaryDimension(*ed, d, refused)) << refused;
    ed->editDoc([&](ZorvaDocument& doc) {
        doc.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
        doc.elements.mut(*doc.elementIndex(w)).layer = "Locked";
    });
    EXPECT_FALSE(applyTemporaryDimension(*ed, d, 3500));
    EXPECT_EQ(wallGeom(w).start, (Vec2{0, 0}));
    EXPECT_EQ(ed->history.undoStack.size(), steps);
}

}  // namespace TemporaryDimensionsTestScope
}  // namespace
}  // namespace zorva::testing
