// The wall commands through the editor: WALL chains with their options and
// links, WALLBYLINES, WALLJOIN (the grid of ends against every pair),
// CURTAINWALL, NICHE and WALLSWEEP, and bad input that must not crash.

#include "engine/BIM/MeshBuilder.h"
#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/WallCommands.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Render/DrawListBuilder.h"

#include "EditorTesting.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace zorva::testing {
namespace {

class WallCommandsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
        WallCommands::install();
    }

    std::vector<BIMElement> walls() const {
        std::vector<BIMElement> out;
        for (const auto& e : ed->doc().elements)
            if (e.geometry.kind() == BIMGeometry::Case::wall) out.push_back(e);
        return out;
    }
    static const WallGeom& geom(const BIMElement& e) { return std::get<WallGeom>(e.geometry.value); }
    static std::string prop(const BIMElement& e, const std::string& key) {
        auto it = e.props.find(key);
        return it == e.props.end() ? "<none>" : it->second;
    }
    static bool has(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::int64_t addWall(Vec2 a, Vec2 b, double thickness = 200, double height = 3000) {
        WallGeom w;
        w.start = a;
        w.end = b;
        w.thickness = thickness;
        w.height = height;
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.addElement(BIMGeometry(w)); });
        return id;
    }
    const BIMElement& element(std::int64_t id) const { return ed->doc().elements[*ed->doc().elementIndex(id)]; }
    void setVar(const std::string& key, const std::string& value) {
        ed->editDoc([&](ZorvaDocument& d) { d.setVariable(key, value); });
    }
    // Plan, meshes and the join clean-up all take the document without failing.
    void expectDrawsAndMeshes() const {
        EXPECT_NO_THROW(DrawListBuilder::entries(ed->doc()));
        EXPECT_NO_THROW(MeshBuilder::build(ed->doc()));
    }
};

// ---- WALL ----------------------------------------------------------------------------

TEST_F(WallCommandsTest, FreshSettingsLineThenAChainOfTwoLinkedWalls) {
    EXPECT_EQ(run("WALL"), (Lines{"Command: WALL", "Current settings: Thickness = 200, Height = 3000, Justify = center",
                                  "Specify start point [Thickness/Height/Justify/Type/Base/Top]:"}));
    EXPECT_TRUE(walls().empty());

    const auto out = run("WALL 0,0 5000,0 5000,0 5000,4000 ");
    EXPECT_TRUE(has(out, "Zero-length wall ignored."));
    EXPECT_TRUE(has(out, "Specify next point [Arc/Undo/Thickness/Height/Justify/Top]: 5000,0"));
    EXPECT_TRUE(has(out, "Specify next point [Arc/Close/Undo/Thickness/Height/Justify/Top]:"));
    EXPECT_EQ(out.back(), "2 wall(s) created.");
    const auto w = walls();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(prop(w[0], "joinEnd"), std::to_string(w[1].id));
    EXPECT_EQ(prop(w[1], "joinStart"), std::to_string(w[0].id));
    EXPECT_EQ(prop(w[0], "joinStart"), "<none>");
    for (const auto& e : w) {
        EXPECT_EQ(e.layer, "A-WALL");
        EXPECT_EQ(e.material, "Plaster");
        EXPECT_EQ(e.level, 0);
        EXPECT_EQ(geom(e).thickness, 200);
        EXPECT_EQ(geom(e).height, 3000);
        EXPECT_FALSE(geom(e).topLevel);
    }
    EXPECT_EQ(geom(w[1]).start, Vec2(5000, 0));
    EXPECT_EQ(geom(w[1]).end, Vec2(5000, 4000));
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
}

TEST_F(WallCommandsTest, NextPointPreviewIsTheWallBody) {
    type("WALL 1000,1000");
    ASSERT_TRUE(ed->request && ed->request->preview);
    EXPECT_TRUE(ed->request->preview({1000, 1000}).empty());
    const auto shown = ed->request->preview({3000, 1000});
    ASSERT_EQ(shown.size(), 1u);
    const auto* outline = shown[0].as<PolylineGeom>();
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->closed);
    ASSERT_EQ(outline->vertices.size(), 4u);
    BBox2 box;
    for (const auto& v : outline->vertices) box.add(v.p);
    EXPECT_EQ(box.min, Vec2(1000, 900));
    EXPECT_EQ(box.max, Vec2(3000, 1100));
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(walls().empty());
}

