// ARRAY, ARRAYRECT, ARRAYPOLAR and ARRAYPATH as a user types them: the three
// results (building-element group, associative reference, plain copies), the
// prompts' defaults, the limits and the placements.

#include "ModifyTesting.h"

#include "engine/Drafting/AssocArray.h"
#include "engine/Drafting/DocumentUpdaters.h"
#include "engine/Model/WallRecords.h"

#include <cmath>

namespace zorva::testing {
namespace {

class ArraysTest : public ModifyFixture {
protected:
    void plain() { ed->editDoc([](ZorvaDocument& d) { d.setVariable("ARRAYASSOCIATIVITY", "0"); }); }
    // Every line of the drawing, in entity order.
    std::vector<LineGeom> lines() const {
        std::vector<LineGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (auto* l = e.geometry.as<LineGeom>()) out.push_back(*l);
        return out;
    }
};

TEST_F(ArraysTest, RectangularDefaultsAndPlainCopies) {
    plain();
    const auto l = line({0, 0}, {10, 4});
    const auto out = run("ARRAYRECT " + ids({l}) + " ; ; ; ; ;");
    for (const std::string prompt : {"Enter the number of rows <3>: ", "Enter the number of columns <4>: ",
                                     "Specify the distance between rows <6>: ",
                                     "Specify the distance between columns <15>: "})
        EXPECT_TRUE(logged(prompt)) << prompt;
    EXPECT_EQ(out.back(), "Rectangular array: 12 items (3 row(s) \u00d7 4 column(s)).");
    const auto all = lines();
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[1].a, (Vec2{15, 0}));   // cell (0, 1)
    EXPECT_EQ(all[4].a, (Vec2{0, 6}));    // cell (1, 0): rows after columns
    EXPECT_EQ(all[11].a, (Vec2{45, 12}));
    EXPECT_TRUE(ed->selection().empty());
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
}

TEST_F(ArraysTest, CountsSpacingsAndRefusals) {
    plain();
    const auto l = line({0, 0}, {1, 1});
    struct Case {
        std::string answers;
        std::string last;
        std::size_t lines;
    };
    const std::vector<Case> cases = {
        {"1 5 ;", "Rectangular array: 5 items (1 row(s) \u00d7 5 column(s)).", 5},
        {"2.9 1 -100", "Rectangular array: 2 items (2 row(s) \u00d7 1 column(s)).", 2},
        {"2 1 0,0 18,24", "Rectangular array: 2 items (2 row(s) \u00d7 1 column(s)).", 2},
        {"1 1", "One element array, nothing to do.", 1},
        {"0", "Enter positive numbers of rows and columns.", 1},
        {"2 -2", "Enter positive numbers of rows and columns.", 1},
        {"400 251", "Enter positive numbers of rows and columns.", 1},
        {"1e300 1", "Enter positive numbers of rows and columns.", 1},
        {"2 1e300", "Enter positive numbers of rows and columns.", 1},
    };
    for (const Case& c : cases) {
        ed->editDoc([&](ZorvaDocument& d) { d.entities = SharedList<Entity>(std::vector<Entity>{entity(l)}); });
        EXPECT_EQ(runWith({l}, "ARRAYRECT " + c.answers).back(), c.last) << c.answers;
        EXPECT_EQ(lines().size(), c.lines) << c.answers;
    }
    // Negative row spacing runs down; two points give their distance.
    ed->editDoc([&](ZorvaDocument& d) { d.entities = SharedList<Entity>(std::vector<Entity>{entity(l)}); });
    run("ARRAYRECT " + ids({l}) + " ; 2 1 -100");
    EXPECT_EQ(lines()[1].a, (Vec2{0, -100}));
    ed->editDoc([&](ZorvaDocument& d) { d.entities = SharedList<Entity>(std::vector<Entity>{entity(l)}); });
    run("ARRAYRECT " + ids({l}) + " ; 2 1 0,0 18,-24");
    EXPECT_EQ(lines()[1].a, (Vec2{0, 30}));
}

TEST_F(ArraysTest, AssociativeByDefault) {
    const auto a = line({0, 0}, {10, 0});
    const auto b = line({0, 5}, {10, 5});
    const auto out = run("ARRAYRECT " + ids({a, b}) + " ; 2 3 7 20");
    EXPECT_EQ(out.back(), "Associative rectangular array: 6 items (2 row(s) \u00d7 3 column(s)).");
    EXPECT_FALSE(has(a));
    EXPECT_FALSE(has(b));
    ASSERT_EQ(ed->doc().entities.size(), 1u);
    const Entity& array = ed->doc().entities[0];
    ASSERT_TRUE(array.geometry.as<InsertGeom>());
    EXPECT_EQ(array.geometry.as<InsertGeom>()->block, "ARRAY$1");
    const auto params = AssocArray::params(array);
    ASSERT_TRUE(params);
    EXPECT_EQ(params->kind, ArrayParams::Kind::rect);
    EXPECT_EQ(params->rows, 2);
    EXPECT_EQ(params->columnSpacing, 20);
    EXPECT_EQ(AssocArray::source(array).size(), 2u);
    const Block& block = ed->doc().blocks->at("ARRAY$1");
    EXPECT_EQ(block.description, "Associative rect array");
    ASSERT_EQ(block.entities.size(), 12u);
    EXPECT_EQ(block.entities[11].props.at("arrItem"), "5");
    EXPECT_EQ(*block.entities[11].geometry.as<LineGeom>(), (LineGeom{{40, 12}, {50, 12}}));

    // ARRAYCLASSIC's flag makes plain copies.
    const auto c = line({0, 0}, {1, 0});
    ed->forceClassicArray = true;
    EXPECT_EQ(run("ARRAYRECT " + ids({c}) + " ; 1 2 5").back(), "Rectangular array: 2 items (1 row(s) \u00d7 2 column(s)).");
    ed->forceClassicArray = false;
}

TEST_F(ArraysTest, BuildingElementsMakeAGroup) {
    std::int64_t wall = 0;
    ed->editDoc([&](ZorvaDocument& d) { wall = d.addElement(WallGeom{{0, 0}, {5, 0}, 0.2, 3}); });
    const auto l = line({0, 1}, {5, 1});
    EXPECT_EQ(run("ARRAY " + ids({wall, l}) + " ; ; 2 2 10 10").back(),
              "BIM array *BA1: 4 items (2 row(s) \u00d7 2 column(s)); ARRAYEDIT changes it.");
    EXPECT_EQ(ed->doc().elements.size(), 4u);
    EXPECT_EQ(entity(l).props.at("group"), "*BA1");
}

TEST_F(ArraysTest, PolarPlacements) {
    plain();
    const auto l = line({10, 0}, {12, 0});
    struct Case {
        std::string answers;
        std::vector<double> angles;  // degrees of the copies, in order
    };
    const std::vector<Case> cases = {
        {"4 ; ;", {90, 180, 270}},
        {"3 180 Y", {90, 180}},
        {"3 -180 Y", {-90, -180}},
        {"4 -360 Y", {-90, -180, -270}},
    };
    for (const Case& c : cases) {
        ed->editDoc([&](ZorvaDocument& d) { d.entities = SharedList<Entity>(std::vector<Entity>{entity(l)}); });
        const auto out = run("ARRAYPOLAR " + ids({l}) + " ; 0,0 " + c.answers);
        EXPECT_EQ(out.back(), "Polar array: " + std::to_string(c.angles.size() + 1) + " items.") << c.answers;
        const auto all = lines();
        ASSERT_EQ(all.size(), c.angles.size() + 1) << c.answers;
        for (std::size_t i = 0; i < c.angles.size(); ++i) {
            EXPECT_NEAR(all[i + 1].a.x, 10 * std::cos(rad(c.angles[i])), 1e-9) << c.answers;
            EXPECT_NEAR(all[i + 1].a.y, 10 * std::sin(rad(c.angles[i])), 1e-9) << c.answers;
        }
    }
    // Not rotated: the copies are shifted so their box centre rides the circle.
    ed->editDoc([&](ZorvaDocument& d) { d.entities = SharedList<Entity>(std::vector<Entity>{entity(l)}); });
    run("ARRAYPOLAR " + ids({l}) + " ; 0,0 2 180 N");
    EXPECT_NEAR(lines()[1].a.x, -12, 1e-9);
    EXPECT_NEAR(lines()[1].b.x, -10, 1e-9);
    EXPECT_NEAR(lines()[1].a.y, 0, 1e-9);

    // A failure keeps the selection.
    for (std::string bad : {"1", "0", "100001", "1e300"}) {
        EXPECT_EQ(run("ARRAYPOLAR " + ids({l}) + " ; 0,0 " + bad).back(), "Enter 2 or more items.") << bad;
        EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{l}));
    }
    EXPECT_EQ(run("ARRAYPOLAR " + ids({l}) + " ; 0,0 4 0").back(), "Angle to fill must not be zero.");
    // A picked fill point is measured from the centre.
    EXPECT_EQ(run("ARRAYPOLAR " + ids({l}) + " ; 0,0 4 0,0").back(), "Angle to fill must not be zero.");
    ed->editDoc([&](ZorvaDocument& d) { d.entities = SharedList<Entity>(std::vector<Entity>{entity(l)}); });
    run("ARRAYPOLAR " + ids({l}) + " ; 0,0 3 0,5 Y");
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_NEAR(lines()[2].a.y, 10, 1e-9);  // the last item at the fill of 90°
    EXPECT_EQ(cancelAfter("ARRAYPOLAR " + ids({l}) + " ; ;").back(), "*Cancel*");
}

