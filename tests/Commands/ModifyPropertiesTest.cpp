// MATCHPROP, CHPROP, DRAWORDER, TEXTTOFRONT, HATCHTOBACK, SELECT and
// SELECTALL as a user types them.

#include "ModifyTesting.h"

#include "engine/Commands/ModifyCommands.h"
#include "engine/Model/Materials.h"
#include "engine/Model/OpeningRecords.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/WallRecords.h"

namespace zorva::testing {
namespace {

class PropertiesTest : public ModifyFixture {
protected:
    std::vector<std::int64_t> order() const {
        std::vector<std::int64_t> out;
        for (const Entity& e : ed->doc().entities) out.push_back(e.id);
        return out;
    }
    std::int64_t styled(Geometry g, std::string layer, ColorRef color, std::map<std::string, std::string> props) {
        const auto id = add(std::move(g), layer);
        ed->editDoc([&](ZorvaDocument& d) {
            Entity& e = d.entities.mut(*d.entityIndex(id));
            e.color = color;
            e.props = std::move(props);
        });
        return id;
    }
};

TEST_F(PropertiesTest, MatchSetIsStoredAsTyped) {
    EXPECT_EQ(ModifyCommands::matchSet(ed->doc()).size(), 11u);
    run("MATCHPROP S ;");
    EXPECT_TRUE(logged("Enter properties to match [All/None] (Color,Layer,Ltype,Ltscale,Lineweight,Transparency,"
                       "Material,Text,Dim,Hatch,Polyline) <Color,Layer,Ltype,Ltscale,Lineweight,Transparency,Material,"
                       "Text,Dim,Hatch,Polyline>: "));
    run("MATCHPROP S \" layer , COLOR \" ;");
    EXPECT_EQ(var("MATCHPROPSET"), "layer,COLOR");
    EXPECT_EQ(ModifyCommands::matchSet(ed->doc()), (std::set<std::string>{"Color", "Layer"}));
    line({0, 0}, {1, 0});
    run("MATCHPROP 0.5,0 ;");
    EXPECT_TRUE(logged("Current active settings: Color Layer"));
    EXPECT_EQ(run("MATCHPROP S Layer,Bogus").back(), "Unknown property Bogus.");
    EXPECT_EQ(var("MATCHPROPSET"), "layer,COLOR");
    run("MATCHPROP S none ;");
    EXPECT_EQ(var("MATCHPROPSET"), "");
    run("MATCHPROP S ALL ;");
    EXPECT_EQ(var("MATCHPROPSET"), "<none>");
}

TEST_F(PropertiesTest, MatchEntityRules) {
    Entity source;
    source.layer = "A";
    source.color = ColorRef::aci(1);
    source.linetype = "DASHED";
    source.props = {{"ltscale", "2"}};
    source.geometry = LineGeom{{0, 0}, {1, 0}};
    Entity circle;
    circle.layer = "B";
    circle.lineweight = 0.5;
    circle.props = {{"ltscale", "3"}, {"transparency", "40"}};
    circle.geometry = CircleGeom{{0, 0}, 5};
    Entity matched = circle;
    ModifyCommands::matchEntity(source, matched, std::nullopt);
    EXPECT_EQ(matched.layer, "A");
    EXPECT_EQ(matched.color, ColorRef::aci(1));
    EXPECT_EQ(matched.linetype, "DASHED");
    EXPECT_EQ(matched.lineweight, std::nullopt);
    EXPECT_EQ(matched.props, (std::map<std::string, std::string>{{"ltscale", "2"}}));
    EXPECT_EQ(matched.geometry, circle.geometry);

    source.props.clear();  // no ltscale: the destination keeps its own
    matched = circle;
    ModifyCommands::matchEntity(source, matched, std::set<std::string>{"Ltscale"});
    EXPECT_EQ(matched.props.at("ltscale"), "3");
    EXPECT_EQ(matched.layer, "B");

    LeaderGeom leader;
    leader.textHeight = 7;
    source.geometry = leader;
    Entity other;
    LeaderGeom small;
    small.textHeight = 2;
    other.geometry = small;
    ModifyCommands::matchEntity(source, other, std::nullopt);
    EXPECT_EQ(other.geometry.as<LeaderGeom>()->textHeight, 7);
}

TEST_F(PropertiesTest, MatchElementRules) {
    BIMElement door, window, wall, slab;
    door.layer = "D";
    door.material = "Oak";
    OpeningGeom d;
    d.kind = OpeningKind::door;
    d.width = 900;
    d.hostWall = 5;
    door.geometry = d;
    OpeningGeom w;
    w.kind = OpeningKind::window;
    w.width = 1200;
    window.geometry = w;
    ModifyCommands::matchElement(door, window);
    EXPECT_EQ(window.layer, "D");
    EXPECT_EQ(window.material, "Oak");
    EXPECT_EQ(std::get<OpeningGeom>(window.geometry.value).width, 1200);
    OpeningGeom other;
    other.kind = OpeningKind::door;
    other.hostWall = 9;
    BIMElement door2;
    door2.geometry = other;
    ModifyCommands::matchElement(door, door2);
    EXPECT_EQ(std::get<OpeningGeom>(door2.geometry.value).width, 900);
    EXPECT_EQ(std::get<OpeningGeom>(door2.geometry.value).hostWall, 9);
    wall.geometry = WallGeom{{0, 0}, {1, 0}, 0.3, 3};
    slab.geometry = SlabGeom{};
    ModifyCommands::matchElement(wall, slab);
    EXPECT_EQ(std::get<SlabGeom>(slab.geometry.value).thickness, SlabGeom{}.thickness);
}

TEST_F(PropertiesTest, PainterPaintsWhileSelectingAndRestoresWhatIsDropped) {
    const auto source = styled(LineGeom{{0, 0}, {10, 0}}, "S", ColorRef::aci(1), {{"transparency", "20"}});
    const auto a = styled(LineGeom{{0, 20}, {10, 20}}, "A", ColorRef::aci(2), {{"transparency", "60"}});
    const auto b = styled(LineGeom{{0, 40}, {10, 40}}, "B", ColorRef::aci(3), {});
    // Pick the source, select a, b and the source itself, then take b back out.
    const auto out = runWith({b}, "MATCHPROP 5,0 " + ids({a}) + " " + ids({b}) + " " + ids({source}) + " R " +
                                      ids({b}) + " ;");
    EXPECT_EQ(out.back(), "Properties matched on 1 object(s).");
    EXPECT_EQ(entity(a).layer, "S");
    EXPECT_EQ(entity(a).props.at("transparency"), "20");
    EXPECT_EQ(entity(b).layer, "B");
    EXPECT_EQ(entity(b).color, ColorRef::aci(3));
    EXPECT_EQ(entity(source).layer, "S");
    EXPECT_TRUE(ed->selection().empty());
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
}

TEST_F(PropertiesTest, ChpropWritesOnePropertyAtATime) {
    std::int64_t wall = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        wall = d.addElement(WallGeom{{0, 0}, {10, 0}, 0.2, 3});
        d.linetypes.mut().push_back(Linetype{.name = "Dashed"});
        Material m;
        m.name = "Brick";
        d.materials.mut().push_back(m);
    });
    const auto l = line({0, 5}, {10, 5});
    const std::string sel = "CHPROP " + ids({l, wall}) + " ; ";
    struct Case {
        std::string answers;
        std::string message;  // empty: no message
    };
    const std::vector<Case> cases = {
        {"C 1", ""},              {"C purple", "Invalid color."},
        {"LA walls", ""},         {"LT dashed", ""},
        {"LT foo", "Linetype foo not found. Load it with LINETYPE."},
        {"S 2.5", ""},            {"S -2", ""},
        {"LW 0", ""},             {"LW -1", "Invalid lineweight."},
        {"LW abc", "Invalid lineweight."},
        {"TR 91", "Enter ByLayer, ByBlock or a value from 0 to 90."},
        {"TR byblock", ""},       {"M ;", "Material not found."},
        {"M brick", ""},
    };
    for (const Case& c : cases) {
        const std::size_t from = ed->log.size();
        run(sel + c.answers + " ;");
        const auto out = logSince(from);
        if (!c.message.empty()) {
            EXPECT_NE(std::find(out.begin(), out.end(), c.message), out.end()) << c.answers;
        }
    }
    const Entity& e = entity(l);
    EXPECT_EQ(e.color, ColorRef::aci(1));
    EXPECT_EQ(e.layer, "walls");
    EXPECT_EQ(e.linetype, "Dashed");
    EXPECT_EQ(e.props.at("ltscale"), "2.5");
    EXPECT_EQ(e.lineweight, 0);
    EXPECT_EQ(e.props.at("transparency"), "ByBlock");
    const BIMElement el = *ed->doc().element(wall);
    EXPECT_EQ(el.layer, "walls");
    EXPECT_EQ(el.material, "Brick");
    EXPECT_TRUE(ed->selection().empty());