TEST_F(WallCommandsTest, CloseLinksTheLoopUndoTakesBackAndArcsBulge) {
    EXPECT_EQ(run("WALL 0,0 5000,0 5000,4000 0,4000 C").back(), "4 wall(s) created.");
    auto w = walls();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(prop(w[0], "joinStart"), std::to_string(w[3].id));
    EXPECT_EQ(prop(w[3], "joinEnd"), std::to_string(w[0].id));
    EXPECT_EQ(geom(w[3]).end, Vec2(0, 0));

    ed->editDoc([](ZorvaDocument& d) { d.elements.clear(); });
    run("WALL 0,0 1000,0 1000,1000 1000,2000 U U 3000,0 ");
    w = walls();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(prop(w[0], "joinEnd"), std::to_string(w[1].id));
    EXPECT_EQ(geom(w[1]).start, Vec2(1000, 0));  // the next wall starts where the removed one did

    ed->editDoc([](ZorvaDocument& d) { d.elements.clear(); });
    run("WALL 0,0 A 1000,1000 2000,0 A 3000,0 4000,0 ");
    w = walls();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(std::abs(geom(w[0]).bulge), 1, 1e-12);
    EXPECT_EQ(geom(w[0]).end, Vec2(2000, 0));
    EXPECT_EQ(geom(w[1]).bulge, 0);  // the point on the arc lies on the chord

    // Enter at the point on the arc cancels; the walls stay, no count line.
    const auto out = run("WALL 0,0 1000,0 A ;");
    EXPECT_FALSE(has(out, "1 wall(s) created."));
    EXPECT_EQ(walls().size(), 3u);
}

TEST_F(WallCommandsTest, CloseAtZeroLengthIsMadeAndEverythingCopesWithIt) {
    EXPECT_EQ(run("WALL 0,0 3000,0 3000,3000 0,0 C").back(), "4 wall(s) created.");
    const auto w = walls();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(geom(w[3]).start, geom(w[3]).end);
    expectDrawsAndMeshes();
    EXPECT_EQ(run("WALLJOIN ;").back(), "0 wall join(s) cleaned up.");
}

TEST_F(WallCommandsTest, TopNextWithBaseOffsetAndTheSettingsLineOfTypeAndTop) {
    run("WALL B 150 TOP next 0 0,0 4000,0 ");
    auto w = walls();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(geom(w[0]).topLevel, std::optional<std::int64_t>(1));
    EXPECT_EQ(geom(w[0]).topOffset, 0);
    EXPECT_EQ(geom(w[0]).height, 2850);
    EXPECT_EQ(geom(w[0]).baseOffset, 150);
    EXPECT_EQ(ed->doc().variable("WALLBASEOFFSET"), "150");
    EXPECT_EQ(ed->doc().variable("WALLTOPLEVEL"), "next");

    setVar("WALLTYPE", "Brick 240");
    setVar("WALLTOPLEVEL", "First Floor");
    setVar("WALLTOPOFFSET", "-300");
    EXPECT_EQ(run("WALL")[1], "Current settings: Thickness = 200, Height = 3000, Justify = center, Type = Brick 240, "
                              "Top = up to First Floor -300");

    // A level below the current one gives no top constraint.
    ed->editDoc([](ZorvaDocument& d) { d.currentLevel = 1; });
    setVar("WALLTOPLEVEL", "Ground Floor");
    run("WALL 0,0 1000,0 ");
    EXPECT_FALSE(geom(walls().back()).topLevel);
    EXPECT_EQ(geom(walls().back()).height, 3000);
}

