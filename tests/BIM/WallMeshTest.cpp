#include "engine/BIM/BIMContext.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using Kind = MeshBuilder::BandKind::Case;

std::int64_t addMeshWall(ZorvaDocument& doc, Vec2 a, Vec2 b, double height = 2800, std::map<std::string, std::string> props = {}) {
    WallGeom g;
    g.start = a;
    g.end = b;
    g.thickness = 200;
    g.height = height;
    const auto id = doc.addElement(g, std::nullopt, std::nullopt, std::string("Brick"));
    doc.elements.mut(*doc.elementIndex(id)).props = std::move(props);
    return id;
}

std::int64_t addOpening(ZorvaDocument& doc, std::int64_t host, OpeningKind kind, double offset, double width, double sill,
                        double height, double depth = 0, bool flipFacing = false) {
    OpeningGeom g;
    g.kind = kind;
    g.hostWall = host;
    g.offset = offset;
    g.width = width;
    g.sill = sill;
    g.height = height;
    g.depth = depth;
    g.flipFacing = flipFacing;
    return doc.addElement(g);
}

WallGeom& wallOf(ZorvaDocument& doc, std::int64_t id) {
    return std::get<WallGeom>(doc.elements.mut(*doc.elementIndex(id)).geometry.value);
}

std::vector<MeshGroup> meshOf(const ZorvaDocument& doc, std::int64_t id) {
    return MeshBuilder::groups(*doc.element(id), BIMContext(doc));
}

double volumeOf(const std::vector<MeshGroup>& groups, const std::string& kind = "wall") {
    double v = 0;
    for (const auto& g : groups)
        if (g.kind == kind) v += MeshChecks::signedVolume(g.mesh);
    return v;
}

TEST(WallMeshTest, PlainWallsAndTheirJoins) {
    ZorvaDocument doc;
    const auto wall = addMeshWall(doc, {0, 0}, {4000, 0});
    const auto groups = meshOf(doc, wall);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].kind, "wall");
    EXPECT_EQ(groups[0].material, "Brick");
    EXPECT_TRUE(MeshChecks::isOutwardShell(groups[0].mesh));
    EXPECT_NEAR(volumeOf(groups), 4000.0 * 200 * 2800, 1e-3);

    ZorvaDocument corner;
    const auto a = addMeshWall(corner, {-1000, 0}, {0, 0});
    const auto b = addMeshWall(corner, {0, 0}, {0, 1000});
    const BIMContext ctx(corner);
    const auto ga = MeshBuilder::groups(*corner.element(a), ctx), gb = MeshBuilder::groups(*corner.element(b), ctx);
    EXPECT_TRUE(MeshChecks::isOutwardShell(ga[0].mesh));
    EXPECT_NEAR(volumeOf(ga) + volumeOf(gb), 400000.0 * 2800, 1e-3);

    ZorvaDocument flat;
    const auto none = addMeshWall(flat, {0, 0}, {1000, 0}, 0);
    EXPECT_TRUE(meshOf(flat, none).empty());
}

TEST(WallMeshTest, OpeningsCutBands) {
    ZorvaDocument doc;
    const auto wall = addMeshWall(doc, {0, 0}, {4000, 0});
    addOpening(doc, wall, OpeningKind::door, 1000, 900, 0, 2100);
    addOpening(doc, wall, OpeningKind::window, 3000, 1000, 900, 1200);
    const auto groups = meshOf(doc, wall);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_NEAR(volumeOf(groups), 200.0 * (4000 * 2800 - 900 * 2100 - 1000 * 1200), 1e-3);
    EXPECT_TRUE(MeshChecks::normalsAgree(groups[0].mesh));
}

