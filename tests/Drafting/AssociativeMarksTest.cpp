#include "engine/Drafting/AssociativeMarks.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

using namespace zorva;

namespace {

std::int64_t addMark(ZorvaDocument& doc, std::map<std::string, std::string> props) {
    Entity e;
    e.geometry = Geometry(LineGeom{{0, 0}, {1, 0}});
    e.props = std::move(props);
    return doc.add(e);
}

LineGeom lineOf(const ZorvaDocument& doc, std::int64_t id) { return *doc.entity(id)->geometry.as<LineGeom>(); }

}  // namespace

TEST(AssociativeMarksTest, CentreMarksFollowTheirCircle) {
    ZorvaDocument doc;
    const auto circle = doc.add(Geometry(CircleGeom{{100, 200}, 50}), "0", ColorRef());
    const auto c = std::to_string(circle);
    const auto h = addMark(doc, {{"centermarkOf", c}, {"centermarkAxis", "h"}, {"centerExt", "5"}});
    const auto v = addMark(doc, {{"centermarkOf", c}, {"centermarkAxis", "v"}, {"centerExt", "5"}});
    const auto upper = addMark(doc, {{"centermarkOf", c}, {"centermarkAxis", "V"}});
    doc.entities.mut(*doc.entityIndex(circle)).geometry = Geometry(CircleGeom{{300, 200}, 50});
    EXPECT_TRUE(AssociativeMarks::updateAll(doc));
    EXPECT_EQ(lineOf(doc, h), (LineGeom{{245, 200}, {355, 200}}));
    EXPECT_EQ(lineOf(doc, v), (LineGeom{{300, 145}, {300, 255}}));
    EXPECT_EQ(lineOf(doc, upper), (LineGeom{{250, 200}, {350, 200}}));
    EXPECT_FALSE(AssociativeMarks::updateAll(doc));

    // Gone: the mark stays where it was.
    doc.remove({circle});
    EXPECT_FALSE(AssociativeMarks::updateAll(doc));
    EXPECT_EQ(lineOf(doc, h), (LineGeom{{245, 200}, {355, 200}}));
}

TEST(AssociativeMarksTest, CentreLines) {
    ZorvaDocument doc;
    const auto a = doc.add(Geometry(LineGeom{{0, 0}, {100, 0}}), "0", ColorRef());
    const auto b = doc.add(Geometry(LineGeom{{100, 10}, {0, 10}}), "0", ColorRef());
    const auto pair = std::to_string(a) + "," + std::to_string(b);
    const auto line = addMark(doc, {{"centerlineOf", pair}, {"centerExt", "5"}});
    const auto single = addMark(doc, {{"centerlineOf", std::to_string(a)}});
    const auto three = addMark(doc, {{"centerlineOf", pair + ",3"}});
    // A centre mark naming a line wins over a valid centre line and stays.
    const auto wrong = addMark(doc, {{"centermarkOf", std::to_string(a)}, {"centerlineOf", pair}});
    EXPECT_TRUE(AssociativeMarks::updateAll(doc));
    EXPECT_EQ(lineOf(doc, line), (LineGeom{{-5, 5}, {105, 5}}));
    for (auto id : {single, three, wrong}) EXPECT_EQ(lineOf(doc, id), (LineGeom{{0, 0}, {1, 0}}));
}
