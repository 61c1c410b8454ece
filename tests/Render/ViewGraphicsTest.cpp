#include "engine/Model/Document.h"
#include "engine/Render/ViewGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

namespace VGr = ViewGraphics;

TEST(ViewGraphicsTest, SettingsDefaultsAndVariables) {
    ZorvaDocument doc;
    doc.units = Units::meters;
    const auto plain = VGr::settings(doc);
    EXPECT_TRUE(plain.lineWeights);
    EXPECT_FALSE(plain.hiddenLines || plain.depthCue || plain.dimensions);
    EXPECT_FALSE(plain.farClip);
    ASSERT_EQ(plain.hiddenDash.size(), 2u);
    EXPECT_NEAR(plain.hiddenDash[0], 0.15, 1e-12);
    EXPECT_NEAR(plain.hiddenDash[1], -0.075, 1e-12);
    for (const char* word : {"true", "yes", "2", "1 "}) {
        for (const char* key : {"ELEVHIDDEN", "DEPTHCUE", "ELEVDIMS"}) doc.setVariable(key, word);
        doc.setVariable("ELEVLW", word);
        const auto s = VGr::settings(doc);
        EXPECT_TRUE(s.lineWeights) << word;
        EXPECT_FALSE(s.hiddenLines || s.depthCue || s.dimensions) << word;
    }
    doc.setVariable("ELEVLW", "0");
    doc.setVariable("ELEVHIDDEN", "1");
    EXPECT_FALSE(VGr::settings(doc).lineWeights);
    EXPECT_TRUE(VGr::settings(doc).hiddenLines);
    for (const char* clip : {"0", "-5", "far", "inf", "nan"}) {
        doc.setVariable("ELEVFARCLIP", clip);
        EXPECT_FALSE(VGr::settings(doc).farClip) << clip;
    }
    doc.setVariable("ELEVFARCLIP", "12000");
    EXPECT_EQ(VGr::settings(doc).farClip, 12000);
}

TEST(ViewGraphicsTest, CueAndWeights) {
    EXPECT_EQ(VGr::cue(RGBA(0, 0.2, 1, 0.5), -1), RGBA(0, 0.2, 1, 0.5));
    const auto far = VGr::cue(RGBA(0, 0, 0, 0.5), 2);
    EXPECT_DOUBLE_EQ(far.r, 0.75);
    EXPECT_DOUBLE_EQ(far.a, 0.5);
    const std::tuple<double, bool, double> weights[] = {
        {0, false, 0.35}, {0.15, false, 0.25}, {0.5, false, 0.18}, {0.5, true, 0.25}, {0.2, true, 0.25}, {0.55, true, 0.13}};
    for (const auto& [f, cut, w] : weights) EXPECT_DOUBLE_EQ(VGr::lineweight(f, cut), w) << f << cut;
}

TEST(ViewGraphicsTest, OccluderHidesBehindNearerFacesOnly) {
    EXPECT_FALSE(VGr::Occluder::make({}).isHidden({0, 0}, 100, 0));
    EXPECT_FALSE(VGr::Occluder::make({{{{0, 0}, {1, 1}}, 0}}).isHidden({0.5, 0.5}, 100, 0));
    const auto o = VGr::Occluder::make({
        {{{0, 0}, {10, 0}, {10, 10}}, 1},                                        // counter-clockwise
        {{{20, 0}, {20, 10}, {30, 0}}, 1},                                       // clockwise
        {{{0, 0}, {std::nan(""), 5}, {5, 5}}, 0},                                // skipped
        {{{-1e308, -1e308}, {1e308, 0}, {0, 1e308}}, std::numeric_limits<double>::infinity()},  // skipped
    });
    EXPECT_EQ(o.tris.size(), 2u);
    EXPECT_TRUE(o.isHidden({8, 2}, 5, 0.5));
    EXPECT_TRUE(o.isHidden({22, 2}, 5, 0.5));
    EXPECT_FALSE(o.isHidden({5, 0}, 5, 0.5));    // on the edge
    EXPECT_FALSE(o.isHidden({8, 2}, 1.2, 0.5));  // nearer by less than the tolerance
    EXPECT_FALSE(o.isHidden({2, 8}, 5, 0.5));    // outside the triangle
    EXPECT_FALSE(o.isHidden({std::nan(""), 2}, 5, 0.5));
    EXPECT_FALSE(o.isHidden({1e300, -1e300}, 5, 0.5));
    EXPECT_FALSE(o.isHidden({-1e9, 3}, 5, 0.5));
}

TEST(ViewGraphicsTest, LevelChains) {
    struct Case {
        std::vector<double> levels;
        BBox2 box;
        std::size_t entries;
    };
    const Case cases[] = {
        {{0}, BBox2({0, 1000}, {10, 4000}), 1},
        {{0, 3000}, BBox2({0, 0}, {10, 6000}), 3},
        {{3000, 6000}, BBox2({0, 0}, {10, 9000}), 3},  // 3000-6000, 6000-9000, overall
        {{0, 3000, 3000.0000001}, BBox2({0, 0}, {10, 6000}), 3},
        {{0}, BBox2({0, 0}, {10, 0}), 0},
    };
    for (const auto& c : cases) {
        ZorvaDocument doc;
        doc.levels.mut().clear();
        std::int64_t id = 0;
        for (double e : c.levels) {
            Level l;
            l.id = ++id;
            l.elevation = e;
            doc.levels.mut().push_back(l);
        }
        const auto entries = VGr::elevationDimensions(doc, c.box);
        EXPECT_EQ(entries.size(), c.entries) << c.levels.size();
        for (const auto& e : entries) {
            EXPECT_FALSE(e.id);
            EXPECT_FALSE(e.items.empty());
        }
    }
}

}  // namespace
}  // namespace zorva