TEST(WallMeshTest, NichesRecessOneFace) {
    ZorvaDocument doc;
    const auto wall = addMeshWall(doc, {0, 0}, {4000, 0});
    addOpening(doc, wall, OpeningKind::opening, 1000, 500, 1000, 500, 60, true);  // 0.6h from the left
    addOpening(doc, wall, OpeningKind::opening, 3000, 500, 1000, 500, 200);      // right through
    const auto groups = meshOf(doc, wall);
    EXPECT_NEAR(volumeOf(groups), 200.0 * 4000 * 2800 - 500.0 * 500 * 60 - 500.0 * 500 * 200, 1e-3);
    const BIMContext ctx(doc);
    const WallCut cut = ctx.cuts(*ctx.frame(wall))[0];
    const auto parts = MeshBuilder::wallCutBands(cut, *ctx.frame(wall), 0, 2800, 0);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].bands.size(), 3u);
    EXPECT_EQ(parts[0].bands[1].kind, MeshBuilder::BandKind::niche(60, true));
}

struct BandCase {
    std::vector<std::tuple<OpeningKind, double, double, double, double, double>> openings;  // kind, offset, width, sill, height, depth
    double s0, s1;
    std::vector<std::vector<std::tuple<double, double, Kind>>> parts;
};

TEST(WallBandsTest, PartsAndBands) {
    const std::vector<BandCase> cases{
        // A window from 900 to 2100 with solid wall either side.
        {{{OpeningKind::window, 2000, 1000, 900, 1200, 0}},
         1000,
         3000,
         {{{0, 2800, Kind::solid}},
          {{0, 900, Kind::solid}, {900, 2100, Kind::open}, {2100, 2800, Kind::solid}},
          {{0, 2800, Kind::solid}}}},
        // A door on the base: open to its head, solid above.
        {{{OpeningKind::door, 2000, 900, 0, 2100, 0}}, 1550, 2450, {{{0, 2100, Kind::open}, {2100, 2800, Kind::solid}}}},
        // Taller than the wall: clipped at the top.
        {{{OpeningKind::door, 2000, 900, 500, 5000, 0}}, 1550, 2450, {{{0, 500, Kind::solid}, {500, 2800, Kind::open}}}},
        // Two windows side by side merge into one part.
        {{{OpeningKind::window, 1500, 1000, 900, 1200, 0}, {OpeningKind::window, 2500, 1000, 900, 1200, 0}},
         1000,
         3000,
         {{{0, 900, Kind::solid}, {900, 2100, Kind::open}, {2100, 2800, Kind::solid}}}},
        // Nothing of size: one solid band.
        {{{OpeningKind::door, 2000, 0, 0, 2100, 0}}, 1000, 3000, {{{0, 2800, Kind::solid}}}},
        {{}, 1000, 1000 + 1e-8, {}},
    };
    WallGeom g;
    g.end = {4000, 0};
    g.thickness = 200;
    const WallFrame f = *WallFrame::make(1, 0, g);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<BIMElement> elements;
        for (const auto& [kind, offset, width, sill, height, depth] : cases[i].openings) {
            BIMElement e;
            OpeningGeom o;
            o.kind = kind;
            o.offset = offset;
            o.width = width;
            o.sill = sill;
            o.height = height;
            o.depth = depth;
            e.geometry = o;
            elements.push_back(e);
        }
        WallCut cut{cases[i].s0, cases[i].s1, {}};
        for (const auto& e : elements) cut.els.push_back(&e);
        const auto parts = MeshBuilder::wallCutBands(cut, f, 0, 2800, 0);
        ASSERT_EQ(parts.size(), cases[i].parts.size()) << i;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            ASSERT_EQ(parts[p].bands.size(), cases[i].parts[p].size()) << i << "," << p;
            for (std::size_t b = 0; b < parts[p].bands.size(); ++b) {
                const auto& [z0, z1, kind] = cases[i].parts[p][b];
                EXPECT_EQ(parts[p].bands[b].z0, z0) << i;
                EXPECT_EQ(parts[p].bands[b].z1, z1) << i;
                EXPECT_EQ(parts[p].bands[b].kind.kind, kind) << i;
            }
        }
    }
}