TEST_F(WallCommandsTest, JunkInWallVariablesReadsAsZero) {
    for (const char* junk : {"abc", "nan", "inf", "-inf", "0x10", "", "  ", " 12.5 ", "1e999", "150mm"}) {
        setVar("WALLBASEOFFSET", junk);
        setVar("WALLTOPOFFSET", junk);
        run("WALL 0,0 1000,0 ");
        EXPECT_EQ(geom(walls().back()).baseOffset, 0) << junk;
    }
    setVar("WALLBASEOFFSET", "12.5");
    run("WALL 0,0 1000,0 ");
    EXPECT_EQ(geom(walls().back()).baseOffset, 12.5);
}

TEST_F(WallCommandsTest, WallTypesGiveMaterialAndThicknessAndTheTypeOptionEditsThem) {
    WallType brick;
    brick.name = "Brick 240";
    brick.plies = {{"Plaster", 15, "Finish"}, {"Brick", 240, "Structure"}};
    ed->editDoc([&](ZorvaDocument& d) { d.wallTypes.mut().push_back(brick); });
    run("WALL TY \"brick 240\" 0,0 1000,0 ");
    EXPECT_EQ(walls().back().material, "Brick");
    EXPECT_EQ(geom(walls().back()).thickness, 255);
    EXPECT_EQ(geom(walls().back()).wallType, "Brick 240");
    EXPECT_EQ(ed->doc().variable("WALLTYPE"), "Brick 240");

    // A thickness by hand detaches the type; a name that matches no type gives Plaster.
    run("WALL TH 300 0,0 1000,0 ");
    EXPECT_FALSE(geom(walls().back()).wallType);
    EXPECT_FALSE(ed->doc().variable("WALLTYPE"));
    setVar("WALLTYPE", "Nothing");
    run("WALL 0,0 1000,0 ");
    EXPECT_EQ(walls().back().material, "Plaster");

    auto out = run("WALL TY Show \"Brick 240\"");
    EXPECT_TRUE(has(out, "Brick 240: 255 \u2014 Plaster 15 Finish; Brick 240 Structure"));
    out = run("WALL TY Edit \"Brick 240\" \"Plaster 15 fin; Brick 200\"");
    EXPECT_TRUE(has(out, "Wall type Brick 240: 215 thick, 2 plies; 1 wall(s) updated."));
    out = run("WALL TY New \"brick 240\"");
    EXPECT_EQ(out.back(), "Wall type brick 240 already exists.");
    out = run("WALL TY Delete \"Brick 240\"");
    EXPECT_EQ(out.back(), "Wall type Brick 240 is used by walls.");
    out = run("WALL TY New Light \"Stud 0\"");
    EXPECT_EQ(out.back(), "Use plies like \"Plaster 15 Finish; Brick 240 Structure\".");
}

// ---- WALLBYLINES ---------------------------------------------------------------------------

