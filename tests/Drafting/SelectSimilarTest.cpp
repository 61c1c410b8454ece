#include "engine/Drafting/SelectSimilar.h"

#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using ObjectQuery::SimilarMode;

Entity entity(Geometry g, std::string layer = "0") {
    Entity e;
    e.layer = std::move(layer);
    e.geometry = std::move(g);
    return e;
}

Entity textEntity(std::string style) {
    TextGeom t;
    t.style = std::move(style);
    return entity(t);
}

Entity insert(std::string block) {
    InsertGeom i;
    i.block = std::move(block);
    return entity(i);
}

Entity image(std::string path) {
    ImageGeom i;
    i.path = std::move(path);
    return entity(i);
}

BIMElement element(OpeningKind kind, std::string name, std::string layer, std::optional<std::string> material = {}) {
    OpeningGeom g;
    g.kind = kind;
    BIMElement e;
    e.name = std::move(name);
    e.layer = std::move(layer);
    e.material = std::move(material);
    e.geometry = g;
    return e;
}

BIMElement wall(std::string name, std::string layer) {
    BIMElement e;
    e.name = std::move(name);
    e.layer = std::move(layer);
    e.geometry = WallGeom{};
    return e;
}

// Ids 1 and 2 are the pair under test; a document holds either two entities
// or two elements.
bool similarPair(const Entity& a, const Entity& b, SimilarMode mode) {
    ZorvaDocument doc;
    Entity x = a, y = b;
    x.id = 1;
    y.id = 2;
    doc.entities = SharedList<Entity>{x, y};
    return ObjectQuery::similar(1, 2, mode, doc);
}

bool similarPair(const BIMElement& a, const BIMElement& b, SimilarMode mode) {
    ZorvaDocument doc;
    BIMElement x = a, y = b;
    x.id = 1;
    y.id = 2;
    doc.elements = SharedList<BIMElement>{x, y};
    return ObjectQuery::similar(1, 2, mode, doc);
}

Entity with(Entity e, auto change) {
    change(e);
    return e;
}

TEST(SelectSimilar, ModeRawValues) {
    EXPECT_EQ(SimilarMode::color.rawValue, 1);
    EXPECT_EQ(SimilarMode::layer.rawValue, 2);
    EXPECT_EQ(SimilarMode::linetype.rawValue, 4);
    EXPECT_EQ(SimilarMode::ltscale.rawValue, 8);
    EXPECT_EQ(SimilarMode::lineweight.rawValue, 16);
    EXPECT_EQ(SimilarMode::plotStyle.rawValue, 32);
    EXPECT_EQ(SimilarMode::style.rawValue, 64);
    EXPECT_EQ(SimilarMode::name.rawValue, 128);
    EXPECT_EQ(SimilarMode::defaultMode, SimilarMode::layer | SimilarMode::name);
    EXPECT_EQ(SimilarMode{1000}.rawValue, 1000);
    EXPECT_TRUE(SimilarMode{130}.contains(SimilarMode::name));
    EXPECT_FALSE(SimilarMode{130}.contains(SimilarMode::color));
}

