#include "engine/Drafting/UCSFrame.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace zorva {
namespace {
namespace UCSFrameTestScope {

using namespace UCSFrameOps;

TEST(UCSFrameTest, ReadingTheCurrentFrame) {
    ZorvaDocument doc;
    EXPECT_EQ(UCSFrame::current(doc), UCSFrame::world);
    EXPECT_TRUE(isWorld(UCSFrame::current(doc)));

    struct Case {
        std::string org, ang;
        UCSFrame expected;
    };
    const Case cases[] = {
        {"5", "90", {{0, 0}, kPi / 2}},
        {" 10 , 20 ", " 90", {{10, 20}, 0}},  // UCSANG is read without trimming
        {"10,abc,20", "abc", {{10, 20}, 0}},
        {"1,2,3", "-45", {{1, 2}, -kPi / 4}},
    };
    for (const Case& c : cases) {
        doc.setVariable("UCSORG", c.org);
        doc.setVariable("UCSANG", c.ang);
        const UCSFrame f = UCSFrame::current(doc);
        EXPECT_EQ(f.origin, c.expected.origin) << c.org;
        EXPECT_NEAR(f.angle, c.expected.angle, 1e-15) << c.ang;
    }
}

TEST(UCSFrameTest, ApplyingStoresReducedAngleAndRoundedOrigin) {
    struct Case {
        UCSFrame frame;
        std::string org, ang;
    };
    const Case cases[] = {
        {{{1000, 250.5}, kPi / 2}, "1000,250.5", "90"},
        {{{0.123456789, -2}, -kPi / 2}, "0.12345679,-2", "270"},
        {{{0, 0}, 5 * kPi / 2}, "0,0", "90"},
    };
    for (const Case& c : cases) {
        ZorvaDocument doc;
        apply(c.frame, doc, false);
        EXPECT_EQ(doc.variable("UCSORG"), c.org);
        EXPECT_EQ(doc.variable("UCSANG"), c.ang);
        EXPECT_EQ(doc.variable("UCSPREV"), std::nullopt);  // not remembered
        const UCSFrame back = UCSFrame::current(doc);
        EXPECT_NEAR(std::remainder(back.angle - c.frame.angle, 2 * kPi), 0, 1e-12);
    }
}

TEST(UCSFrameTest, HistoryKeepsTheTenNewestReplacedFrames) {
    ZorvaDocument doc;
    for (int i = 1; i <= 11; ++i) apply(UCSFrame{{double(i), 0}, 0}, doc, true);
    // Before call 1 the world frame was current; it has been pushed out.
    std::string expected;
    for (int i = 1; i <= 10; ++i) expected += (i > 1 ? ";" : "") + std::to_string(i) + ",0,0";
    EXPECT_EQ(doc.variable("UCSPREV"), expected);

    apply(UCSFrame{{99, 0}, 0}, doc, false);
    EXPECT_EQ(doc.variable("UCSPREV"), expected);

    // The same frame again is remembered again.
    ZorvaDocument twice;
    apply(UCSFrame::world, twice, true);
    apply(UCSFrame::world, twice, true);
    EXPECT_EQ(twice.variable("UCSPREV"), "0,0,0;0,0,0");

    // A hand-written longer history is trimmed on the next remembered change.
    ZorvaDocument longer;
    longer.setVariable("UCSPREV", ";;1,0,0;2,0,0;3,0,0;4,0,0;5,0,0;6,0,0;7,0,0;8,0,0;9,0,0;10,0,0;11,0,0");
    apply(UCSFrame{{5, 5}, 0}, longer, true);
    EXPECT_EQ(longer.variable("UCSPREV"), "3,0,0;4,0,0;5,0,0;6,0,0;7,0,0;8,0,0;9,0,0;10,0,0;11,0,0;0,0,0");
}

TEST(UCSFrameTest, TextForm) {
    EXPECT_EQ(text(UCSFrame{{1000, 250.5}, kPi / 2}), "1000,250.5,90");
    EXPECT_EQ(text(UCSFrame{{0, 0}, -kPi / 2}), "0,0,-90");

    struct Case {
        std::string text;
        std::optional<UCSFrame> expected;
    };
    const Case cases[] = {
        {"1,2", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"1,,2,30", UCSFrame{{1, 2}, 30 * kPi / 180}},
        {"a,1,2,3", UCSFrame{{1, 2}, 3 * kPi / 180}},
        {" 1 ,\t2, 90 ", UCSFrame{{1, 2}, kPi / 2}},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fromText(c.text), c.expected) << c.text;
}

TEST(UCSFrameTest, WorldTest) {
    EXPECT_TRUE(isWorld(UCSFrame{{1e-13, -1e-13}, 2 * kPi}));
    EXPECT_TRUE(isWorld(UCSFrame{{0, 0}, -2 * kPi}));
    EXPECT_FALSE(isWorld(UCSFrame{{1e-11, 0}, 0}));
    EXPECT_FALSE(isWorld(UCSFrame{{0, 0}, 1e-11}));
}

TEST(UCSFrameTest, ConversionsBothWays) {
    const UCSFrame f{{100, 50}, kPi / 2};
    const Vec2 w = toWorld(f, {10, 0});
    EXPECT_NEAR(w.x, 100, 1e-12);
    EXPECT_NEAR(w.y, 60, 1e-12);
    const Vec2 v = vectorToWorld(f, {10, 0});
    EXPECT_NEAR(v.x, 0, 1e-12);
    EXPECT_NEAR(v.y, 10, 1e-12);
    const Vec2 l = fromWorld(f, {100, 60});
    EXPECT_NEAR(l.x, 10, 1e-12);
    EXPECT_NEAR(l.y, 0, 1e-12);

    const UCSFrame frames[] = {UCSFrame::world, {{-3.5, 1e6}, 0.3}, {{12, -7}, -2.1}, {{0, 0}, 7 * kPi}};
    const Vec2 points[] = {{0, 0}, {1, 2}, {-1e5, 3.25}, {123.456, -789.01}};
    for (const UCSFrame& frame : frames)
        for (Vec2 p : points) {
            const Vec2 back = fromWorld(frame, toWorld(frame, p));
            EXPECT_NEAR(back.x, p.x, 1e-9);
            EXPECT_NEAR(back.y, p.y, 1e-9);
        }
}

}  // namespace UCSFrameTestScope
}  // namespace
}  // namespace zorva
