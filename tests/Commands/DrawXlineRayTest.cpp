// XLINE and RAY: construction lines through points, at fixed directions,
// bisecting, offset, and the rays from one start point.

#include "EditorTesting.h"

#include "engine/Drafting/ConstructionLines.h"

#include <algorithm>

namespace zorva::testing {
namespace {

class DrawXlineRayTest : public EditorFixture {
protected:
    struct Tagged {
        LineGeom line;
        std::string kind;
    };
    std::vector<Tagged> constructionLines() const {
        std::vector<Tagged> out;
        for (const Entity& e : ed->doc().entities)
            if (const auto* l = e.geometry.as<LineGeom>()) {
                const auto it = e.props.find("construction");
                out.push_back({*l, it == e.props.end() ? "" : it->second});
            }
        return out;
    }
    // The middle of an xline, for lines placed through a point.
    static Vec2 middle(const LineGeom& l) { return (l.a + l.b) / 2; }
    static Vec2 direction(const LineGeom& l) { return (l.b - l.a).normalized(); }
    void addLine(Vec2 a, Vec2 b) {
        ed->editDoc([&](ZorvaDocument& doc) {
            Entity e;
            e.geometry = Geometry(LineGeom{a, b});
            doc.add(e);
        });
    }
};

TEST_F(DrawXlineRayTest, XlineModesPlaceTheirLines) {
    const double r = std::sqrt(0.5);
    struct Case {
        std::string line;
        std::vector<Vec2> through;     // the middle of each line placed
        std::vector<Vec2> directions;  // its unit direction
    };
    const std::vector<Case> cases = {
        {"XLINE 0,0 100,100 100,0 0,0 ", {{0, 0}, {0, 0}}, {{r, r}, {1, 0}}},
        {"XLINE H 0,50 0,80 ", {{0, 50}, {0, 80}}, {{1, 0}, {1, 0}}},
        {"XLINE V 5,0 ", {{5, 0}}, {{0, 1}}},
        {"XLINE A 30 10,0 ", {{10, 0}}, {{std::cos(kPi / 6), std::sin(kPi / 6)}}},
        {"XLINE A  10,0 ", {{10, 0}}, {{1, 0}}},
        {"XLINE B 0,0 10,0 0,10 -10,0 ", {{0, 0}, {0, 0}}, {{r, r}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ed = std::make_unique<Editor>(ZorvaDocument(), registry);
        run(c.line);
        const auto lines = constructionLines();
        ASSERT_EQ(lines.size(), c.through.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].kind, "xline");
            expectNear(middle(lines[i].line), c.through[i]);
            expectNear(direction(lines[i].line), c.directions[i]);
            EXPECT_NEAR(lines[i].line.a.distance(lines[i].line.b), 2e6, 1e-6);
        }
    }
    const auto first = run("XLINE 0,0 10,0 ");
    expectNear(constructionLines().back().line.a, {-1e6, 0});
    expectNear(constructionLines().back().line.b, {1e6, 0});
}

TEST_F(DrawXlineRayTest, XlineReferenceAndOffset) {
    addLine({0, 0}, {0, 10});
    run("XLINE A R 0,5 45 3,3 ");
    expectNear(direction(constructionLines().back().line), Vec2::polar(1, 3 * kPi / 4));

    ed = std::make_unique<Editor>(ZorvaDocument(), registry);
    addLine({0, 0}, {10, 0});
    struct Case {
        std::string line;
        Vec2 through;
    };
    for (const Case& c : std::vector<Case>{{"XLINE O 5 5,0 3,2 ", {5, 5}},
                                           {"XLINE O 5 5,0 3,-2 ", {5, -5}},
                                           {"XLINE O 5 5,0 3,0 ", {5, -5}},
                                           {"XLINE O T 5,0 20,7 ", {5, 7}}}) {
        SCOPED_TRACE(c.line);
        run(c.line);
        expectNear(middle(constructionLines().back().line), c.through);
    }
    const auto out = run("XLINE O 25 ");
    EXPECT_NE(std::find(out.begin(), out.end(), "Specify offset distance or [Through] [Through] <5>: 25"), out.end());
    EXPECT_EQ(ed->settings.offsetDistance, 25);
}

TEST_F(DrawXlineRayTest, XlineRefusalsAndEmptyRuns) {
    const auto out = run("XLINE A R ");
    EXPECT_EQ(out.back(), "Requires a line.");
    EXPECT_TRUE(ed->doc().entities.empty());
    run("XLINE ");
    run("XLINE 0,0 0,0 ");
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_TRUE(ed->history.undoStack.empty());
    const auto cancelled = run("XLINE H ");
    EXPECT_EQ(cancelled.back(), "*Cancel*");
}

TEST_F(DrawXlineRayTest, RaysRunFromOneStartPoint) {
    run("RAY 0,0 10,0 0,10 0,0 ");
    const auto lines = constructionLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines) EXPECT_EQ(l.kind, "ray");
    expectNear(lines[0].line.b, {1e6, 0});
    expectNear(lines[1].line.a, {0, 0});
    expectNear(lines[1].line.b, {0, 1e6});
    EXPECT_EQ(ed->history.undoStack.size(), 1u);

    run("RAY 5,5 50 ");  // a distance runs along +X without a cursor
    expectNear(constructionLines().back().line.b, {5 + 1e6, 5});
    const auto out = run("RAY ");
    EXPECT_EQ(out.back(), "*Cancel*");
    EXPECT_EQ(ed->history.undoStack.size(), 2u);
}

}  // namespace
}  // namespace zorva::testing
