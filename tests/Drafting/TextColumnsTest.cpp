// Text columns between the "textColumns" spec and DXF column data.

#include "engine/Drafting/TextColumns.h"
#include "engine/Model/AnnotationRecords.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using MTextCodes::Columns;
using Groups = std::vector<MTextCodes::ColumnGroup>;

TEST(TextColumns, FromExtendedData) {
    const Groups xdata = {{1001, "ACAD"}, {1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"}, {1070, "75"}, {1070, "2"},
                          {1070, "79"}, {1070, "0"}, {1070, "76"}, {1070, "3"}, {1070, "78"}, {1070, "0"},
                          {1070, "48"}, {1040, "40"}, {1070, "49"}, {1040, "5"}, {1000, "ACAD_MTEXT_COLUMN_INFO_END"},
                          {1000, "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"}, {1070, "46"}, {1040, "120"},
                          {1000, "ACAD_MTEXT_DEFINED_HEIGHT_END"}};
    const auto c = MTextCodes::columns(xdata);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, Columns::Kind::dynamicColumns);
    EXPECT_EQ(c->count, 3);
    EXPECT_EQ(c->width, 40);
    EXPECT_EQ(c->gutter, 5);
    EXPECT_EQ(c->height, 120);
    EXPECT_EQ(MTextCodes::columnXData(*c), xdata);
    EXPECT_DOUBLE_EQ(c->totalWidth(), 130);
}

TEST(TextColumns, FromGroupCodesAndRefusals) {
    EXPECT_FALSE(MTextCodes::columns({{75, "0"}, {76, "2"}}));
    EXPECT_FALSE(MTextCodes::columns({{75, "3"}, {76, "2"}}));
    const auto heights = MTextCodes::columns({{75, "2"}, {48, "10"}, {50, "30"}, {50, "45"}});
    ASSERT_TRUE(heights);
    EXPECT_EQ(heights->count, 2);
    EXPECT_EQ(heights->height, 45);
    EXPECT_EQ(heights->heights, (std::vector<double>{30, 45}));
    EXPECT_EQ(MTextCodes::columnGroups(*heights),
              (Groups{{75, "2"}, {79, "0"}, {76, "2"}, {78, "0"}, {48, "10"}, {49, "0"}, {50, "30"}, {50, "45"},
                      {46, "45"}}));
}

TEST(TextColumns, FromTheEmbeddedObject) {
    // As files of 2018 and later write static columns: the defined height
    // before the embedded object, the column settings inside it.
    const auto c = MTextCodes::columns({{10, "500"}, {40, "2.5"}, {41, "40"}, {46, "80"}, {71, "1"}, {1, "text"},
                                        {101, "Embedded Object"}, {70, "1"}, {71, "1"}, {72, "2"}, {44, "40"},
                                        {45, "5"}, {73, "0"}, {74, "0"}});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, Columns::Kind::staticColumns);
    EXPECT_EQ(c->count, 2);
    EXPECT_EQ(c->width, 40);
    EXPECT_EQ(c->gutter, 5);
    EXPECT_EQ(c->height, 80);
    EXPECT_EQ(MTextCodes::spec(*c)->first, "2,5,0");
    EXPECT_FALSE(MTextCodes::columns({{71, "1"}, {72, "2"}, {44, "40"}}));  // the attachment point is no kind
}

TEST(TextColumns, Spec) {
    Columns c{Columns::Kind::staticColumns, 2, 50, 5, 80, false, false, {}};
    EXPECT_EQ(MTextCodes::spec(c), (std::pair<std::string, double>{"2,5,0", 105}));
    c.kind = Columns::Kind::dynamicColumns;
    EXPECT_EQ(MTextCodes::spec(c)->first, "2,5,80");
    for (Columns bad : {Columns{}, Columns{Columns::Kind::staticColumns, 0, 50, 5, 0, false, false, {}},
                        Columns{Columns::Kind::staticColumns, 2, 0, 5, 0, false, false, {}}})
        EXPECT_FALSE(MTextCodes::spec(bad));
}

TEST(TextColumns, FromSpecAndText) {
    TextGeom text{{0, 0}, 2.5, 0, "one two three four five six seven eight", "Standard", HAlign::left, VAlign::top, 105};
    const auto c = MTextCodes::columns("2,5,0", text, 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, Columns::Kind::staticColumns);
    EXPECT_EQ(c->count, 2);
    EXPECT_DOUBLE_EQ(c->width, 50);
    EXPECT_DOUBLE_EQ(c->gutter, 5);
    text.width = 0;
    EXPECT_FALSE(MTextCodes::columns("2,5,0", text, 1));
}

}  // namespace
}  // namespace zorva