TEST(WallBandsTest, NicheDepthsAndCornerEnds) {
    WallGeom g;
    g.end = {4000, 0};
    g.thickness = 200;
    const WallFrame f = *WallFrame::make(1, 0, g);
    auto element = [](OpeningKind kind, double offset, double width, double sill, double height, double depth,
                      std::map<std::string, std::string> props = {}) {
        BIMElement e;
        OpeningGeom o;
        o.kind = kind;
        o.offset = offset;
        o.width = width;
        o.sill = sill;
        o.height = height;
        o.depth = depth;
        e.geometry = o;
        e.props = std::move(props);
        return e;
    };
    const std::vector<BIMElement> niches{element(OpeningKind::opening, 2000, 1000, 0, 1500, 150),
                                         element(OpeningKind::opening, 2000, 1000, 1000, 1500, 100),
                                         element(OpeningKind::window, 2000, 1000, 2000, 500, 0)};
    const WallCut cut{1500, 2500, {&niches[0], &niches[1], &niches[2]}};
    const auto parts = MeshBuilder::wallCutBands(cut, f, 0, 2800, 0);
    ASSERT_EQ(parts.size(), 1u);
    const auto& bands = parts[0].bands;
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0].kind, MeshBuilder::BandKind::niche(150, false));
    EXPECT_EQ(bands[1].kind, MeshBuilder::BandKind::niche(100, false));
    EXPECT_EQ(bands[2].kind, MeshBuilder::BandKind::open());
    EXPECT_EQ(bands[1].z0, 1000);

    const BIMElement corner = element(OpeningKind::window, 3900, 100, 900, 1200, 0, {{"cornerEnd", "end"}});
    const WallCut tail{3850, 4401, {&corner}};
    const auto end = MeshBuilder::wallCutBands(tail, f, 0, 2800, 0);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].s1, 4401);
}

TEST(WallMeshTest, SweepsFollowTheFaces) {
    MeshChecks::HookScope scope;
    std::vector<std::vector<Vec3>> paths;
    std::vector<std::vector<Vec2>> profiles;
    MeshServices::hooks().sweep = [&](const std::vector<Vec2>& profile, const std::vector<Vec3>& path, Vec3, bool, MeshAcc& acc) {
        profiles.push_back(profile);
        paths.push_back(path);
        acc.prism({{0, 0}, {1, 0}, {1, 1}}, {}, 0, 1, false, false);
    };
    MeshServices::hooks().profileOutline = [](std::string_view name, double w, double h,
                                              const ZorvaDocument&) -> std::optional<std::vector<Vec2>> {
        if (name != "Library") return std::nullopt;
        return std::vector<Vec2>{{0, 0}, {w, 0}, {0, h}};
    };
    ZorvaDocument doc;
    const auto wall = addMeshWall(doc, {0, 0}, {4000, 0});
    auto& g = wallOf(doc, wall);
    g.sweeps = {WallSweep{"skirting", 20, 100, 0, -1, std::string("Oak"), {}},
                WallSweep{"Cornice", 50, 80, 2700, 1, {}, {}}, WallSweep{"Library", 30, 60, 1200, 1, {}, {}},
                WallSweep{"rect", 20, 20, 500, 1, {}, true}};
    addOpening(doc, wall, OpeningKind::door, 1000, 900, 0, 2100);
    addOpening(doc, wall, OpeningKind::window, 3000, 1000, 900, 1200);
    const auto groups = meshOf(doc, wall);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[1].kind, "wallSweep");
    EXPECT_EQ(groups[1].material, "Oak");
    EXPECT_EQ(groups[2].material, "Brick");
    // The skirting runs along the right face, each stretch from its end back
    // to its start, broken by the door; the cornice passes over both
    // openings; the sweep at 1200 is broken by both.
    ASSERT_EQ(paths.size(), 2u + 1u + 3u);
    EXPECT_NEAR(paths[0].front().x, 550, 1e-9);
    EXPECT_NEAR(paths[0].back().x, 0, 1e-9);
    EXPECT_NEAR(paths[1].front().x, 4000, 1e-9);
    EXPECT_NEAR(paths[1].front().y, -100, 1e-9);
    EXPECT_NEAR(paths[1].back().x, 1450, 1e-9);
    EXPECT_NEAR(paths[2].front().z, 2700, 1e-9);
    EXPECT_EQ(profiles[2], WallSweep({"cornice", 50, 80, 2700, 1, {}, {}}).outline());
    EXPECT_EQ(profiles[3].size(), 3u);
}

