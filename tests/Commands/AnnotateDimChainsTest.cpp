// DIMCONTINUE and DIMBASELINE as a user types them.

#include "EditorTesting.h"

#include "engine/Commands/AnnotateCommands.h"
#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Styles.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class AnnotateDimChainsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
    }
    std::int64_t addDim(DimKind kind, std::vector<Vec2> points, std::optional<double> rotation = std::nullopt) {
        DimensionGeom d;
        d.kind = kind;
        d.points = std::move(points);
        d.rotation = rotation;
        d.style = ed->doc().currentDimStyle;
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& doc) { id = doc.add(Geometry(d), std::nullopt, ColorRef::byLayer()); });
        return id;
    }
    std::vector<DimensionGeom> dims() const {
        std::vector<DimensionGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (const auto* d = e.geometry.as<DimensionGeom>()) out.push_back(*d);
        return out;
    }
    static void expectDim(const DimensionGeom& d, DimKind kind, std::vector<Vec2> want) {
        EXPECT_EQ(d.kind, kind);
        ASSERT_EQ(d.points.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(d.points[i].isClose(want[i], 1e-9)) << i << ": " << d.points[i].x << "," << d.points[i].y;
    }
};

TEST_F(AnnotateDimChainsTest, ContinueAndBaselineFromTheNewestLinearDimension) {
    struct Case {
        const char* line;
        const char* dimdli;
        std::vector<std::vector<Vec2>> added;
    };
    const Case cases[] = {
        {"DIMCONTINUE 180,-5 ;", nullptr, {{{100, 0}, {180, -5}, {180, 20}}}},
        {"DCO 180,-5 250,3 ;", nullptr, {{{100, 0}, {180, -5}, {180, 20}}, {{180, -5}, {250, 3}, {250, 20}}}},
        {"DIMBASELINE 180,-5 260,0 ;", "10", {{{0, 0}, {180, -5}, {50, 30}}, {{0, 0}, {260, 0}, {50, 40}}}},
        {"DIMBASELINE 180,-5 260,0 ;", "0", {{{0, 0}, {180, -5}, {50, 20}}, {{0, 0}, {260, 0}, {50, 20}}}},
        {"DBA 180,-5 ;", nullptr, {{{0, 0}, {180, -5}, {50, 20 + 9.375}}}},  // 2.5 × 1 × 3.75
        {"DIMCONTINUE ;", nullptr, {}},
    };
    for (const Case& c : cases) {
        ed->setDoc(ZorvaDocument());
        addDim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
        addDim(DimKind::angular, {{0, 0}, {10, 0}, {0, 10}, {5, 5}});  // newer, passed over
        if (c.dimdli) ed->editDoc([&](ZorvaDocument& d) { d.setVariable("DIMDLI", c.dimdli); });
        ASSERT_EQ(ed->doc().dimStyle(ed->doc().currentDimStyle).textHeight * ed->doc().dimStyle().effectiveScale(), 2.5);
        run(c.line);
        const auto all = dims();
        ASSERT_EQ(all.size(), 2 + c.added.size()) << c.line;
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            expectDim(all[2 + i], DimKind::linear, c.added[i]);
            EXPECT_NEAR(all[2 + i].rotation.value_or(9), 0, 1e-12);
        }
    }
}

TEST_F(AnnotateDimChainsTest, AlignedAndOrdinateBases) {
    addDim(DimKind::aligned, {{0, 0}, {30, 40}, {-8, 6}});
    run("DIMCONTINUE 60,80 ;");
    DimensionGeom d = dims().back();
    expectDim(d, DimKind::linear, {{30, 40}, {60, 80}, {52, 86}});
    EXPECT_NEAR(*d.rotation, std::atan2(4.0, 3.0), 1e-12);

    ed->setDoc(ZorvaDocument());
    addDim(DimKind::ordinate, {{10, 0}, {10, 50}, {3, 4}});
    run("DIMBASELINE 40,5 ;");
    d = dims().back();
    expectDim(d, DimKind::ordinate, {{40, 5}, {40, 50}, {3, 4}});
    EXPECT_FALSE(d.rotation);
}

TEST_F(AnnotateDimChainsTest, UndoSelectAndNoBase) {
    addDim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
    run("DIMCONTINUE 180,0 250,0 U U U 300,0 ;");
    auto all = dims();
    ASSERT_EQ(all.size(), 2u);
    expectDim(all[1], DimKind::linear, {{100, 0}, {300, 0}, {300, 20}});

    // Select switches the current dimension to a picked one.
    ed->setDoc(ZorvaDocument());
    addDim(DimKind::linear, {{0, 100}, {0, 200}, {-30, 150}}, kPi / 2);
    addDim(DimKind::linear, {{0, 0}, {100, 0}, {50, 20}});
    run("DIMCONTINUE S -30,150 0,260 ;");
    expectDim(dims().back(), DimKind::linear, {{0, 200}, {0, 260}, {-30, 260}});

    // No dimension in the drawing: asks for one; a line ends it quietly.
    ed->setDoc(ZorvaDocument());
    ed->editDoc([](ZorvaDocument& d) { d.add(Geometry(LineGeom{{0, 0}, {10, 0}}), std::nullopt, ColorRef::byLayer()); });
    const auto log = run("DIMBASELINE 5,0 20,0 ;");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("Select base dimension") != std::string::npos; }));
    EXPECT_TRUE(dims().empty());
}

}  // namespace
}  // namespace zorva::testing
