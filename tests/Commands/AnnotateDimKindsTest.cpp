// DIMRADIUS, DIMDIAMETER, DIMANGULAR, DIMORDINATE and DIMARC as a user types them.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class AnnotateDimKindsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
    }
    std::int64_t add(Geometry g) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(std::move(g), std::nullopt, ColorRef::byLayer()); });
        return id;
    }
    std::vector<const Entity*> dimEntities() const {
        std::vector<const Entity*> out;
        for (const Entity& e : ed->doc().entities)
            if (e.geometry.as<DimensionGeom>()) out.push_back(&e);
        return out;
    }
    static void expectPoints(const DimensionGeom& d, DimKind kind, std::vector<Vec2> want) {
        EXPECT_EQ(d.kind, kind);
        ASSERT_EQ(d.points.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(d.points[i].isClose(want[i], 1e-9)) << i << ": " << d.points[i].x << "," << d.points[i].y;
    }
    const DimensionGeom& lastDim() const { return *dimEntities().back()->geometry.as<DimensionGeom>(); }
};

ArcGeom quarterArc(Vec2 c, double r) {
    ArcGeom a;
    a.center = c;
    a.radius = r;
    a.start = 0;
    a.end = kPi / 2;
    return a;
}

TEST_F(AnnotateDimKindsTest, RadiusDiameterAndArcLength) {
    add(Geometry(CircleGeom{{0, 0}, 10}));
    add(Geometry(quarterArc({100, 0}, 10)));
    struct Case {
        const char* line;
        DimKind kind;
        std::vector<Vec2> points;
    };
    const Case cases[] = {
        {"DIMRADIUS 10,0 30,40", DimKind::radius, {{0, 0}, {6, 8}, {30, 40}}},
        {"DIMDIAMETER 10,0 30,40", DimKind::diameter, {{0, 0}, {6, 8}, {30, 40}}},
        {"DIMRADIUS 10,0 0,0", DimKind::radius, {{0, 0}, {10, 0}, {0, 0}}},               // on the centre
        {"DIMRADIUS 110,0 90,-20", DimKind::radius, {{100, 0}, {100 - 10 / std::sqrt(5.0), -20 / std::sqrt(5.0)}, {90, -20}}},
        {"DIMARC 110,0 120,20", DimKind::arcLength, {{100, 0}, {110, 0}, {100, 10}, {120, 20}}},
    };
    for (const Case& c : cases) {
        run(c.line);
        expectPoints(lastDim(), c.kind, c.points);
    }
    // DIMARC refuses a circle; Enter at the pick ends quietly.
    const auto before = dimEntities().size();
    run("DIMARC 10,0 ;");
    EXPECT_EQ(dimEntities().size(), before);
    run("DIMRADIUS ;");
    EXPECT_EQ(dimEntities().size(), before);
}

TEST_F(AnnotateDimKindsTest, AngularByLinesArcCircleAndThreePoints) {
    const auto l1 = add(Geometry(LineGeom{{0, 0}, {10, 0}}));
    const auto l2 = add(Geometry(LineGeom{{0, 0}, {0, 10}}));
    run("DIMANGULAR 8,0 0,6 5,5");
    expectPoints(lastDim(), DimKind::angular, {{0, 0}, {8, 0}, {0, 6}, {5, 5}});
    EXPECT_EQ(dimEntities().back()->props.at("dimAssoc"),
              "0=" + std::to_string(l1) + ":i" + std::to_string(l2) + ";1=" + std::to_string(l1) + ":f0.8;2=" +
                  std::to_string(l2) + ":f0.6");
    run("DIMANGULAR 0.0000001,0 0,0.0000001 5,5");  // picked on the shared end: the far ends
    expectPoints(lastDim(), DimKind::angular, {{0, 0}, {10, 0}, {0, 10}, {5, 5}});

    ed->editDoc([](ZorvaDocument& d) { d.setVariable("DIMASSOC", "0"); });
    run("DIMANGULAR 8,0 0,6 5,5");
    EXPECT_FALSE(dimEntities().back()->props.count("dimAssoc"));

    add(Geometry(LineGeom{{0, 50}, {10, 50}}));
    add(Geometry(LineGeom{{0, 60}, {10, 60}}));
    const auto out = run("DIMANGULAR 5,50 5,60");
    EXPECT_NE(std::find(out.begin(), out.end(), "Lines are parallel."), out.end());

    add(Geometry(quarterArc({200, 0}, 10)));
    run("DIMANGULAR 207.0710678,7.0710678 220,20");
    expectPoints(lastDim(), DimKind::angular, {{200, 0}, {210, 0}, {200, 10}, {220, 20}});
    add(Geometry(CircleGeom{{300, 0}, 10}));
    run("DIMANGULAR 300,10.2 320,0 320,20");
    expectPoints(lastDim(), DimKind::angular, {{300, 0}, {300, 10}, {320, 0}, {320, 20}});
    run("DIMANGULAR ; 500,500 600,500 500,600 550,550");
    expectPoints(lastDim(), DimKind::angular, {{500, 500}, {600, 500}, {500, 600}, {550, 550}});
    EXPECT_FALSE(dimEntities().back()->props.count("dimAssoc"));

    add(Geometry(TextGeom{{900, 900}, 2.5, 0, "note"}));
    const auto refused = run("DIMANGULAR 900,900");
    EXPECT_NE(std::find(refused.begin(), refused.end(), "Select an arc, circle or line."), refused.end());
}

TEST_F(AnnotateDimKindsTest, OrdinateFromTheDatum) {
    struct Case {
        const char* line;
        std::vector<Vec2> points;
    };
    const Case cases[] = {
        {"DIMORDINATE 120,45 125,90", {{120, 45}, {120, 90}, {0, 0}}},
        {"DIMORDINATE 120,45 170,50", {{120, 45}, {170, 45}, {0, 0}}},
        {"DIMORDINATE 120,45 130,55", {{120, 45}, {120, 55}, {0, 0}}},  // diagonal: X ordinate
        {"DIMORDINATE 120,45 Y 120,200", {{120, 45}, {120, 45}, {0, 0}}},
        {"DIMORDINATE 120,45 30", {{120, 45}, {150, 45}, {0, 0}}},
    };
    for (const Case& c : cases) {
        run(c.line);
        expectPoints(lastDim(), DimKind::ordinate, c.points);
    }
    ed->editDoc([](ZorvaDocument& d) {
        d.setVariable("ORDORIGINX", "100");
        d.setVariable("ORDORIGINY", "abc");
    });
    run("DIMORDINATE 120,45 125,90");
    expectPoints(lastDim(), DimKind::ordinate, {{120, 45}, {120, 90}, {100, 0}});
}

}  // namespace
}  // namespace zorva::testing