TEST(WallMeshTest, TopsUnderSlabsAndRoofs) {
    ZorvaDocument doc;
    SlabGeom slab;
    slab.boundary = {{-500, -500}, {4500, -500}, {4500, 500}, {-500, 500}};
    slab.thickness = 200;
    slab.topOffset = 3000;
    slab.slope = 10;
    slab.slopeOrigin = Vec2{0, 0};
    const auto sloped = doc.addElement(slab);
    const auto wall = addMeshWall(doc, {0, 0}, {4000, 0}, 2700, {{"attachTopTo", std::to_string(sloped)}});
    const auto groups = meshOf(doc, wall);
    const double bottomAt0 = 3000 - 200 / std::cos(rad(10));
    const double rise = 4000 * std::tan(rad(10));
    // The wall reaches the underside at its low end; the wedge above fills to the slope.
    EXPECT_NEAR(volumeOf(groups), 200 * (4000 * bottomAt0 + 4000 * rise / 2), 1);

    ZorvaDocument roofs;
    RoofGeom gable;
    gable.boundary = {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}};
    gable.kind = RoofKind::gable;
    gable.pitch = 45;
    gable.thickness = 200;
    gable.baseOffset = 2800;
    roofs.addElement(gable);
    const auto end = addMeshWall(roofs, {0, 0}, {0, 4000});
    const auto low = addMeshWall(roofs, {6000, 500}, {6000, 3500}, 2000);
    const auto off = addMeshWall(roofs, {5000, 4000}, {1000, 4000}, 2800, {{"attachTop", "0"}});
    const auto endGroups = meshOf(roofs, end);
    EXPECT_NEAR(volumeOf(endGroups), 200 * (4000 * 2800 + 4000 * 2000 / 2.0), 1);
    EXPECT_NEAR(endGroups[0].mesh.bounds().max.z, 4800, 1e-6);
    EXPECT_NEAR(volumeOf(meshOf(roofs, low)), 200 * 3000 * 2000.0, 1);
    auto& props = roofs.elements.mut(*roofs.elementIndex(low)).props;
    props["attachTop"] = "1";
    // Attached, it is filled up to the roof: 3300 at its ends, 4800 under the ridge.
    EXPECT_NEAR(volumeOf(meshOf(roofs, low)), 200 * (3000 * 2000.0 + 3000 * 1300 + 3000 * 1500 / 2.0), 1);
    EXPECT_NEAR(volumeOf(meshOf(roofs, off)), 200 * 4000 * 2800.0, 1);
}

TEST(WallMeshTest, LayeredWallsThroughTheirBands) {
    MeshChecks::HookScope scope;
    MeshServices::hooks().wallBands = [](const BIMElement&, const ZorvaDocument&, double h) {
        return std::vector<WallBand>{{std::string("Plaster"), h, h - 20}, {std::string("Block"), h - 20, -h}};
    };
    MeshServices::hooks().plyClip = [](const std::vector<Vec2>& poly, const WallFrame&, double tlo, double thi) {
        std::vector<Vec2> out;
        for (Vec2 p : poly) out.push_back({p.x, std::clamp(p.y, tlo, thi)});
        return std::vector<std::vector<Vec2>>{out};
    };
    ZorvaDocument doc;
    const auto wall = addMeshWall(doc, {0, 0}, {4000, 0});
    const auto groups = meshOf(doc, wall);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].material, "Plaster");
    EXPECT_EQ(groups[1].material, "Block");
    EXPECT_NEAR(MeshChecks::signedVolume(groups[0].mesh), 4000.0 * 20 * 2800, 1e-3);
}

}  // namespace
}  // namespace zorva