TEST(SelectSimilar, EntityCases) {
    const Entity line = entity(LineGeom{});
    const Entity circle = entity(CircleGeom{});
    struct Case {
        const char* what;
        Entity a, b;
        SimilarMode mode;
        bool similar;
    };
    const Case cases[] = {
        {"mode 0 line line", line, entity(LineGeom{}, "Other"), SimilarMode{0}, true},
        {"mode 0 line circle", line, circle, SimilarMode{0}, false},
        {"default layer case", entity(LineGeom{}, "Walls"), entity(LineGeom{}, "WALLS"), SimilarMode::defaultMode, true},
        {"default layers differ", entity(LineGeom{}, "Walls"), entity(LineGeom{}, "Doors"), SimilarMode::defaultMode,
         false},
        {"plot style only types", entity(LineGeom{}, "A"), with(entity(LineGeom{}, "B"), [](Entity& e) {
             e.color.value = ColorRef::Rgb{1, 2, 3};
         }),
         SimilarMode::plotStyle, true},
        {"plot style circle", line, circle, SimilarMode::plotStyle, false},
        {"colour differs", line, with(line, [](Entity& e) { e.color.value = ColorRef::Rgb{1, 2, 3}; }),
         SimilarMode::color, false},
        {"colour same", with(line, [](Entity& e) { e.color.value = ColorRef::Rgb{1, 2, 3}; }),
         with(line, [](Entity& e) { e.color.value = ColorRef::Rgb{1, 2, 3}; }), SimilarMode::color, true},
        {"linetype unset vs bylayer", line, with(line, [](Entity& e) { e.linetype = "bylayer"; }),
         SimilarMode::linetype, true},
        {"linetype differs", line, with(line, [](Entity& e) { e.linetype = "Dashed"; }), SimilarMode::linetype, false},
        {"ltscale missing vs 1", line, with(line, [](Entity& e) { e.props["ltscale"] = "1"; }), SimilarMode::ltscale,
         true},
        {"ltscale 1 vs 1.0", with(line, [](Entity& e) { e.props["ltscale"] = "1"; }),
         with(line, [](Entity& e) { e.props["ltscale"] = "1.0"; }), SimilarMode::ltscale, false},
        {"lineweight unset vs set", line, with(line, [](Entity& e) { e.lineweight = 0.25; }),
         SimilarMode::lineweight, false},
        {"lineweight equal", with(line, [](Entity& e) { e.lineweight = 0.25; }),
         with(line, [](Entity& e) { e.lineweight = 0.25; }), SimilarMode::lineweight, true},
        {"style case differs", textEntity("Standard"), textEntity("standard"), SimilarMode::style, false},
        {"style same", textEntity("Standard"), textEntity("Standard"), SimilarMode::style, true},
        {"style lines", line, line, SimilarMode::style, true},
        {"name same block", insert("Door"), insert("Door"), SimilarMode::name, true},
        {"name other block", insert("Door"), insert("Window"), SimilarMode::name, false},
        {"name image path", image("/img/a.png"), image("/img/a.png"), SimilarMode::name, true},
        {"name image path differs", image("/img/a.png"), image("/img/b.png"), SimilarMode::name, false},
        {"unknown bits ignored", line, entity(LineGeom{}, "X"), SimilarMode{256}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(similarPair(c.a, c.b, c.mode), c.similar) << c.what;
}

TEST(SelectSimilar, ElementCases) {
    struct Case {
        const char* what;
        BIMElement a, b;
        SimilarMode mode;
        bool similar;
    };
    const Case cases[] = {
        {"door vs window", element(OpeningKind::door, "D", "L"), element(OpeningKind::window, "D", "L"),
         SimilarMode{0}, false},
        {"walls layer case", wall("W1", "Walls"), wall("W1", "WALLS"), SimilarMode::defaultMode, false},
        {"walls same", wall("W1", "Walls"), wall("W1", "Walls"), SimilarMode::defaultMode, true},
        {"walls names differ", wall("W1", "Walls"), wall("W2", "Walls"), SimilarMode::name, false},
        {"material unset vs set", element(OpeningKind::door, "D", "L"),
         element(OpeningKind::door, "D", "L", "Oak"), SimilarMode::style, false},
        {"material same", element(OpeningKind::door, "D", "L", "Oak"), element(OpeningKind::door, "E", "M", "Oak"),
         SimilarMode::style, true},
        {"entity-only tests skipped", wall("W1", "Walls"), wall("W1", "Walls"),
         SimilarMode::color | SimilarMode::linetype | SimilarMode::ltscale | SimilarMode::lineweight, true},
    };
    for (const Case& c : cases) EXPECT_EQ(similarPair(c.a, c.b, c.mode), c.similar) << c.what;
}

TEST(SelectSimilar, EntitiesAndElementsAndMissingIdsAreNeverSimilar) {
    ZorvaDocument doc;
    Entity line = entity(LineGeom{});
    line.id = 1;
    BIMElement w = wall("W", "Walls");
    w.id = 2;
    doc.entities = SharedList<Entity>{line};
    doc.elements = SharedList<BIMElement>{w};
    EXPECT_TRUE(ObjectQuery::similar(1, 1, SimilarMode{0}, doc));
    EXPECT_TRUE(ObjectQuery::similar(2, 2, SimilarMode{255}, doc));
    EXPECT_FALSE(ObjectQuery::similar(1, 2, SimilarMode{0}, doc));
    EXPECT_FALSE(ObjectQuery::similar(2, 1, SimilarMode{0}, doc));
    EXPECT_FALSE(ObjectQuery::similar(1, 99, SimilarMode{0}, doc));
    EXPECT_FALSE(ObjectQuery::similar(99, 1, SimilarMode{0}, doc));
    EXPECT_FALSE(ObjectQuery::similar(99, 99, SimilarMode{0}, doc));
}

}  // namespace
}  // namespace zorva
