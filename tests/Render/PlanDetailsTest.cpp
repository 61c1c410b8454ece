#include "engine/BIM/Shafts.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/PlanDetails.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/RenderHooks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

std::vector<std::vector<Vec2>> planDetailStrokes(const std::vector<DrawItem>& items) {
    std::vector<std::vector<Vec2>> out;
    for (const auto& item : items)
        if (const auto* s = std::get_if<DrawItem::Stroke>(&item.value)) out.push_back(s->points);
    return out;
}

TEST(PlanDetailsTest, SkylightsSlabEdgesAndShaftCrosses) {
    ZorvaDocument doc;
    ComponentGeom sky;
    sky.position = {0, 0};
    sky.size = {1000, 600, 100};
    const auto id = doc.addElement(sky);
    doc.elements.mut(*doc.elementIndex(id)).props["kind"] = "skylight";
    const auto strokes = planDetailStrokes(PlanRepresentation::items(*doc.element(id), doc));
    ASSERT_EQ(strokes.size(), 3u);  // outline, inset frame, one diagonal
    EXPECT_EQ(strokes[2].size(), 2u);
    EXPECT_NEAR(strokes[2][0].distance(strokes[2][1]), std::hypot(840, 440), 1e-6);

    SlabGeom slab;
    slab.boundary = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    slab.thickness = 200;
    slab.edges = std::vector<SlabEdge>{{-1, "upstand", 100, 300, std::nullopt}};
    const auto s = doc.addElement(slab);
    EXPECT_EQ(planDetailStrokes(PlanRepresentation::items(*doc.element(s), doc)).size(), 1u + 4u);

    const RenderHooks saved = RenderServices::hooks();
    PlanDetails::install();
    const auto shaft = Shafts::add({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}, std::nullopt, std::nullopt, std::nullopt, doc);
    std::size_t crossings = 0;
    for (const DrawEntry& entry : DrawListBuilder::entries(doc))
        if (entry.id == shaft) crossings = planDetailStrokes(entry.items).size();
    EXPECT_EQ(crossings, 3u);  // the outline and its two diagonals
    RenderServices::hooks() = saved;
}

TEST(PlanDetailsTest, ShapedWallsShowWhereTheCutPlaneMeetsThem) {
    ZorvaDocument doc;
    WallGeom w;
    w.start = {0, 0};
    w.end = {4000, 0};
    w.thickness = 200;
    w.height = 3000;
    w.slant = 10;
    const auto id = doc.addElement(w);
    const double lean = 1200 * std::tan(10 * kPi / 180);
    double maxY = -1e300;
    for (const auto& stroke : planDetailStrokes(PlanRepresentation::items(*doc.element(id), doc)))
        for (Vec2 p : stroke) maxY = std::max(maxY, p.y);
    EXPECT_NEAR(maxY, 100 + lean, 1e-6);
    doc.variables.mut()["CUTPLANE"] = "0";
    maxY = -1e300;
    for (const auto& stroke : planDetailStrokes(PlanRepresentation::items(*doc.element(id), doc)))
        for (Vec2 p : stroke) maxY = std::max(maxY, p.y);
    EXPECT_NEAR(maxY, 100, 1e-6);
}

}  // namespace
}  // namespace zorva