    run(sel + "TR bylayer LT ByLayer LW bylayer C ; ;");
    EXPECT_FALSE(entity(l).props.count("transparency"));
    EXPECT_EQ(entity(l).linetype, std::nullopt);
    EXPECT_EQ(entity(l).lineweight, std::nullopt);
    EXPECT_EQ(entity(l).color, ColorRef::byLayer());
}

TEST_F(PropertiesTest, DrawOrderIsStable) {
    const auto a = line({0, 0}, {1, 0}), b = line({0, 1}, {1, 1}), c = line({0, 2}, {1, 2}), d = line({0, 3}, {1, 3}),
               e = line({0, 4}, {1, 4});
    struct Case {
        std::string answers;
        std::vector<std::int64_t> order;
    };
    const std::vector<Case> cases = {
        {ids({b, d}) + " ; F", {a, c, e, b, d}},
        {ids({b, d}) + " ; B", {b, d, a, c, e}},
        {ids({a}) + " ; A " + ids({b, d}) + " ;", {b, c, d, a, e}},
        {ids({a}) + " ; U " + ids({b, d}) + " ;", {a, b, c, d, e}},
    };
    const SharedList<Entity> start = ed->doc().entities;
    for (const Case& c : cases) {
        ed->editDoc([&](ZorvaDocument& doc) { doc.entities = start; });
        run("DRAWORDER " + c.answers);
        EXPECT_EQ(order(), c.order) << c.answers;
    }
    ed->editDoc([&](ZorvaDocument& doc) { doc.entities = start; });
    EXPECT_EQ(run("DRAWORDER " + ids({b}) + " ; A " + ids({b}) + " ;").back(), "No reference objects.");
    EXPECT_EQ(order(), (std::vector<std::int64_t>{a, b, c, d, e}));
}