TEST_F(WallCommandsTest, CurvesBecomeChainedWalls) {
    std::int64_t quarter = 0, rect = 0, circle = 0, text = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        quarter = d.add(Geometry(ArcGeom{{0, 0}, 1000, 0, kPi / 2}), std::nullopt, ColorRef::byLayer());
        rect = d.add(Geometry(PolylineGeom::fromPoints({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, true)),
                     std::nullopt, ColorRef::byLayer());
        circle = d.add(Geometry(CircleGeom{{10000, 0}, 500}), std::nullopt, ColorRef::byLayer());
        TextGeom t;
        t.content = "x";
        text = d.add(Geometry(t), std::nullopt, ColorRef::byLayer());
    });
    const auto ids = [](std::initializer_list<std::int64_t> list) {
        std::string out;
        for (auto id : list) out += "#" + std::to_string(id) + " ";
        return out;
    };
    auto out = run("WALLBYLINES " + ids({quarter, rect, circle, text}) + "; ; ; R Y");
    EXPECT_EQ(out.back(), "7 wall(s) created.");
    const auto w = walls();
    ASSERT_EQ(w.size(), 7u);
    EXPECT_NEAR(geom(w[0]).bulge, 0.4142, 1e-4);
    EXPECT_EQ(prop(w[0], "joinEnd"), "<none>");
    EXPECT_EQ(prop(w[1], "joinStart"), "<none>");  // the rectangle does not close its loop
    EXPECT_EQ(prop(w[1], "joinEnd"), std::to_string(w[2].id));
    EXPECT_EQ(prop(w[4], "joinEnd"), "<none>");
    EXPECT_EQ(geom(w[5]).bulge, 1);
    EXPECT_EQ(prop(w[5], "joinEnd"), std::to_string(w[6].id));
    for (const auto& e : w) {
        EXPECT_EQ(geom(e).justification, WallJustification::right);
        EXPECT_EQ(e.material, "Plaster");
    }
    EXPECT_TRUE(ed->doc().entityIndex(text));
    EXPECT_FALSE(ed->doc().entityIndex(rect));
    EXPECT_TRUE(ed->selection().empty());

    // An ellipse follows fitted arcs of at most a quarter turn, closed back
    // to its first point.
    ed->editDoc([](ZorvaDocument& d) {
        d.elements.clear();
        d.add(Geometry(EllipseGeom{{0, 0}, {3000, 0}, 0.5, 0, 2 * kPi}), std::nullopt, ColorRef::byLayer());
    });
    const auto ellipse = ed->doc().entities.back().id;
    out = run("WALLBYLINES #" + std::to_string(ellipse) + " ; ; ; ; ;");
    const auto fitted = walls();
    ASSERT_GE(fitted.size(), 4u);
    for (const auto& e : fitted) EXPECT_LE(std::abs(geom(e).bulge), std::tan(kPi / 8) + 1e-9);
    EXPECT_EQ(geom(fitted.back()).end, geom(fitted.front()).start);
    EXPECT_EQ(prop(fitted.back(), "joinEnd"), "<none>");

    ZorvaDocument metres;
    metres.units = Units::meters;
    EXPECT_DOUBLE_EQ(WallCommands::curveTolerance(metres, 0.05), 0.001);
    EXPECT_DOUBLE_EQ(WallCommands::curveTolerance(ZorvaDocument(), 200), 2);
}

// ---- WALLJOIN ------------------------------------------------------------------------------------

TEST_F(WallCommandsTest, JoinCornersAndCollinearEnds) {
    struct Case {
        Vec2 b0, b1;
        int count;
        Vec2 aEnd;
    };
    const Case cases[] = {
        {{5100, 100}, {5100, 4000}, 1, {5100, 0}},  // L corner with a gap
        {{5300, 300}, {5300, 4000}, 0, {5000, 0}},  // beyond reach
        {{5100, 0}, {9000, 0}, 1, {5050, 0}},       // collinear: the midpoint
        {{5000, 0}, {5000, 4000}, 0, {5000, 0}},    // already meeting
    };
    for (const auto& c : cases) {
        ed->editDoc([](ZorvaDocument& d) { d.elements.clear(); });
        const auto a = addWall({0, 0}, {5000, 0});
        const auto b = addWall(c.b0, c.b1);
        EXPECT_EQ(run("WALLJOIN ;").back(), std::to_string(c.count) + " wall join(s) cleaned up.");
        EXPECT_EQ(geom(element(a)).end, c.aEnd);
        if (c.count) EXPECT_EQ(geom(element(b)).start, c.aEnd);
    }
    // A wall that would lose its length: neither changes.
    ed->editDoc([](ZorvaDocument& d) { d.elements.clear(); });
    addWall({0, 0}, {100, 0});
    addWall({50, 50}, {50, 3000});
    EXPECT_EQ(run("WALLJOIN ;").back(), "0 wall join(s) cleaned up.");
}

TEST(WallJoinGridTest, GridOfEndsGivesTheAllPairsResult) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, 20000), jitter(-250, 250), thick(0, 300);
    for (int round = 0; round < 5; ++round) {
        ZorvaDocument doc;
        std::vector<std::int64_t> ids;
        for (int i = 0; i < 300; ++i) {
            WallGeom w;
            w.start = {std::round(at(rng) / 1000) * 1000 + jitter(rng), std::round(at(rng) / 1000) * 1000};
            w.end = w.start + Vec2(i % 2 ? 1000 + jitter(rng) : jitter(rng), i % 2 ? jitter(rng) : 1000);
            w.thickness = i % 17 == 0 ? -5 : thick(rng);
            if (i % 23 == 0) w.bulge = 0.3;
            if (i % 41 == 0) w.start = {std::nan(""), 0};
            ids.push_back(doc.addElement(BIMGeometry(w)));
        }
        ids.push_back(ids[3]);  // a repeated id counts once
        ZorvaDocument grid = doc, pairs = doc;
        const int a = WallCommands::joinEnds(grid, ids);
        const int b = WallCommands::joinEndsAllPairs(pairs, ids);
        EXPECT_EQ(a, b);
        EXPECT_GT(a, 0);
        for (std::size_t i = 0; i < grid.elements.size(); ++i)
            EXPECT_TRUE(grid.elements[i].geometry == pairs.elements[i].geometry || std::isnan(std::get<WallGeom>(grid.elements[i].geometry.value).start.x)) << i;
    }
}

