#include "engine/Drafting/LinFile.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace zorva;

TEST(LinFileTest, StandardLibrary) {
    const auto& library = LinFile::standard();
    ASSERT_EQ(library.size(), 44u);
    EXPECT_EQ(LinFile::standardText.size(), 3876u);
    std::size_t complex = 0;
    for (const auto& d : library) complex += d.isComplex();
    EXPECT_EQ(complex, 6u);
    const auto& zigzag = library[41];
    ASSERT_EQ(zigzag.name, "ZIGZAG");
    ASSERT_EQ(zigzag.elements.size(), 2u);
    EXPECT_EQ(zigzag.elements[1].after, 2);
    EXPECT_EQ(zigzag.elements[1].rotation, 180);
    EXPECT_FALSE(zigzag.elements[1].absolute);

    ZorvaDocument doc;
    EXPECT_EQ(LinFile::load({library[42]}, doc, false), std::vector<std::string>{"GAS_LINE"});
    EXPECT_EQ(*doc.variable("LTCOMPLEX:GAS_LINE"),
              ";; Velquara Zorva Tool linetypes (units: drawing units)\n"
              "*GAS_LINE,Gas line ----GAS----GAS----GAS----GAS----GAS----GAS--\n"
              "A,12.7,-5.08,[\"GAS\",STANDARD,S=2.54,R=0,X=-2.54,Y=-1.27],-6.35\n");
    EXPECT_EQ(LinFile::definition("gas_line", doc), library[42]);
    // Replace off: a name in any case is left alone.
    LinFile::Definition plain{"gas_LINE", "", {1, -1}, {}};
    EXPECT_TRUE(LinFile::load({plain}, doc, false).empty());
    EXPECT_EQ(LinFile::load({plain}, doc, true), std::vector<std::string>{"gas_LINE"});
    EXPECT_FALSE(doc.variable("LTCOMPLEX:GAS_LINE"));
    EXPECT_EQ(LinFile::definition("GAS_LINE", doc), plain);
    EXPECT_EQ(LinFile::definition("nothing", doc), std::nullopt);
}

TEST(LinFileTest, ParsingSkipsWhatItCannotUse) {
    const auto defs = LinFile::parse(
        "*FIRST,dropped by the next header\n"
        "*OK,fine\n; comment\n\n a,1,-2, \n"
        "*BADLETTER\nB,1\n"
        "*EARLY\nA,[\"T\",S],1\n"
        "*SHORT\nA,1,[\"T\"]\n"
        "*WORD\nA,1,x\n"
        "*NODASH\nA,\n"
        "*SET\r\nA,1,[box,f.shx,SCALE=2,A=10,U=90d,X=1,Y=-1,==,Q=3]\n");
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0], (LinFile::Definition{"OK", "fine", {1, -2}, {}}));
    ASSERT_EQ(defs[1].elements.size(), 1u);
    const auto& e = defs[1].elements[0];
    EXPECT_EQ(e.kind, LinFile::Element::Kind::shape);
    EXPECT_EQ(e.text, "BOX");
    EXPECT_EQ(e.scale, 2);
    EXPECT_EQ(e.rotation, 90);
    EXPECT_TRUE(e.absolute && e.upright);
    EXPECT_EQ(LinFile::write({{"Z", "", {-0.0000001, 6.35, -3.175}, {}}}),
              ";; Velquara Zorva Tool linetypes (units: drawing units)\n*Z,\nA,0,6.35,-3.175\n");
    // What we write reads back.
    for (const auto& d : LinFile::standard()) EXPECT_EQ(LinFile::parse(LinFile::write({d})).at(0), d) << d.name;
}

TEST(LinFileTest, TextPatternLinesCompileInEzdxf) {
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "ezdxf missing";
    const auto dir = std::filesystem::temp_directory_path() / ("zorva-lin-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    std::ofstream script(dir / "check.py");
    script << "import sys\nfrom ezdxf.tools.complex_ltype import lin_compiler\n"
              "for line in open(sys.argv[1]):\n"
              "    line = line.strip()\n"
              "    if line.startswith('A,'):\n"
              "        assert len(lin_compiler(line)) > 0, line\n";
    script.close();
    std::vector<LinFile::Definition> texts;
    for (const auto& d : LinFile::standard()) {
        bool shapes = false;
        for (const auto& e : d.elements) shapes = shapes || e.kind == LinFile::Element::Kind::shape;
        if (!shapes) texts.push_back(d);
    }
    std::ofstream(dir / "out.lin") << LinFile::write(texts);
    EXPECT_EQ(std::system(("/usr/bin/python3 " + (dir / "check.py").string() + " " + (dir / "out.lin").string())
                              .c_str()),
              0);
    std::filesystem::remove_all(dir);
}