TEST_F(ArraysTest, PathPlacements) {
    plain();
    const auto path = line({0, 0}, {100, 0});
    const auto item = line({0, 0}, {0, 1});
    run("ARRAYPATH " + ids({item}) + " ; 50,0 3 0,0 Y");
    auto all = lines();
    ASSERT_EQ(all.size(), 4u);  // the path, the item, and copies at 50 and 100 only
    EXPECT_EQ(all[2].a, (Vec2{50, 0}));
    EXPECT_EQ(all[3].a, (Vec2{100, 0}));

    ed->editDoc([&](ZorvaDocument& d) { d.entities = SharedList<Entity>(std::vector<Entity>{entity(path), entity(item)}); });
    EXPECT_EQ(run("ARRAYPATH " + ids({item}) + " ; 50,0 3 0,-5 N").back(), "Path array: 3 items.");
    all = lines();
    ASSERT_EQ(all.size(), 5u);  // base off the path: three copies
    EXPECT_EQ(all[2].a, (Vec2{0, 5}));
    EXPECT_EQ(all[4].a, (Vec2{100, 5}));

    // A closed path: a quarter of the tessellated length apart, none at the end.
    const auto circle = add(CircleGeom{{0, 0}, 50});
    ed->editDoc([&](ZorvaDocument& d) {
        d.entities = SharedList<Entity>(std::vector<Entity>{entity(circle), entity(item)});
    });
    run("ARRAYPATH " + ids({item}) + " ; 50,0 4 50,0 N");
    all = lines();
    ASSERT_EQ(all.size(), 4u);  // the base stands at the start: three copies
    EXPECT_NEAR(all[2].a.x, -100, 1);  // moved from (50, 0) to the far side of the chords
    EXPECT_NEAR(all[2].a.y, 0, 1);

    // The selected objects cannot be the path; Enter there ends quietly.
    const auto lone = line({0, 500}, {0, 501});
    const ZorvaDocument before = ed->doc();
    run("ARRAYPATH " + ids({lone}) + " ; 0,500.5 ;");
    EXPECT_TRUE(logged("Object is not suitable or is on a locked layer.") || logged("No suitable object found."));
    EXPECT_TRUE(ed->doc() == before);
}