// ---- CURTAINWALL ---------------------------------------------------------------------------------

TEST_F(WallCommandsTest, CurtainWallChainsEmbedsAndRemembersItsGrid) {
    auto out = run("CURTAINWALL GRIDU 900 0,0 3000,0 3000,1e-7 3000,3000 ");
    EXPECT_EQ(out.back(), "2 curtain wall(s) created.");
    EXPECT_EQ(ed->doc().variable("CWGRIDU"), "900");
    std::vector<CurtainWallGeom> made;
    for (const auto& e : ed->doc().elements)
        if (const auto* cw = std::get_if<CurtainWallGeom>(&e.geometry.value)) {
            made.push_back(*cw);
            EXPECT_EQ(e.material, "Glass");
            EXPECT_EQ(e.layer, "A-WALL");
        }
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].gridU, 900);
    EXPECT_EQ(made[0].gridV, 1500);
    EXPECT_EQ(made[0].mullionSize, 60);

    ed->editDoc([](ZorvaDocument& d) { d.elements.clear(); });
    const auto host = addWall({0, 0}, {5000, 0}, 200, 2700);
    out = run("CURTAINWALL E 2500,0 ;");
    EXPECT_EQ(out.back(), "Curtain wall embedded in wall #" + std::to_string(host) + " (5000 long).");
    const auto& embedded = ed->doc().elements.back();
    EXPECT_EQ(prop(embedded, "hostWall"), std::to_string(host));
    EXPECT_EQ(std::get<CurtainWallGeom>(embedded.geometry.value).height, 2700);

    out = run("CURTAINWALL E 2500,0 1000,100 1000,-100");
    EXPECT_EQ(out.back(), "The curtain wall needs a length.");
    EXPECT_EQ(ed->doc().elements.size(), 2u);
}

TEST_F(WallCommandsTest, StoredZeroGridSpacingsDrawAndMesh) {
    setVar("CWGRIDU", "0");
    setVar("CWGRIDV", "-1");
    run("CURTAINWALL 0,0 5000,0 ");
    const auto& cw = std::get<CurtainWallGeom>(ed->doc().elements.back().geometry.value);
    EXPECT_EQ(cw.gridU, 0);
    EXPECT_EQ(cw.gridV, -1);
    expectDrawsAndMeshes();
}

// ---- NICHE --------------------------------------------------------------------------------------------

TEST_F(WallCommandsTest, NichesFitOrSayWhyNot) {
    const auto thin = addWall({0, 0}, {3000, 0}, 100, 3000);
    const auto wall = addWall({0, 5000}, {3000, 5000}, 200, 3000);
    const auto shortWall = addWall({0, 9000}, {700, 9000}, 200, 3000);
    auto out = run("NICHE 1500,0 100,5080 1500,4920 350,9000 ");
    EXPECT_EQ(out[1], "Niche: Width = 800, Height = 1200, Sill = 900, Depth = 100");
    EXPECT_TRUE(has(out, "The niche must be shallower than the wall (100); use OPENING to cut through."));
    EXPECT_TRUE(has(out, "The niche does not fit in the wall."));
    EXPECT_EQ(out.back(), "2 niche(s) created.");
    std::vector<std::pair<BIMElement, OpeningGeom>> niches;
    for (const auto& e : ed->doc().elements)
        if (const auto* o = std::get_if<OpeningGeom>(&e.geometry.value)) niches.push_back({e, *o});
    ASSERT_EQ(niches.size(), 2u);
    EXPECT_EQ(niches[0].first.name, "Niche 800x1200x100");
    EXPECT_EQ(niches[0].first.material, "Wood");
    EXPECT_EQ(niches[0].second.hostWall, wall);
    EXPECT_EQ(niches[0].second.offset, 400);
    EXPECT_TRUE(niches[0].second.flipFacing);
    EXPECT_TRUE(niches[0].second.isNiche());
    EXPECT_EQ(niches[1].second.offset, 1500);
    EXPECT_FALSE(niches[1].second.flipFacing);
    EXPECT_EQ(ed->doc().variable("NICHEDEPTH"), "100");
    (void)thin;
    (void)shortWall;
    expectDrawsAndMeshes();
}

