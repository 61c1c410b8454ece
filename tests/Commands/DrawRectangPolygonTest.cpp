// RECTANG and POLYGON: the outlines each form draws, the remembered answers
// and the refusals.

#include "EditorTesting.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class DrawRectangPolygonTest : public EditorFixture {
protected:
    const PolylineGeom& lastPolyline() const {
        const auto* p = ed->doc().entities.back().geometry.as<PolylineGeom>();
        EXPECT_TRUE(p);
        return *p;
    }
    static std::vector<Vec2> points(const PolylineGeom& p) {
        std::vector<Vec2> out;
        for (const auto& v : p.vertices) out.push_back(v.p);
        return out;
    }
    void expectPoints(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected) const {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) expectNear(actual[i], expected[i]);
    }
    std::string var(const char* name) const { return ed->doc().variable(name).value_or("<none>"); }
    void fresh() { ed = std::make_unique<Editor>(ZorvaDocument(), registry); }
};

TEST_F(DrawRectangPolygonTest, RectangFormsDrawTheirCorners) {
    struct Case {
        std::string line;
        std::vector<Vec2> points;
    };
    const std::vector<Case> cases = {
        {"RECTANG 0,0 100,50", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
        {"RECTANG 0,0 100,-50", {{0, -50}, {100, -50}, {100, 0}, {0, 0}}},
        {"RECTANG F 10 0,0 100,50",
         {{0, 10}, {10, 0}, {90, 0}, {100, 10}, {100, 40}, {90, 50}, {10, 50}, {0, 40}}},
        {"RECTANG F 30 0,0 100,50", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
        {"RECTANG C 10 20 0,0 100,50",
         {{0, 10}, {20, 0}, {90, 0}, {100, 20}, {100, 40}, {80, 50}, {10, 50}, {0, 30}}},
        {"RECTANG C 10 0 0,0 100,50", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
        {"RECTANG 0,0 A 10000 L 200", {{0, 0}, {200, 0}, {200, 50}, {0, 50}}},
        {"RECTANG 0,0 A 10000 L ", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"RECTANG 0,0 A 10000 W 200", {{0, 0}, {50, 0}, {50, 200}, {0, 200}}},
        {"RECTANG 0,0 D   ", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
        {"RECTANG 0,0 D 10 20 -5,-5", {{0, 0}, {-10, 0}, {-10, -20}, {0, -20}}},
        {"RECTANG P 0,0 100,0 50,-30", {{0, -30}, {100, -30}, {100, 0}, {0, 0}}},
        {"RECTANG CE 0,0 50,20", {{-50, -20}, {50, -20}, {50, 20}, {-50, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh();
        run(c.line);
        ASSERT_EQ(ed->doc().entities.size(), 1u);
        const PolylineGeom& p = lastPolyline();
        EXPECT_TRUE(p.closed);
        std::vector<Vec2> got = points(p);
        // Three-point rectangles start at any corner: compare from the lowest-left one.
        if (c.line.find(" P ") != std::string::npos) {
            const auto first = std::min_element(got.begin(), got.end(), [](Vec2 a, Vec2 b) {
                return std::tie(a.y, a.x) < std::tie(b.y, b.x);
            });
            std::rotate(got.begin(), first, got.end());
        }
        expectPoints(got, c.points);
    }
}

TEST_F(DrawRectangPolygonTest, RectangRemembersItsValues) {
    run("RECTANG F 10 0,0 100,50");
    EXPECT_EQ(lastPolyline().vertices[0].bulge, 0.4142135623730951);
    EXPECT_EQ(lastPolyline().vertices[1].bulge, 0);
    EXPECT_EQ(var("RECTFILLET"), "10");
    EXPECT_EQ(var("RECTCHAMFER1"), "0");

    const auto out = run("RECTANG C 7 ");
    EXPECT_NE(std::find(out.begin(), out.end(), "Specify second chamfer distance for rectangles <7>:"), out.end());
    EXPECT_EQ(var("RECTFILLET"), "10");  // options alone store nothing
    run("RECTANG W 5 0,0 10,10");
    EXPECT_EQ(lastPolyline().width, 5);
    EXPECT_EQ(var("RECTWIDTH"), "5");
    run("RECTANG 0,0 D 10 20 ");
    EXPECT_EQ(var("RECTLEN"), "10");
    EXPECT_EQ(var("RECTWID"), "20");

    fresh();
    run("RECTANG 0,0 R 30 10,0 ");
    const auto u = Vec2::polar(1, kPi / 6);
    expectNear(lastPolyline().vertices[2].p, u * u.dot({10, 0}));  // reversed to run counter-clockwise
    fresh();
    run("RECTANG ");
    EXPECT_TRUE(ed->doc().variables->empty());
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(DrawRectangPolygonTest, RectangRefusals) {
    struct Case {
        std::string line;
        std::string last;
    };
    const std::vector<Case> cases = {
        {"RECTANG 0,0 100,0", "The rectangle has zero width or height."},
        {"RECTANG P 0,0 100,0 50,0", "The rectangle has zero width or height."},
        {"RECTANG CE 0,0 50,0", "The rectangle has zero width or height."},
        {"RECTANG P ", "*Cancel*"},
        {"RECTANG CE 0,0 ", "*Cancel*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh();
        EXPECT_EQ(run(c.line).back(), c.last);
        EXPECT_TRUE(ed->doc().entities.empty());
    }
    fresh();
    run("RECTANG 0,0 100,0");
    EXPECT_EQ(var("RECTFILLET"), "0");  // stored before the refusal
    const auto out = run("RECTANG F -1 2 0,0 10,10");
    EXPECT_NE(std::find(out.begin(), out.end(), "Value must be zero or positive."), out.end());
    EXPECT_EQ(var("RECTFILLET"), "2");
}

TEST_F(DrawRectangPolygonTest, PolygonFormsAndRememberedAnswers) {
    run("POLYGON 4 E 0,0 10,0");
    expectPoints(points(lastPolyline()), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(var("POLYSIDES"), "4");

    run("POLYGON 6 0,0 I 100");
    const PolylineGeom hexagon = lastPolyline();
    ASSERT_EQ(hexagon.vertices.size(), 6u);
    for (const auto& v : hexagon.vertices) EXPECT_NEAR(v.p.length(), 100, 1e-9);
    EXPECT_NEAR(hexagon.vertices[5].p.y, hexagon.vertices[0].p.y, 1e-9);  // the lowest edge is level
    EXPECT_NEAR(hexagon.vertices[0].p.y, -100 * std::cos(kPi / 6), 1e-9);
    EXPECT_EQ(var("POLYMODE"), "Inscribed");

    run("POLYGON 6 0,0 C 100,0");
    const PolylineGeom around = lastPolyline();
    expectNear((around.vertices[5].p + around.vertices[0].p) / 2, {100, 0});
    EXPECT_EQ(var("POLYMODE"), "Circumscribed");
    const auto out = run("POLYGON  0,0  100,0");  // both defaults remembered
    EXPECT_NE(std::find(out.begin(), out.end(), "Enter number of sides <6>: "), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "Enter an option [Inscribed/Circumscribed] <Circumscribed>: "), out.end());

    run("POLYGON 6 0,0 I 100,0");
    expectNear(lastPolyline().vertices[0].p, {100, 0});

    ed->editDoc([](ZorvaDocument& doc) { doc.setVariable("POLYSIDES", "7.9"); });
    run("POLYGON  E 0,0 10,0");
    EXPECT_EQ(lastPolyline().vertices.size(), 7u);
    for (const char* bad : {"1e300", "nan", "x"}) {
        ed->editDoc([bad](ZorvaDocument& doc) { doc.setVariable("POLYSIDES", bad); });
        run("POLYGON  E 0,0 10,0");
        EXPECT_EQ(lastPolyline().vertices.size(), 4u) << bad;
    }
}

TEST_F(DrawRectangPolygonTest, PolygonRefusals) {
    struct Case {
        std::string line;
        std::string last;
    };
    const std::vector<Case> cases = {
        {"POLYGON 2", "Requires an integer between 3 and 1024."},
        {"POLYGON 1025", "Requires an integer between 3 and 1024."},
        {"POLYGON 5 0,0 I 0", "Radius must be positive."},
        {"POLYGON 5 0,0 I -3", "Radius must be positive."},
        {"POLYGON 5 0,0 I ", "Radius must be positive."},
        {"POLYGON 5 E 0,0 0,0", "Edge has zero length."},
        {"POLYGON 5 E ", "*Cancel*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh();
        EXPECT_EQ(run(c.line).back(), c.last);
        EXPECT_TRUE(ed->doc().entities.empty());
    }
    fresh();
    run("POLYGON 1024 E 0,0 1,0");
    EXPECT_EQ(lastPolyline().vertices.size(), 1024u);
    fresh();
    run("POLYGON 8 ");
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_EQ(var("POLYSIDES"), "8");
}

}  // namespace
}  // namespace zorva::testing
