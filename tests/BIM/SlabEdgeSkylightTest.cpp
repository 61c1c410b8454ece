#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementShapes.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/RoofSlabDetails.h"
#include "engine/BIM/Round7Shapes.h"
#include "engine/Geometry/GeometryOps.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

TEST(SlabEdgeTest, StripsPlanQuadsAndGroups) {
    SlabGeom slab;
    slab.boundary = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};  // clockwise: reversed first
    SlabEdge edge;
    edge.edge = 0;
    const auto outline = Round7Shapes::slabOutline(slab);
    const auto first = Round7Shapes::edgeStrips(outline, edge);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].a, (Vec2{10, 0}));
    EXPECT_EQ(first[0].b, (Vec2{10, 10}));
    EXPECT_EQ(first[0].normal, (Vec2{-1, 0}));
    for (auto [index, count] : {std::pair{-1, 4}, std::pair{-5, 4}, std::pair{5, 1}}) {
        edge.edge = index;
        EXPECT_EQ(Round7Shapes::edgeStrips(outline, edge).size(), std::size_t(count));
    }
    EXPECT_EQ(Round7Shapes::edgeStrips(outline, SlabEdge{5, "upstand", 1, 1, {}})[0].a, (Vec2{10, 10}));  // edge 1

    ZorvaDocument doc;
    SlabGeom g;
    g.boundary = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    g.thickness = 200;
    EXPECT_TRUE(Round7Shapes::slabEdgePlan(g).empty());
    g.edges = std::vector<SlabEdge>{{0, "fascia", 200, 300, std::string("Stone")}, {0, "Fascia", 200, 300, std::nullopt}};
    const auto id = doc.addElement(g);
    const auto groups = Round7Shapes::slabEdgeGroups(*doc.element(id), g, 3000);
    ASSERT_EQ(groups.size(), 2u);
    const BBox3 fascia = groups[0].mesh.bounds(), upstand = groups[1].mesh.bounds();
    EXPECT_EQ(groups[0].kind, "slabEdge");
    EXPECT_EQ(groups[0].material, "Stone");
    EXPECT_EQ(groups[1].material, "Concrete");
    EXPECT_NEAR(fascia.min.z, 2700, 1e-9);
    EXPECT_NEAR(fascia.max.z, 3000, 1e-9);
    EXPECT_NEAR(fascia.min.y, -200, 1e-9);  // outside the outline
    EXPECT_NEAR(upstand.min.z, 3000, 1e-9);
    EXPECT_NEAR(upstand.max.z, 3300, 1e-9);
    EXPECT_NEAR(upstand.max.y, 200, 1e-9);  // inside it
    const auto quads = Round7Shapes::slabEdgePlan(g);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0][2], (Vec2{4000, -200}));
}

TEST(SkylightTest, FrameAndGlassSitOnTheRoofFace) {
    const MeshHooks saved = MeshServices::hooks();
    ElementShapes::install();
    ZorvaDocument doc;
    RoofGeom roof;
    roof.boundary = {{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}};
    roof.kind = RoofKind::flat;
    roof.thickness = 300;
    const auto host = doc.addElement(roof);
    ComponentGeom sky;
    sky.position = {5000, 3000};
    sky.size = {1000, 600, 100};
    const auto id = doc.addElement(sky);
    doc.elements.mut(*doc.elementIndex(id)).props = {{"kind", "skylight"}, {"host", std::to_string(host)}};
    const auto outlines = RoofDetails::skylightOutlines(sky, 1);
    EXPECT_NEAR(std::fabs(GeometryOps::signedArea(outlines.second)), (1000 - 160) * (600 - 160), 1e-6);
    ComponentGeom small = sky;
    small.size = {200, 200, 100};
    EXPECT_NEAR(std::fabs(GeometryOps::signedArea(RoofDetails::skylightOutlines(small, 1).second)), 100 * 100, 1e-6);
    const auto groups = MeshBuilder::groups(*doc.element(id), BIMContext(doc));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].material, doc.element(id)->material.value_or("Aluminium"));
    EXPECT_EQ(groups[1].material, "Glass");
    EXPECT_NEAR(groups[0].mesh.bounds().max.z, 300 + 120, 1e-6);  // 120 above the roof top
    EXPECT_NEAR(groups[0].mesh.bounds().min.z, 0, 1e-6);          // down to the underside
    EXPECT_NEAR(groups[1].mesh.bounds().max.z, 400, 1e-6);
    // On a pitched roof the frame top rises with the face.
    RoofGeom pitched = roof;
    pitched.kind = RoofKind::shed;
    pitched.pitch = 30;
    doc.elements.mut(*doc.elementIndex(host)).geometry = BIMGeometry(pitched);
    const auto under = RoofDetails::face(sky.position, *doc.element(host), doc);
    ASSERT_TRUE(under);
    EXPECT_NEAR(under->grad.length(), std::tan(30 * kPi / 180), 1e-9);
    EXPECT_FALSE(RoofDetails::face({-500, -500}, *doc.element(host), doc));
    doc.elements.mut(*doc.elementIndex(id)).props["host"] = "x1";
    EXPECT_TRUE(RoofDetails::skylightGroups(*doc.element(id), sky, doc).empty());
    MeshServices::hooks() = saved;
}

}  // namespace
}  // namespace zorva