// ---- WALLSWEEP ------------------------------------------------------------------------------------------

TEST_F(WallCommandsTest, SweepsWithEnterThroughoutThenRevealsAndRemoval) {
    const auto id = addWall({0, 0}, {5000, 0}, 200, 3000);
    ed->setSelection({id});
    EXPECT_EQ(run("WALLSWEEP").back(), "2 sweep(s) added.");
    auto sweeps = geom(element(id)).sweeps;
    ASSERT_EQ(sweeps.size(), 2u);
    for (const auto& s : sweeps) {
        EXPECT_EQ(s.profile, "cornice");
        EXPECT_EQ(s.depth, 80);
        EXPECT_EQ(s.height, 200);
        EXPECT_EQ(s.elevation, 2800);
        EXPECT_FALSE(s.reveal);
    }
    EXPECT_EQ(sweeps[0].side, 1);
    EXPECT_EQ(sweeps[1].side, -1);
    EXPECT_EQ(ed->doc().variable("SWEEPPROFILE"), "Cornice");
    EXPECT_TRUE(ed->selection().empty());

    const auto out = run("WALLSWEEP R Cove ; ; L ; #" + std::to_string(id) + " ;");
    EXPECT_EQ(out.back(), "1 reveal(s) added.");
    const auto reveal = geom(element(id)).sweeps.back();
    EXPECT_EQ(reveal.profile, "cove");
    EXPECT_EQ(reveal.depth, 20);
    EXPECT_EQ(reveal.elevation, 2980);
    EXPECT_EQ(reveal.side, 1);
    EXPECT_EQ(reveal.reveal, std::optional<bool>(true));
    expectDrawsAndMeshes();

    EXPECT_EQ(run("WALLSWEEP REM #" + std::to_string(id) + " ;").back(), "3 sweep(s) removed.");
    EXPECT_TRUE(geom(element(id)).sweeps.empty());
}

// ---- bad input ---------------------------------------------------------------------------------------------

TEST_F(WallCommandsTest, HugeCoordinatesAndDegenerateWallsNeverCrash) {
    run("WALL 0,0 1e300,0 1e300,1e300 C");
    run("WALL 1e308,1e308 -1e308,-1e308 ");
    run("WALL 0,0 1e309 nan ");
    ed->settings.wallThickness = -200;
    ed->settings.wallHeight = 0;
    run("WALL 0,0 2000,0 2000,2000 C");
    EXPECT_EQ(geom(walls().back()).thickness, -200);
    // Links naming the wall itself or nothing, and a level that is not there.
    const auto self = addWall({0, 9000}, {3000, 9000});
    ed->editDoc([self](ZorvaDocument& d) {
        auto& e = d.elements.mut(*d.elementIndex(self));
        e.props["joinStart"] = std::to_string(self);
        e.props["joinEnd"] = "junk";
        d.currentLevel = 99;
    });
    run("WALL TOP next ; 0,0 1000,0 ");
    EXPECT_EQ(walls().back().level, 99);
    addWall({0, 0}, {0, 0}, 0, 0);
    addWall({10, 0}, {5000, 0}, -200, 3000);
    expectDrawsAndMeshes();
    run("WALLJOIN ;");
    ed->setSelection({walls().front().id});
    run("WALLSWEEP");
    run("CURTAINWALL E 0,0");
    EXPECT_GE(walls().size(), 5u);
}

}  // namespace
}  // namespace zorva::testing
