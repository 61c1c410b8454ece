// End points and the chain search, SELECTCHAIN, SELECTINTERSECTING and SELSET.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/SelectionCommands.h"
#include "engine/Math/Vector.h"

#include <algorithm>

namespace zorva::testing {
namespace {

using Ids = std::vector<std::int64_t>;
using IdSet = std::set<std::int64_t>;

class SelectionChainTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
        ed->editDoc([](ZorvaDocument& d) {
            d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
        });
    }
    std::int64_t add(Geometry g, std::string layer = "0") {
        Entity e;
        e.layer = std::move(layer);
        e.geometry = std::move(g);
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(std::move(e)); });
        return id;
    }
    std::int64_t line(Vec2 a, Vec2 b, std::string layer = "0") { return add(Geometry(LineGeom{a, b}), std::move(layer)); }
    static std::string pick(std::int64_t id) { return "#" + std::to_string(id); }
    bool logged(const Lines& lines, const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

bool near(Vec2 a, Vec2 b) { return (a - b).length() < 1e-9; }

TEST(SelectionEndPointsTest, OpenCurvesHaveEndsClosedOnesNone) {
    struct Case {
        const char* what;
        Geometry geometry;
        std::optional<std::pair<Vec2, Vec2>> ends;
    };
    const Case cases[] = {
        {"line", Geometry(LineGeom{{1, 2}, {3, 4}}), std::pair{Vec2{1, 2}, Vec2{3, 4}}},
        {"arc", Geometry(ArcGeom{{0, 0}, 2, 0, kPi / 2}), std::pair{Vec2{2, 0}, Vec2{0, 2}}},
        {"half ellipse", Geometry(EllipseGeom{{0, 0}, {4, 0}, 0.5, 0, kPi}), std::pair{Vec2{4, 0}, Vec2{-4, 0}}},
        {"full ellipse", Geometry(EllipseGeom{{0, 0}, {4, 0}, 0.5, 0, kTwoPi}), std::nullopt},
        {"ellipse, four turns", Geometry(EllipseGeom{{0, 0}, {4, 0}, 0.5, 1, 1 + 4 * kPi}), std::nullopt},
        {"open polyline", Geometry(PolylineGeom::fromPoints({{0, 0}, {5, 0}, {5, 5}}, false)),
         std::pair{Vec2{0, 0}, Vec2{5, 5}}},
        {"closed polyline", Geometry(PolylineGeom::fromPoints({{0, 0}, {5, 0}, {5, 5}}, true)), std::nullopt},
        {"one-vertex polyline", Geometry(PolylineGeom::fromPoints({{0, 0}}, false)), std::nullopt},
        {"circle", Geometry(CircleGeom{{0, 0}, 3}), std::nullopt},
        {"point", Geometry(Vec2{1, 1}), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto ends = SelectionTools::endPoints(c.geometry);
        ASSERT_EQ(ends.has_value(), c.ends.has_value()) << c.what;
        if (!ends) continue;
        EXPECT_TRUE(near(ends->first, c.ends->first)) << c.what;
        EXPECT_TRUE(near(ends->second, c.ends->second)) << c.what;
    }
    SplineGeom spline;
    spline.degree = 2;
    spline.controlPoints = {{0, 0}, {5, 5}, {10, 0}};
    spline.knots = {0, 0, 0, 1, 1, 1};
    const auto ends = SelectionTools::endPoints(Geometry(spline));
    ASSERT_TRUE(ends);
    EXPECT_TRUE(near(ends->first, {0, 0}) && near(ends->second, {10, 0}));
    spline.closed = true;
    EXPECT_FALSE(SelectionTools::endPoints(Geometry(spline)));
}

TEST(SelectionChainToleranceTest, ChaintolReadsANumberNeverBelowOneBillionth) {
    ZorvaDocument doc;
    EXPECT_EQ(SelectionTools::chainTolerance(doc), 1e-6);
    for (const auto& [stored, expected] : std::vector<std::pair<std::string, double>>{
             {"0.01", 0.01}, {"0", 1e-9}, {"-3", 1e-9}, {"abc", 1e-6}, {"", 1e-6}, {"nan", 1e-6}, {"inf", 1e-6}, {"2e-3", 2e-3}}) {
        doc.setVariable("CHAINTOL", stored);
        EXPECT_EQ(SelectionTools::chainTolerance(doc), expected) << stored;
    }
}

TEST_F(SelectionChainTest, AChainFollowsEveryBranchButOnlyThroughEnds) {
    const auto ab = line({0, 0}, {10, 0}), bc = line({10, 0}, {5, 8}), ca = line({0, 0}, {5, 8});
    const auto tail = line({20, 5}, {10, 0});  // reversed: its end meets the corner
    const auto midSide = line({5, 0}, {5, -10});  // ends on the middle of a side
    line({100, 100}, {110, 100});
    for (std::int64_t start : {ab, bc, ca, tail}) {
        ed->setSelection({});
        const Lines out = run("SELECTCHAIN " + pick(start));
        EXPECT_EQ(ed->selection(), (IdSet{ab, bc, ca, tail})) << start;
        EXPECT_EQ(out.back(), "4 object(s) in the contour.");
    }
    EXPECT_EQ(SelectionTools::chain(midSide, ed->doc(), 1e-6), (Ids{midSide}));
    EXPECT_TRUE(SelectionTools::chain(9999, ed->doc(), 1e-6).empty());
}

TEST_F(SelectionChainTest, EndsChainWithinTheTolerance) {
    const auto a = line({0, 0}, {10, 0});
    const auto close = line({10 + 0.5e-6, 0}, {20, 0});
    const auto apart = line({20 + 2e-6, 0}, {30, 0});
    EXPECT_EQ(SelectionTools::chain(a, ed->doc(), SelectionTools::chainTolerance(ed->doc())), (Ids{a, close}));
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("CHAINTOL", "0.01"); });
    run("SELCHAIN " + pick(a));
    EXPECT_EQ(ed->selection(), (IdSet{a, close, apart}));
}

