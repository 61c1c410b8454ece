#include "engine/BIM/BIMContext.h"
#include "engine/Geometry/GeometryOps.h"

#include <gtest/gtest.h>

#include <random>

namespace zorva {
namespace {

void expectNear(Vec2 a, Vec2 b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol) << "x";
    EXPECT_NEAR(a.y, b.y, tol) << "y";
}

std::int64_t addContextWall(ZorvaDocument& doc, Vec2 a, Vec2 b, double thickness = 200, std::map<std::string, std::string> props = {},
                     WallJustification j = WallJustification::center, std::int64_t level = 0) {
    WallGeom g;
    g.start = a;
    g.end = b;
    g.thickness = thickness;
    g.height = 2800;
    g.justification = j;
    const auto id = doc.addElement(g, level ? std::optional<std::int64_t>(level) : std::nullopt);
    doc.elements.mut(*doc.elementIndex(id)).props = std::move(props);
    return id;
}

std::int64_t addOpening(ZorvaDocument& doc, std::int64_t host, double offset, double width, OpeningKind kind = OpeningKind::door,
                        std::map<std::string, std::string> props = {}) {
    OpeningGeom g;
    g.kind = kind;
    g.hostWall = host;
    g.offset = offset;
    g.width = width;
    g.height = 2100;
    const auto id = doc.addElement(g);
    doc.elements.mut(*doc.elementIndex(id)).props = std::move(props);
    return id;
}

WallJoinInfo joinOf(const BIMContext& ctx, std::int64_t id) { return ctx.join(*ctx.frame(id)); }

TEST(WallJoinTest, RightAngleCornerMitres) {
    ZorvaDocument doc;
    const auto a = addContextWall(doc, {-1000, 0}, {0, 0});
    const auto b = addContextWall(doc, {0, 0}, {0, 1000});
    const BIMContext ctx(doc);
    const auto ja = joinOf(ctx, a), jb = joinOf(ctx, b);
    expectNear(ja.endR, {100, -100});
    expectNear(jb.startR, {100, -100});
    expectNear(ja.endL, {-100, 100});
    expectNear(jb.startL, {-100, 100});
    EXPECT_FALSE(ja.endCap);
    EXPECT_FALSE(jb.startCap);
    EXPECT_TRUE(ja.startCap);
}

TEST(WallJoinTest, ButtAndSquareEnds) {
    ZorvaDocument butt;
    const auto a = addContextWall(butt, {-1000, 0}, {0, 0}, 200, {{"joinEnd", "Butt"}});
    const auto b = addContextWall(butt, {0, 0}, {0, 1000});
    const BIMContext ctx(butt);
    const auto ja = joinOf(ctx, a), jb = joinOf(ctx, b);
    expectNear(ja.endL, {-100, 100});
    expectNear(ja.endR, {-100, -100});
    EXPECT_FALSE(ja.endCap);
    ASSERT_EQ(jb.gaps.size(), 1u);
    EXPECT_EQ(jb.gaps[0], (WallJoinInfo::Gap{1, -100, 100}));
    expectNear(jb.startL, {-100, -100});
    expectNear(jb.startR, {100, -100});
    EXPECT_TRUE(jb.startCap);

    ZorvaDocument square;
    const auto c = addContextWall(square, {-1000, 0}, {0, 0});
    const auto d = addContextWall(square, {0, 0}, {0, 1000}, 200, {{"joinStart", "square"}});
    const BIMContext sq(square);
    const auto jd = joinOf(sq, d), jc = joinOf(sq, c);
    expectNear(jd.startL, {-100, -100});
    expectNear(jd.startR, {100, -100});
    EXPECT_TRUE(jd.startCap);
    expectNear(jc.endR, {0, -100});
    EXPECT_TRUE(jc.endCap);

    ZorvaDocument none;
    const auto e = addContextWall(none, {-1000, 0}, {0, 0});
    addContextWall(none, {0, 0}, {0, 1000}, 200, {{"joinStart", "none"}});
    const BIMContext apart(none);
    EXPECT_TRUE(joinOf(apart, e).endCap);
    expectNear(joinOf(apart, e).endR, {0, -100});
}

TEST(WallJoinTest, TJunctionsToleranceAndNodes) {
    ZorvaDocument doc;
    const auto host = addContextWall(doc, {0, 0}, {4000, 0});
    const auto stem = addContextWall(doc, {2000, 1000}, {2000, 0}, 100);
    const BIMContext ctx(doc);
    const auto j = joinOf(ctx, stem);
    EXPECT_FALSE(j.endCap);
    EXPECT_NEAR(j.endL.y, 100, 1e-9);
    EXPECT_NEAR(j.endR.y, 100, 1e-9);
    ASSERT_EQ(joinOf(ctx, host).gaps.size(), 1u);
    EXPECT_EQ(joinOf(ctx, host).gaps[0], (WallJoinInfo::Gap{1, 1950, 2050}));

    for (const auto& [gap, joined] : {std::pair{1.5, true}, std::pair{2.5, false}}) {
        ZorvaDocument pair;
        const auto p = addContextWall(pair, {-1000, 0}, {0, 0});
        addContextWall(pair, {0, gap}, {0, 1000});
        EXPECT_EQ(joinOf(BIMContext(pair), p).endCap, !joined) << gap;
    }

    // Reference lines meeting at a corner join although the axes do not.
    ZorvaDocument faces;
    const auto l = addContextWall(faces, {-1000, 0}, {0, 0}, 200, {}, WallJustification::left);
    addContextWall(faces, {0, 0}, {0, 1000}, 200, {}, WallJustification::right);
    EXPECT_FALSE(joinOf(BIMContext(faces), l).endCap);

    ZorvaDocument collinear;
    const auto c1 = addContextWall(collinear, {-1000, 0}, {0, 0});
    addContextWall(collinear, {0, 0}, {1000, 0});
    const auto jc = joinOf(BIMContext(collinear), c1);
    EXPECT_FALSE(jc.endCap);
    expectNear(jc.endR, {0, -100});

    ZorvaDocument node;
    const auto n1 = addContextWall(node, {-1000, 0}, {0, 0});
    const auto n2 = addContextWall(node, {0, 0}, {1000, 0});
    const auto n3 = addContextWall(node, {0, 0}, {0, 1000});
    const BIMContext three(node);
    expectNear(joinOf(three, n1).endL, {-100, 100});
    expectNear(joinOf(three, n2).startL, {100, 100});
    expectNear(joinOf(three, n3).startR, {100, 100});
    for (auto id : {n1, n2, n3}) EXPECT_TRUE(joinOf(three, id).gaps.empty());

    ZorvaDocument levels;
    const auto lower = addContextWall(levels, {-1000, 0}, {0, 0});
    addContextWall(levels, {0, 0}, {0, 1000}, 200, {}, WallJustification::center, levels.levels[1].id);
    EXPECT_TRUE(joinOf(BIMContext(levels), lower).endCap);
}

TEST(WallJoinTest, CurvedHostTakesATJunction) {
    ZorvaDocument doc;
    WallGeom arc;
    arc.start = {-2000, 0};
    arc.end = {2000, 0};
    arc.bulge = -1;  // clockwise: the half circle above, centre (0, 0), radius 2000
    arc.thickness = 200;
    arc.height = 2800;
    const auto host = doc.addElement(arc);
    const auto stem = addContextWall(doc, {0, 0}, {0, 2000}, 100);
    const BIMContext ctx(doc);
    const auto j = joinOf(ctx, stem);
    EXPECT_FALSE(j.endCap);
    EXPECT_NEAR(j.endL.distance({0, 0}), 1900, 1e-6);
    ASSERT_EQ(joinOf(ctx, host).gaps.size(), 1u);
}

// Random plans joined both ways give the same joins.
TEST(WallJoinTest, CandidatesMatchTheAllPairsRule) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grid(0, 12), pick(0, 9);
    for (int round = 0; round < 20; ++round) {
        std::vector<WallFrame> frames;
        std::unordered_map<std::int64_t, WallJoinModes> modes;
        const char* words[] = {"", "none", "square", "butt", "mitre"};
        for (int i = 0; i < 60; ++i) {
            WallGeom g;
            g.start = {grid(rng) * 500.0, grid(rng) * 500.0};
            g.end = pick(rng) < 5 ? Vec2{g.start.x + grid(rng) * 500.0 - 3000, g.start.y}
                                  : Vec2{g.start.x, g.start.y + grid(rng) * 500.0 - 3000};
            if (pick(rng) == 0) g.end = g.end + Vec2{700, 300};
            if (pick(rng) == 1) g.bulge = 0.3;
            g.thickness = 100 + pick(rng) * 20;
            if (auto f = WallFrame::make(i + 1, 0, g)) frames.push_back(*f);
            if (pick(rng) < 3) modes[i + 1] = {words[pick(rng) % 5], words[pick(rng) % 5]};
        }
        std::vector<const WallFrame*> list;
        for (const auto& f : frames) list.push_back(&f);
        std::unordered_map<std::int64_t, WallJoinInfo> fast, all;
        WallJoins::compute(list, modes, 2, fast);
        WallJoins::compute(list, modes, 2, all, true);
        ASSERT_EQ(fast, all) << round;
    }
}