TEST_F(PropertiesTest, TextToFrontAndHatchToBack) {
    TextGeom t;
    t.content = "x";
    t.height = 1;
    const auto t1 = add(t);
    const auto l = line({0, 0}, {1, 0});
    DimensionGeom dim;
    dim.points = {{0, 0}, {1, 0}, {0, 1}};
    const auto dm = add(dim);
    const auto t2 = add(t);
    EXPECT_EQ(run("TEXTTOFRONT L").back(), "0 object(s) brought to front.");
    EXPECT_EQ(order(), (std::vector<std::int64_t>{t1, l, dm, t2}));
    EXPECT_EQ(run("TEXTTOFRONT ;").back(), "3 object(s) brought to front.");
    EXPECT_EQ(order(), (std::vector<std::int64_t>{l, t1, dm, t2}));

    HatchGeom h;
    h.loops = {{{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}}};
    const auto h1 = add(h);
    const auto c = add(CircleGeom{{0, 0}, 1});
    const auto h2 = add(h);
    run("HATCHTOBACK");
    EXPECT_EQ(order(), (std::vector<std::int64_t>{h1, h2, l, t1, dm, t2, c}));
}

TEST_F(PropertiesTest, SelectAndSelectAll) {
    ed->editDoc([](ZorvaDocument& d) {
        d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
        d.layers.mut().push_back(Layer{.name = "Frozen", .visible = true, .frozen = true});
        d.layers.mut().push_back(Layer{.name = "Hidden", .visible = false});
    });
    line({0, 0}, {1, 0}, "Locked");
    line({0, 0}, {1, 0}, "Frozen");
    line({0, 0}, {1, 0}, "Hidden");
    const auto ok = line({0, 0}, {1, 0});
    const auto stray = line({0, 0}, {1, 0}, "NotInTable");
    ed->editDoc([](ZorvaDocument& d) {
        auto& layers = d.layers.mut();
        std::erase_if(layers, [](const Layer& l) { return l.name == "NotInTable"; });
    });
    std::int64_t here = 0, there = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        here = d.addElement(WallGeom{{0, 0}, {1, 0}, 0.2, 3});
        there = d.addElement(WallGeom{{0, 5}, {1, 5}, 0.2, 3});
        d.elements.mut(*d.elementIndex(there)).level = d.currentLevel + 1;
    });
    EXPECT_EQ(run("SELECTALL").back(), "3 object(s) selected.");
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{ok, stray, here}));
    EXPECT_TRUE(ed->history.undoStack.empty() || ed->history.undoStack.back().label != "SELECTALL");

    runWith(ed->selection(), "SELECT ;");  // the pre-selection is dropped first
    EXPECT_TRUE(ed->selection().empty());
    EXPECT_TRUE(ed->previousSelection.empty());
    run("SELECT " + ids({ok}) + " ;");
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{ok}));
    EXPECT_EQ(ed->previousSelection, (std::set<std::int64_t>{ok}));
}

}  // namespace
}  // namespace zorva::testing
