// Line-type files: reading, writing, loading and the built-in library.

#include "engine/Drafting/LineTypeFiles.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

    // A shape element: its name upper-cased, long keys, absolute upright angle.
    const auto shapes = LinFile::parse("*SET\r\nA,1,[box,f.shx,SCALE=2,A=10,U=90d,X=1,Y=-1,==,Q=3]\n");
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_EQ(shapes[0].elements.size(), 1u);
    const LinFile::Element& shape = shapes[0].elements[0];
    EXPECT_EQ(std::get<LinFile::Element::Shape>(shape.kind).name, "BOX");
    EXPECT_EQ(shape.scale, 2);
    EXPECT_EQ(shape.rotation, 90);
    EXPECT_TRUE(shape.absolute && shape.upright);
    // A dash within rounding of zero is written as a dot.
    EXPECT_EQ(LinFile::write({{"Z", "", {-0.0000001, 6.35, -3.175}, {}}}),
              ";; Velquara Zorva Tool linetypes (units: drawing units)\n*Z,\nA,0,6.35,-3.175\n");
    // Every library definition reads back from what we write.
    for (const auto& d : LinFile::standard()) EXPECT_EQ(LinFile::parse(LinFile::write({d})).at(0), d) << d.name;
}

TEST(LineTypeFiles, LibraryAndLoading) {
    EXPECT_EQ(LinFile::standardText().size(), 3876u);
    const auto& library = LinFile::standard();
    ASSERT_EQ(library.size(), 44u);
    EXPECT_EQ(library.front().name, "BORDER");
    EXPECT_EQ(library.back().name, "HOT_WATER_SUPPLY");
    EXPECT_EQ(std::count_if(library.begin(), library.end(), [](const auto& d) { return d.isComplex(); }), 6);
    const auto& zigzag = library[41];
    ASSERT_EQ(zigzag.name, "ZIGZAG");
    ASSERT_EQ(zigzag.elements.size(), 2u);
    EXPECT_EQ(zigzag.elements[1].after, 2);
    EXPECT_EQ(zigzag.elements[1].rotation, 180);
    EXPECT_FALSE(zigzag.elements[1].absolute);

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
    EXPECT_EQ(LinFile::definition("nothing", doc), std::nullopt);
}

TEST(LineTypeFiles, TextPatternLinesCompileInEzdxf) {
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "ezdxf missing";
    const auto dir = std::filesystem::temp_directory_path() / ("zorva-lin-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "check.py") << "import sys\nfrom ezdxf.tools.complex_ltype import lin_compiler\n"
                                       "for line in open(sys.argv[1]):\n"
                                       "    line = line.strip()\n"
                                       "    if line.startswith('A,'):\n"
                                       "        assert len(lin_compiler(line)) > 0, line\n";
    std::vector<LinFile::Definition> texts;
    for (const auto& d : LinFile::standard()) {
        const bool shapes = std::any_of(d.elements.begin(), d.elements.end(), [](const LinFile::Element& e) {
            return std::holds_alternative<LinFile::Element::Shape>(e.kind);
        });
        if (!shapes) texts.push_back(d);
    }
    std::ofstream(dir / "out.lin") << LinFile::write(texts);
    EXPECT_EQ(std::system(("/usr/bin/python3 " + (dir / "check.py").string() + " " + (dir / "out.lin").string()).c_str()), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zorva