TEST(WallSegmentsTest, CutsAndPieces) {
    ZorvaDocument doc;
    const auto wall = addContextWall(doc, {0, 0}, {4000, 0});
    {
        const BIMContext ctx(doc);
        const auto pieces = ctx.pieces(*ctx.frame(wall));
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].poly, ctx.outline(*ctx.frame(wall)));
        EXPECT_GT(GeometryOps::signedArea(pieces[0].poly), 0);
    }
    const auto door = addOpening(doc, wall, 2000, 900);
    const BIMContext ctx(doc);
    const auto cuts = ctx.cuts(*ctx.frame(wall));
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].s0, 1550);
    EXPECT_EQ(cuts[0].s1, 2450);
    ASSERT_EQ(cuts[0].els.size(), 1u);
    EXPECT_EQ(cuts[0].els[0]->id, door);
    const auto pieces = ctx.pieces(*ctx.frame(wall));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].s1, 1550);
    EXPECT_EQ(pieces[1].s0, 2450);
    EXPECT_TRUE(pieces[0].endEdgeVisible && pieces[1].startEdgeVisible);
    const std::set<std::int64_t> none;
    EXPECT_EQ(ctx.pieces(*ctx.frame(wall), &none).size(), 1u);
}

TEST(WallSegmentsTest, MergedCornerAndClampedCuts) {
    ZorvaDocument doc;
    const auto wall = addContextWall(doc, {0, 0}, {4000, 0});
    addContextWall(doc, {0, 0}, {0, 3000});  // mitres the start
    addOpening(doc, wall, 1000, 400);
    addOpening(doc, wall, 1400, 400);  // touches the first
    addOpening(doc, wall, 2500, 200);
    addOpening(doc, wall, 90, 40, OpeningKind::window);  // overlaps the mitre
    addOpening(doc, wall, 3900, 100, OpeningKind::window, {{"cornerEnd", "end"}});
    addOpening(doc, wall, 0, 0);
    const BIMContext ctx(doc);
    const WallFrame& f = *ctx.frame(wall);
    const auto cuts = ctx.cuts(f);
    ASSERT_EQ(cuts.size(), 4u);
    EXPECT_NEAR(cuts[0].s0, 100 + 1e-6, 1e-12);  // held after the mitre's corners
    EXPECT_EQ(cuts[1].els.size(), 2u);
    EXPECT_EQ(cuts[1].s1, 1600);
    EXPECT_EQ(cuts[3].s1, 4 * 100 + 4000 + 1);
    const auto pieces = ctx.pieces(f);
    EXPECT_LT(pieces.back().s1, 4000);  // no piece after the corner window
}