TEST_F(SelectionChainTest, ClosedCurvesAreTheirOwnContourAndLockedLinksAreNotSelected) {
    const auto circle = add(Geometry(CircleGeom{{0, 0}, 5}));
    const auto square = add(Geometry(PolylineGeom::fromPoints({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, true)));
    line({5, 0}, {9, 9});  // touches the closed polyline's corner
    for (std::int64_t id : {circle, square}) {
        EXPECT_EQ(run("SELECTCHAIN " + pick(id)).back(), "1 object(s) in the contour.");
        EXPECT_EQ(ed->selection(), (IdSet{id}));
    }
    const auto first = line({50, 0}, {60, 0});
    line({60, 0}, {70, 0}, "Locked");
    const auto last = line({70, 0}, {80, 0});
    EXPECT_EQ(run("SELECTCHAIN " + pick(first)).back(), "2 object(s) in the contour.");
    EXPECT_EQ(ed->selection(), (IdSet{first, last}));
}

TEST_F(SelectionChainTest, EnterAtThePickChangesNothingAndElementsCannotBePicked) {
    const auto a = line({0, 0}, {10, 0});
    std::int64_t wall = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        wall = d.addElement(WallGeom{.start = {0, 50}, .end = {10, 50}, .thickness = 2, .height = 30});
    });
    ed->setSelection({a});
    for (const char* command : {"SELECTCHAIN", "SELECTINTERSECTING"}) {
        run(command);
        EXPECT_EQ(ed->selection(), (IdSet{a})) << command;
        const Lines out = run(std::string(command) + " " + pick(wall));
        EXPECT_TRUE(logged(out, "Object is not suitable or is on a locked layer.")) << ::testing::PrintToString(out);
        EXPECT_EQ(ed->selection(), (IdSet{a})) << command;
    }
}

// ---- SELECTINTERSECTING ----

TEST_F(SelectionChainTest, IntersectingSelectsWhatCrossesThePickedObject) {
    const auto base = line({0, 0}, {100, 0});
    const auto cross1 = line({10, -10}, {10, 10});
    const auto cross2 = add(Geometry(CircleGeom{{50, 0}, 5}));
    const auto touching = line({100, 0}, {120, 30});  // meets the end point
    line({30, -5}, {30, -20});  // in the box below, never meets the line
    line({60, 1}, {70, 9}, "Locked");
    line({60, -10}, {60, 10}, "Locked");  // crosses, but its layer is locked
    const auto lonely = line({500, 500}, {600, 600});
    Lines out = run("SELECTINTERSECTING " + pick(base));
    EXPECT_EQ(ed->selection(), (IdSet{base, cross1, cross2, touching}));
    EXPECT_EQ(out.back(), "3 intersecting object(s) selected.");

    out = run("SELINT " + pick(lonely));
    EXPECT_EQ(ed->selection(), (IdSet{lonely}));
    EXPECT_EQ(out.back(), "0 intersecting object(s) selected.");
}