TEST_F(ArraysTest, AssociativePathArrayFollowsItsPath) {
    // The updater pipeline with only the array slot filled.
    const UpdaterTable saved = DocumentUpdaters::table();
    DocumentUpdaters::table() = UpdaterTable{};
    DocumentUpdaters::table().assocArray = [](ZorvaDocument& doc) { return AssocArray::updateAll(doc); };
    editorServices().runUpdaters = [](ZorvaDocument& doc) { return DocumentUpdaters::run(doc); };
    const auto path = line({0, 0}, {100, 0});
    const auto item = line({0, 0}, {0, 1});
    EXPECT_EQ(run("ARRAY " + ids({item}) + " ; PA 50,0 3 0,0 N").back(), "Associative path array: 3 items.");
    const std::int64_t array = ed->doc().entities.back().id;
    auto items = [&] { return ed->doc().blocks->at("ARRAY$1").entities; };
    EXPECT_EQ(items()[2].geometry.as<LineGeom>()->a, (Vec2{100, 0}));
    // Lengthening the path rebuilds the array in the same undo step.
    run("STRETCH 90,-1 110,1 0,0 100,0");
    EXPECT_EQ(as<LineGeom>(path).b, (Vec2{200, 0}));
    EXPECT_EQ(items()[2].geometry.as<LineGeom>()->a, (Vec2{200, 0}));
    EXPECT_TRUE(has(array));
    ed->undo();
    EXPECT_EQ(items()[2].geometry.as<LineGeom>()->a, (Vec2{100, 0}));
    DocumentUpdaters::table() = saved;
}

}  // namespace
}  // namespace zorva::testing