TEST(BIMContextTest, EmbeddedCurtainWallsPartsAndLevels) {
    ZorvaDocument doc;
    const auto host = addContextWall(doc, {0, 0}, {6000, 0});
    CurtainWallGeom cw;
    cw.start = {1000, 0};
    cw.end = {3000, 0};
    cw.height = 2000;
    const auto curtain = doc.addElement(cw);
    doc.elements.mut(*doc.elementIndex(curtain)).props["hostWall"] = std::to_string(host);
    const auto door = addOpening(doc, host, 4500, 900);
    const auto part = addContextWall(doc, {0, 50}, {6000, 50}, 100, {{"partOf", std::to_string(host)}});
    doc.elements.mut(*doc.elementIndex(host)).props["hasParts"] = "1";
    const auto upper = addContextWall(doc, {0, 3000}, {2000, 3000}, 200, {}, WallJustification::center, doc.levels[1].id);

    const BIMContext ctx(doc);
    const auto& hosted = ctx.openingsOf(host);
    ASSERT_EQ(hosted.size(), 2u);
    EXPECT_EQ(hosted[1].id, curtain);
    EXPECT_EQ(hosted[1].props.at("embeddedCurtainWall"), "1");
    const auto& g = std::get<OpeningGeom>(hosted[1].geometry.value);
    EXPECT_EQ(g.offset, 2000);
    EXPECT_EQ(g.width, 2000);
    const auto& copies = ctx.openingsOf(part);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].id, door);
    EXPECT_EQ(copies[0].props.at("partCut"), "1");
    EXPECT_EQ(std::get<OpeningGeom>(copies[0].geometry.value).kind, OpeningKind::opening);
    EXPECT_FALSE(ctx.model().joins.count(host));

    const BIMContext groundOnly(doc, doc.levels[0].id);
    EXPECT_FALSE(groundOnly.frame(upper));
    EXPECT_TRUE(groundOnly.frame(host));
    EXPECT_EQ(groundOnly.openingsOf(host).size(), 2u);
}

TEST(BIMContextTest, LookupsAndSharing) {
    ZorvaDocument doc;
    WallGeom slanted;
    slanted.start = {0, 0};
    slanted.end = {1000, 0};
    slanted.thickness = 200;
    slanted.slant = 5;
    doc.addElement(slanted);
    doc.layers.mut().push_back(Layer{});
    doc.layers.mut().back().name = "Hidden";
    doc.layers.mut().back().visible = false;
    Entity shaft;
    shaft.props["shaft"] = "1";
    doc.add(shaft);
    const auto ctx = BIMContext::shared(doc);
    EXPECT_TRUE(ctx->hasShapedWalls());
    EXPECT_TRUE(ctx->hasShafts());
    EXPECT_TRUE(ctx->layerHidden("HIDDEN"));
    EXPECT_FALSE(ctx->layerHidden("no such layer"));
    EXPECT_EQ(ctx->levelElevation(424242), 0);
    EXPECT_EQ(BIMContext::shared(doc), ctx);
    ZorvaDocument relayered = doc;
    relayered.layers.mut()[*relayered.layerIndex("Hidden")].visible = true;
    const auto again = BIMContext::shared(relayered);
    EXPECT_EQ(again->modelPointer(), ctx->modelPointer());
    EXPECT_FALSE(again->layerHidden("Hidden"));
}

}  // namespace
}  // namespace zorva