TEST_F(SelectionChainTest, OverlappingBoxesWithoutACrossingAreNotSelected) {
    const auto diagonal = line({0, 0}, {100, 100});
    const auto ring = add(Geometry(CircleGeom{{80, 20}, 5}));  // inside the box, off the line
    run("SELECTINTERSECTING " + pick(diagonal));
    EXPECT_EQ(ed->selection(), (IdSet{diagonal}));
    run("SELECTINTERSECTING " + pick(ring));
    EXPECT_EQ(ed->selection(), (IdSet{ring}));
}

// ---- SELSET ----

TEST_F(SelectionChainTest, NamedSetsAreSavedListedRestoredAndSkipErasedObjects) {
    Ids ids;
    for (int i = 0; i < 5; ++i) ids.push_back(line({0, double(i)}, {10, double(i)}));
    EXPECT_EQ(run("SELSET List").back(), "No named selection sets.");

    ed->setSelection({ids[4], ids[0], ids[2], ids[1], ids[3]});
    Lines out = run("SELSET Save doors");
    EXPECT_EQ(out.back(), "Selection set DOORS saved with 5 object(s).");
    std::string expected;
    for (std::int64_t id : ids) expected += (expected.empty() ? "" : ",") + std::to_string(id);
    EXPECT_EQ(ed->doc().variable("SELSET:DOORS"), expected);
    EXPECT_EQ(ed->history.undoStack.size(), 1u);

    EXPECT_EQ(run("SELSET").back(), "  DOORS: 5 object(s)");  // Enter lists
    ed->editDoc([&](ZorvaDocument& d) { d.remove({ids[2]}); });
    EXPECT_EQ(run("SELSET L").back(), "  DOORS: 4 object(s)");

    ed->setSelection({});
    ed->previousSelection.clear();
    out = run("SELSET Restore Doors");
    EXPECT_EQ(out.back(), "4 object(s) selected.");
    const IdSet remaining{ids[0], ids[1], ids[3], ids[4]};
    EXPECT_EQ(ed->selection(), remaining);
    EXPECT_EQ(ed->previousSelection, remaining);

    run("SELSET Delete doors");
    EXPECT_FALSE(ed->doc().variable("SELSET:DOORS"));
}

TEST_F(SelectionChainTest, RestoreSkipsLockedObjectsAndSetsThatDoNotExistFail) {
    const auto a = line({0, 0}, {1, 0});
    const auto locked = line({0, 1}, {1, 1}, "Locked");
    ed->editDoc([&](ZorvaDocument& d) {
        d.setVariable("SELSET:MIXED", std::to_string(a) + "," + std::to_string(locked) + ",x,424242");
    });
    run("SELSET Restore mixed");
    EXPECT_EQ(ed->selection(), (IdSet{a}));

    const auto before = ed->doc();
    for (const char* line : {"SELSET Restore nothing", "SELSET Delete nothing", "SELSET Restore"}) {
        EXPECT_TRUE(logged(run(line), "Selection set not found.")) << line;
        EXPECT_EQ(ed->selection(), (IdSet{a})) << line;
    }
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_TRUE(logged(run("SELSET Save bad/name"), "Invalid name."));
    EXPECT_TRUE(ed->doc().sameContent(before));
}

TEST_F(SelectionChainTest, SaveWithNothingChosenOrCancelledChangesNothing) {
    line({0, 0}, {1, 0});
    const auto before = ed->doc();
    const auto from = ed->log.size();
    run("SELSET Save empty");
    for (const std::string& l : logSince(from)) EXPECT_EQ(l.find("saved"), std::string::npos) << l;
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_TRUE(ed->history.undoStack.empty());

    type("SELSET Save later");
    ASSERT_FALSE(ed->isIdle());
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->isIdle());
    EXPECT_FALSE(ed->doc().variable("SELSET:LATER"));
    EXPECT_TRUE(ed->selection().empty());
}

}  // namespace
}  // namespace zorva::testing
