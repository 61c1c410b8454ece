// Dimension breaks kept at the crossings with other objects.

#include "engine/Drafting/DimensionBreaks.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Render/DimensionGaps.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

namespace DR = DimensionRenderer;

// A horizontal dimension 0..100 with its line at y = -20, and a vertical
// line crossing that dimension line at x = 50.
class DimBreaksTest : public ::testing::Test {
protected:
    void SetUp() override {
        crossing = doc.add(Geometry(LineGeom{{50, -30}, {50, -10}}), std::nullopt, ColorRef::byLayer());
        dimId = doc.add(Geometry(DimensionGeom{DimKind::linear, {{0, 0}, {100, 0}, {50, -20}}, std::nullopt, std::nullopt,
                                               "Standard"}),
                        std::nullopt, ColorRef::byLayer());
    }
    void mark(std::string mode, std::optional<std::string> size = std::nullopt) {
        Entity& e = doc.entities.mut(*doc.entityIndex(dimId));
        e.props["dimbreak"] = std::move(mode);
        if (size) e.props["dimbreakSize"] = *size;
    }
    std::vector<DR::DimBreak> gaps() const { return DR::breaks(*doc.entity(dimId)->geometry.as<DimensionGeom>()); }

    ZorvaDocument doc;
    std::int64_t crossing = 0, dimId = 0;
};

TEST_F(DimBreaksTest, ModesDecideWhichObjectsBreak) {
    // A text across the dimension line never breaks it automatically.
    doc.add(Geometry(TextGeom{.position = {60, -21}, .height = 2.5, .content = "ABCDEFGH"}),
                              std::nullopt, ColorRef::byLayer());
    const double radius = DimBreaks::defaultSize(doc.dimStyle()) / 2;
    struct Case {
        std::string mode;
        std::size_t breaks;
    };
    const std::string id = std::to_string(crossing);
    for (const Case& c : std::vector<Case>{{"*", 1},
                                           {"AUTO", 1},
                                           {"#" + id + ", #" + std::to_string(dimId), 1},  // itself never
                                           {id + ",abc", 1},
                                           {"abc", 0},
                                           {std::to_string(dimId), 0}}) {
        mark(c.mode);
        DimBreaks::updateAll(doc);
        const auto found = gaps();
        ASSERT_EQ(found.size(), c.breaks) << c.mode;
        if (c.breaks) {
            EXPECT_TRUE(found[0].center.isClose({50, -20}, 1e-9)) << c.mode;
            EXPECT_DOUBLE_EQ(found[0].radius, radius);
        }
    }
    // Manual (any case) freezes the breaks even when the crossing line goes.
    mark("*");
    DimBreaks::updateAll(doc);
    mark("Manual");
    doc.remove({crossing});
    EXPECT_FALSE(DimBreaks::updateAll(doc));
    EXPECT_EQ(gaps().size(), 1u);
}

TEST_F(DimBreaksTest, SizeFallsBackToTheStyleAndJogsSurviveLostCrossings) {
    DimStyle style;
    style.arrowSize = 2.5;
    style.scale = 0;
    EXPECT_DOUBLE_EQ(DimBreaks::defaultSize(style), 3.75);
    for (const char* bad : {"0", "-2", "wide"}) {
        mark("*", std::string(bad));
        EXPECT_DOUBLE_EQ(DimBreaks::size(*doc.entity(dimId), doc), DimBreaks::defaultSize(doc.dimStyle())) << bad;
    }
    mark("*", "6");
    DimBreaks::updateAll(doc);
    ASSERT_EQ(gaps().size(), 1u);
    EXPECT_DOUBLE_EQ(gaps()[0].radius, 3);

    // A jog stays when the crossing object is erased and the break goes.
    Entity& e = doc.entities.mut(*doc.entityIndex(dimId));
    e.geometry = DR::withJogs(*e.geometry.as<DimensionGeom>(), {{20, -20}}, doc.dimStyle());
    doc.remove({crossing});
    EXPECT_TRUE(DimBreaks::updateAll(doc));
    EXPECT_TRUE(gaps().empty());
    EXPECT_EQ(DR::jogs(*doc.entity(dimId)->geometry.as<DimensionGeom>()).size(), 1u);
    EXPECT_FALSE(DimBreaks::updateAll(doc));  // settled

    DimBreaks::remove(doc.entities.mut(*doc.entityIndex(dimId)));
    EXPECT_FALSE(doc.entity(dimId)->props.count("dimbreak"));
    EXPECT_FALSE(doc.entity(dimId)->props.count("dimbreakSize"));
}

TEST_F(DimBreaksTest, HiddenLayersCloseCrossingsAndManualBreaks) {
    Layer frozen;
    frozen.name = "F";
    frozen.visible = true;
    frozen.frozen = true;
    doc.layers.mut().push_back(frozen);
    doc.entities.mut(*doc.entityIndex(crossing)).layer = "F";
    mark("*");
    DimBreaks::updateAll(doc);
    EXPECT_TRUE(gaps().empty());
    mark(std::to_string(crossing));
    DimBreaks::updateAll(doc);
    EXPECT_EQ(gaps().size(), 1u);

    // Two crossings nearer than 1 % of the arrow size give one break, the first.
    const DimensionGeom dim = *doc.entity(dimId)->geometry.as<DimensionGeom>();
    const std::vector<Geometry> close = {Geometry(LineGeom{{50, -30}, {50, -10}}),
                                         Geometry(LineGeom{{50.01, -30}, {50.01, -10}})};
    const auto points = DimBreaks::crossings(dim, doc.dimStyle(), close, &doc);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(points[0].isClose({50, -20}, 1e-9));

    const DimensionGeom manual = DimBreaks::addManual(dim, {10, -20}, {14, -20}, doc.dimStyle());
    const auto all = DR::breaks(manual);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[1].center.isClose({12, -20}, 1e-12));
    EXPECT_DOUBLE_EQ(all[1].radius, 2);
}

}  // namespace
}  // namespace zorva
