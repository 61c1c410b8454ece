// Derived annotation after real commands: the editor runs the
// document updaters after MOVE, so marks, hatches, fields and formulas
// follow the circle they were made from, all in the command's undo step.

#include "engine/Drafting/AssociativeHatch.h"
#include "engine/Drafting/DocumentUpdaters.h"
#include "engine/Drafting/TableFormulas.h"

#include "UpdaterEditorTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

class AnnotationFollowTest : public testing::UpdaterEditorFixture {
protected:
    std::int64_t add(Geometry g, std::map<std::string, std::string> props = {}) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.geometry = std::move(g);
            e.props = std::move(props);
            id = d.add(e);
        });
        return id;
    }
    Entity entity(std::int64_t id) const { return *ed->doc().entity(id); }
};

TEST_F(AnnotationFollowTest, MarksHatchesFieldsAndFormulasFollowAMove) {
    const auto circle = add(Geometry(CircleGeom{{100, 200}, 50}));
    const std::string c = std::to_string(circle);
    const auto bar = add(Geometry(LineGeom{}), {{"centermarkOf", c}, {"centermarkAxis", "h"}, {"centerExt", "5"}});
    const auto label = add(Geometry(TextGeom{{0, 0}, 2.5, 0, ""}), {{"field", "X=%<posx(#" + c + ")>%"}});
    TableGeom table;
    table.columnWidths = {10, 10};
    table.cells = {{"2", "3"}};
    Entity sheet;
    sheet.geometry = Geometry(table);
    TableFormulas::setFormulas(sheet, {{"A2", "=A1^B1"}});
    table.cells.push_back({""});
    sheet.geometry = Geometry(table);
    std::int64_t tableID = 0;
    ed->editDoc([&](ZorvaDocument& d) { tableID = d.add(sheet); });
    HatchGeom fill;
    fill.loops = {{{{50, 200}, 1}, {{150, 200}, 1}}};
    const auto hatch = add(Geometry(fill));
    ed->editDoc([&](ZorvaDocument& d) { AssociativeHatch::attach(d, hatch, {circle}, Vec2{100, 200}); });

    run("MOVE #" + c + " ; 0,0 200,0");
    EXPECT_EQ(entity(circle).geometry, Geometry(CircleGeom{{300, 200}, 50}));
    EXPECT_EQ(entity(bar).geometry, Geometry(LineGeom{{245, 200}, {355, 200}}));
    EXPECT_EQ(entity(label).geometry.as<TextGeom>()->content, "X=" + std::to_string(300));
    EXPECT_EQ(entity(tableID).geometry.as<TableGeom>()->cells[1][0], "8");
    BBox2 box;
    const Entity moved = entity(hatch);
    for (const auto& loop : moved.geometry.as<HatchGeom>()->loops)
        for (const auto& v : loop) box.add(v.p);
    EXPECT_NEAR(box.center().x, 300, 1e-6);
    EXPECT_TRUE(AssociativeHatch::isAssociative(entity(hatch)));

    // One undo step takes all of it back.
    run("U");
    EXPECT_EQ(entity(circle).geometry, Geometry(CircleGeom{{100, 200}, 50}));
    EXPECT_NE(entity(bar).geometry, Geometry(LineGeom{{245, 200}, {355, 200}}));
}

}  // namespace
}  // namespace zorva
