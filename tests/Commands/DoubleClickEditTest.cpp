// The command line a double-click opens, for every kind of object, and the
// DBLCLKEDIT switch.

#include "EditorTesting.h"

#include "engine/Commands/AssociativeArrays.h"
#include "engine/Commands/DoubleClickEdit.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/Solid.h"

namespace zorva::testing {
namespace {
namespace DoubleClickEditTestScope {

using namespace DoubleClickEdit;

class DoubleClickTest : public EditorFixture {
protected:
    std::int64_t add(Geometry g) {
        ZorvaDocument doc = ed->doc();
        const std::int64_t id = doc.add(std::move(g), std::nullopt, ColorRef::byLayer());
        ed->setDoc(doc);
        return id;
    }
    std::int64_t insert(std::string block, std::map<std::string, std::string> attributes = {}) {
        InsertGeom g;
        g.block = std::move(block);
        g.attributes = std::move(attributes);
        return add(g);
    }
    void set(const std::string& name, const std::string& value) {
        ZorvaDocument doc = ed->doc();
        doc.setVariable(name, value);
        ed->setDoc(doc);
    }
    std::string line(std::int64_t id) { return doubleClickCommand(*ed, id).value_or("<none>"); }
};

TEST_F(DoubleClickTest, EachKindOpensItsEditor) {
    TextGeom text;
    text.content = "A";
    DimensionGeom dim;
    dim.points = {{0, 0}, {10, 0}, {5, 5}};
    LeaderGeom leader;
    leader.points = {{0, 0}, {5, 5}};
    const std::int64_t polyline = add(PolylineGeom::fromPoints({{0, 0}, {1, 0}, {1, 1}}, false));
    const struct Case {
        std::int64_t id;
        std::string expected;
    } cases[] = {
        {polyline, "PEDIT #" + std::to_string(polyline)},
        {add(SplineGeom{}), "SPLINEDIT #"},
        {add(text), "TEXTEDIT #"},
        {add(dim), "TEXTEDIT #"},
        {add(leader), "TEXTEDIT #"},
        {add(HatchGeom{}), "HATCHEDIT #"},
        {add(TableGeom{}), "TABLEEDIT #"},
        {add(Vec2{1, 1}), "PROPERTIES"},
        {add(LineGeom{{0, 0}, {1, 0}}), "PROPERTIES"},
        {add(CircleGeom{{0, 0}, 1}), "PROPERTIES"},
        {add(ArcGeom{{0, 0}, 1, 0, 1}), "PROPERTIES"},
        {add(EllipseGeom{}), "PROPERTIES"},
        {add(ImageGeom{}), "PROPERTIES"},
        {add(SolidGeom{}), "PROPERTIES"},
        {insert("DoorLeft"), "BEDIT DoorLeft"},
        {insert("Door Left"), "BEDIT \"Door Left\""},
        {insert("Title", {{"NO", "A-101"}}), "ATTEDIT #"},
    };
    for (const Case& c : cases) {
        // "#" alone stands for "# and the id".
        const std::string expected = c.expected.ends_with('#') ? c.expected + std::to_string(c.id) : c.expected;
        EXPECT_EQ(line(c.id), expected) << c.id;
    }
    EXPECT_EQ(doubleClickCommand(*ed, 9999), std::nullopt);
}

TEST_F(DoubleClickTest, SwitchedOffByOffOrZero) {
    const std::int64_t polyline = add(PolylineGeom::fromPoints({{0, 0}, {1, 0}}, false));
    EXPECT_TRUE(doubleClickEditing(*ed));
    for (const char* on : {"ON", "1", "yes", "", "offf"}) {
        set("DBLCLKEDIT", on);
        EXPECT_TRUE(doubleClickEditing(*ed)) << on;
    }
    for (const char* off : {"off", "Off", "OFF", "0"}) {
        set("DBLCLKEDIT", off);
        EXPECT_FALSE(doubleClickEditing(*ed)) << off;
        EXPECT_EQ(doubleClickCommand(*ed, polyline), std::nullopt) << off;
    }
}

TEST_F(DoubleClickTest, ArrayMembersGoToArrayEditingButElementsToProperties) {
    ZorvaDocument doc = ed->doc();
    const std::int64_t wall = doc.addElement(WallGeom{{0, 0}, {5000, 0}, 200, 3000});
    ed->setDoc(doc);
    const std::int64_t mark = add(LineGeom{{0, -500}, {5000, -500}});
    const std::int64_t polyline = add(PolylineGeom::fromPoints({{0, 0}, {1, 0}}, false));
    ASSERT_TRUE(BIMArrays::createBIMArray(*ed, {wall, mark}, 1, 2, 0, 6000));
    EXPECT_EQ(line(wall), "PROPERTIES");
    EXPECT_EQ(line(mark), "ARRAYEDIT #" + std::to_string(mark));

    // An array of drafting objects marks its members with "arrayParams"; a
    // plain group is no array.
    doc = ed->doc();
    doc.entities.mut(*doc.entityIndex(polyline)).props["arrayParams"] = "{}";
    const std::int64_t grouped = doc.add(Geometry(PolylineGeom::fromPoints({{0, 0}, {1, 0}}, false)), std::nullopt,
                                         ColorRef::byLayer());
    doc.entities.mut(*doc.entityIndex(grouped)).props["group"] = "Plain";
    ed->setDoc(doc);
    EXPECT_EQ(line(polyline), "ARRAYEDIT #" + std::to_string(polyline));
    EXPECT_EQ(line(grouped), "PEDIT #" + std::to_string(grouped));
}

TEST_F(DoubleClickTest, BlockReferencesFollowTheBlockEditorAndExternalReferences) {
    const std::int64_t plain = insert("Door Left");
    const std::int64_t attributed = insert("Title", {{"NO", "A-101"}});
    const std::int64_t xref = insert("site", {{"NO", "1"}});
    const std::string refedit = "REFEDIT #" + std::to_string(xref);

    set("XREFS", R"([{"name":"Site","path":"site.zorva","loaded":true}])");
    EXPECT_EQ(line(xref), refedit);
    // One bad record makes the whole list unreadable.
    set("XREFS", R"([{"name":"Site","path":"site.zorva"},{"name":"Other"}])");
    EXPECT_EQ(line(xref), "ATTEDIT #" + std::to_string(xref));
    set("XREFS", "not json");
    EXPECT_EQ(line(xref), "ATTEDIT #" + std::to_string(xref));
    set("XREFS", R"([{"name":"Site","path":"site.zorva","overlay":"yes"}])");
    EXPECT_EQ(line(xref), "ATTEDIT #" + std::to_string(xref));

    for (const char* editing : {"BEDITBLOCK", "REFEDITBLOCK"}) {
        set(editing, "Title");
        for (std::int64_t id : {plain, attributed, xref}) EXPECT_EQ(line(id), "PROPERTIES") << editing;
        ZorvaDocument doc = ed->doc();
        doc.variables.mut().erase(editing);
        ed->setDoc(doc);
    }
    EXPECT_EQ(line(plain), "BEDIT \"Door Left\"");
}

}  // namespace DoubleClickEditTestScope
}  // namespace
}  // namespace zorva::testing
