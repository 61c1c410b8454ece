#include "engine/Drafting/UnitFormat.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using Lin = UnitFormat::Linear;
using Ang = UnitFormat::Angular;

double unitFormatRadians(double degrees) { return degrees * 3.141592653589793 / 180; }

TEST(UnitFormatTest, FormatsLengths) {
    struct Case {
        double value;
        Units units;
        Lin type;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {1234.5, Units::millimeters, Lin::decimal, 2, "1234.50"},
        {1234.5, Units::millimeters, Lin::scientific, 2, "1.23E+03"},
        {1234.5, Units::millimeters, Lin::engineering, 2, "4'-0.60\""},
        {23.999, Units::inches, Lin::engineering, 2, "2'-0.00\""},
        {150.5, Units::inches, Lin::architectural, 4, "12'-6 1/2\""},
        {-150.5, Units::inches, Lin::architectural, 4, "-12'-6 1/2\""},
        {1000, Units::millimeters, Lin::architectural, 4, "3'-3 3/8\""},
        {0.75, Units::inches, Lin::fractional, 3, "3/4\""},
        {2.999, Units::inches, Lin::fractional, 2, "3\""},
        {11.99, Units::inches, Lin::architectural, 2, "1'-0\""},
        {0, Units::inches, Lin::fractional, 4, "0\""},
        {5, Units::inches, Lin::engineering, 0, "0'-5\""},
        {-0.001, Units::inches, Lin::fractional, 2, "-0\""},
        {1, Units::feet, Lin::architectural, 0, "1'-0\""},
        {std::nan(""), Units::inches, Lin::decimal, 2, "\u2014"},
        {std::numeric_limits<double>::infinity(), Units::inches, Lin::architectural, 2, "\u2014"},
        {1e300, Units::inches, Lin::architectural, 2, "\u2014"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitFormat::linear(c.value, c.units, c.type, c.precision), c.text) << c.value << " " << c.text;
}

TEST(UnitFormatTest, FormatsAngles) {
    struct Case {
        double degrees;
        Ang type;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {45, Ang::degrees, 0, "45\u00B0"},
        {45.5, Ang::dms, 0, "46d"},
        {45.5, Ang::dms, 2, "45d30'"},
        {45.5083333, Ang::dms, 4, "45d30'30\""},
        {-45.5, Ang::dms, 2, "-45d30'"},
        {45.9999999, Ang::dms, 2, "46d0'"},
        {45, Ang::grads, 2, "50.00g"},
        {45, Ang::surveyor, 0, "N 45d0' E"},
        {135, Ang::surveyor, 0, "N 45d0' W"},
        {-45, Ang::surveyor, 2, "S 45d0' E"},
        {90, Ang::surveyor, 3, "N"},
        {180, Ang::surveyor, 0, "W"},
        {-90, Ang::surveyor, 0, "S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitFormat::angle(unitFormatRadians(c.degrees), c.type, c.precision), c.text) << c.degrees;
    EXPECT_EQ(UnitFormat::angle(1, Ang::radians, 2), "1.00r");
    EXPECT_EQ(UnitFormat::angle(std::nan(""), Ang::dms, 2), "\u2014");
    EXPECT_EQ(UnitFormat::angle(std::nan(""), Ang::surveyor, 2), "\u2014");
}

TEST(UnitFormatTest, ReadsTheDocumentVariablesStrictly) {
    ZorvaDocument doc;
    EXPECT_EQ(UnitFormat::linear(1234.5, doc), "1234.50");
    EXPECT_EQ(UnitFormat::angle(unitFormatRadians(45), doc), "45\u00B0");
    struct Case {
        const char* lunits;
        Lin type;
    };
    for (const auto& c : {Case{"0", Lin::decimal}, Case{"6", Lin::decimal}, Case{"word", Lin::decimal},
                          Case{"+3", Lin::engineering}, Case{" 3", Lin::decimal}, Case{"4", Lin::architectural}}) {
        doc.setVariable("LUNITS", c.lunits);
        EXPECT_EQ(UnitFormat::linearType(doc), c.type) << c.lunits;
    }
    doc.setVariable("LUPREC", "12");
    EXPECT_EQ(UnitFormat::linearPrecision(doc), 8);
    doc.setVariable("LUPREC", "-3");
    EXPECT_EQ(UnitFormat::linearPrecision(doc), 0);
    doc.setVariable("AUNITS", "7");
    EXPECT_EQ(UnitFormat::angularType(doc), Ang::degrees);
    doc.setVariable("AUNITS", "1");
    doc.setVariable("AUPREC", "2");
    EXPECT_EQ(UnitFormat::angle(unitFormatRadians(45.5), doc), "45d30'");
    EXPECT_FALSE(UnitFormat::linearFromRaw(0));
    EXPECT_EQ(UnitFormat::title(Ang::surveyor), "Surveyor's units");
}

}  // namespace
}  // namespace zorva
