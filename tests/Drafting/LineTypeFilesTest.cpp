// Line-type files: reading, writing, loading and the built-in library.

#include "engine/Drafting/LineTypeFiles.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(LineTypeFiles, ParseSkipsWhatItCannotUse) {
    const char* text =
        "*FIRST,dropped by the next header\n"
        "*KEEP, Kept \n; a comment\n\n  a,1,-0.5,0,\n"
        "*BADLETTER,x\nB,1,-1\n"
        "*ELEMENTFIRST,x\nA,[\"T\",STANDARD],1\n"
        "*NONUMBER,x\nA,1,dash\n"
        "*NODASH,x\nA,\n"
        "*,nameless\nA,1\n"
        "*TEXT,with text\r\nA,2,[\"HW\",STANDARD,SCALE=2,R=90d,X=-1],-1\n";
    const auto defs = LinFile::parse(text);
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0].name, "KEEP");
    EXPECT_EQ(defs[0].description, "Kept");
    EXPECT_EQ(defs[0].pattern, (std::vector<double>{1, -0.5, 0}));
    ASSERT_EQ(defs[1].elements.size(), 1u);
    const LinFile::Element& e = defs[1].elements[0];
    EXPECT_EQ(e.after, 0);
    EXPECT_EQ(std::get<LinFile::Element::Text>(e.kind).text, "HW");
    EXPECT_EQ(e.scale, 2);
    EXPECT_EQ(e.rotation, 90);
    EXPECT_EQ(e.x, -1);
    EXPECT_EQ(LinFile::parse(LinFile::write(defs)), defs);
}

TEST(LineTypeFiles, LibraryAndLoading) {
    EXPECT_EQ(LinFile::standardText().size(), 3876u);
    const auto& library = LinFile::standard();
    ASSERT_EQ(library.size(), 44u);
    EXPECT_EQ(library.front().name, "BORDER");
    EXPECT_EQ(library.back().name, "HOT_WATER_SUPPLY");
    EXPECT_EQ(std::count_if(library.begin(), library.end(), [](const auto& d) { return d.isComplex(); }), 6);

    ZorvaDocument doc;
    const std::vector<LinFile::Definition> gas{library[42]};
    EXPECT_EQ(LinFile::load(gas, doc, false), (std::vector<std::string>{"GAS_LINE"}));
    EXPECT_EQ(*doc.variable("LTCOMPLEX:GAS_LINE"),
              ";; Velquara Zorva Tool linetypes (units: drawing units)\n"
              "*GAS_LINE,Gas line ----GAS----GAS----GAS----GAS----GAS----GAS--\n"
              "A,12.7,-5.08,[\"GAS\",STANDARD,S=2.54,R=0,X=-2.54,Y=-1.27],-6.35\n");
    EXPECT_TRUE(LinFile::load(gas, doc, false).empty());  // present: skipped
    LinFile::Definition plain{"gas_line", "plain now", {1, -1}, {}};
    EXPECT_EQ(LinFile::load({plain}, doc, true), (std::vector<std::string>{"gas_line"}));
    EXPECT_FALSE(doc.variable("LTCOMPLEX:GAS_LINE"));
    EXPECT_EQ(LinFile::definition("GAS_LINE", doc)->description, "plain now");
}

}  // namespace
}  // namespace zorva
