// Per-dimension style overrides: texts, validation, derived styles and their upkeep.

#include "engine/Commands/DimOverrides.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

std::int64_t addDim(ZorvaDocument& doc) {
    return doc.add(Geometry(DimensionGeom{DimKind::linear, {{0, 0}, {10, 0}, {5, -5}}, std::nullopt, std::nullopt, "Standard"}),
                   std::nullopt, ColorRef::byLayer());
}
const DimensionGeom& dimOf(const ZorvaDocument& doc, std::int64_t id) {
    return *doc.entities[*doc.entityIndex(id)].geometry.as<DimensionGeom>();
}
bool hasStyle(const ZorvaDocument& doc, std::string_view name) {
    for (const DimStyle& s : *doc.dimStyles)
        if (s.name == name) return true;
    return false;
}

TEST(DimOverrides, TextsAndValidation) {
    const auto map = DimOverrides::parse(std::string(" dimtxt = 3.5;;DIMASZ=5;bad;X=a=b;DIMASZ=6;Y="));
    EXPECT_EQ(DimOverrides::text(map), "DIMASZ=6;DIMTXT=3.5;X=a=b");
    EXPECT_TRUE(DimOverrides::parse(std::nullopt).empty());
    EXPECT_EQ(DimOverrides::derived(DimStyle{.name = "Standard"}, {{"DIMTXT", "3.5"}}).name, "Standard$OVR2B62B0");

    struct Case {
        const char* name;
        const char* value;
        std::optional<std::string> message;
    };
    for (const Case& c : std::vector<Case>{
             {"dimtxt", "3.5", std::nullopt},
             {"DIMBLK", "ArchTick", std::nullopt},
             {"DIMBLK", "arrow", "Invalid value for DIMBLK."},
             {"DIMPOST", "anything", std::nullopt},
             {"DIMDEC", "9", "DIMDEC: value must be between 0 and 8."},
             {"DIMDEC", "2.5", "DIMDEC requires an integer."},
             {"DIMLFAC", "0", "DIMLFAC: value must be greater than 0."},
             {"DIMASZ", "-1", "DIMASZ: value must be at least 0."},
             {"DIMGAP", "wide", "DIMGAP requires a number."},
             {"DIMCEN", "1",
              "DIMCEN cannot be overridden (use one of DIMASZ, DIMBLK, DIMDEC, DIMEXE, DIMEXO, DIMGAP, DIMLFAC, DIMPOST, "
              "DIMSCALE, DIMTXT)."},
         })
        EXPECT_EQ(DimOverrides::validate(c.name, c.value), c.message) << c.name << "=" << c.value;

    // Stored values past the range of whole numbers never fail to apply.
    const DimStyle huge = DimOverrides::derived(DimStyle{.name = "S"}, {{"DIMDEC", "1e300"}, {"DIMBLK", "archtick"}});
    EXPECT_EQ(huge.arrow, ArrowKind::architecturalTick);
}

TEST(DimOverrides, SharedDerivedStylesFollowTheBaseAndGoWhenUnused) {
    ZorvaDocument doc;
    const auto one = addDim(doc), two = addDim(doc);
    const std::size_t styles = doc.dimStyles->size();
    for (auto id : {one, two})
        DimOverrides::apply({{"dimtxt", "3.5"}}, doc.entities.mut(*doc.entityIndex(id)), doc, true);
    EXPECT_EQ(dimOf(doc, one).style, "Standard$OVR2B62B0");
    EXPECT_EQ(dimOf(doc, two).style, "Standard$OVR2B62B0");
    EXPECT_EQ(doc.entity(one)->props.at("dimOverrides"), "DIMTXT=3.5");
    EXPECT_EQ(doc.entity(one)->props.at("dimBaseStyle"), "Standard");
    EXPECT_EQ(doc.dimStyles->size(), styles + 1);  // one shared style
    EXPECT_DOUBLE_EQ(doc.dimStyle("Standard$OVR2B62B0").textHeight, 3.5);
    EXPECT_FALSE(DimOverrides::updateAll(doc));

    // A change of the base reaches the derived style at the next update.
    for (DimStyle& s : doc.dimStyles.mut())
        if (s.name == "Standard") s.arrowSize = 4;
    EXPECT_TRUE(DimOverrides::updateAll(doc));
    EXPECT_DOUBLE_EQ(doc.dimStyle("Standard$OVR2B62B0").arrowSize, 4);

    // An empty map without merging returns to the base; clearing too.
    DimOverrides::apply({}, doc.entities.mut(*doc.entityIndex(one)), doc, false);
    EXPECT_EQ(dimOf(doc, one).style, "Standard");
    EXPECT_FALSE(doc.entity(one)->props.count("dimBaseStyle"));
    DimOverrides::clear(doc.entities.mut(*doc.entityIndex(two)));
    EXPECT_EQ(dimOf(doc, two).style, "Standard");
    EXPECT_TRUE(DimOverrides::updateAll(doc));
    EXPECT_FALSE(hasStyle(doc, "Standard$OVR2B62B0"));

    // A derived style that is current is never deleted.
    DimOverrides::apply({{"DIMASZ", "5"}}, doc.entities.mut(*doc.entityIndex(one)), doc, true);
    doc.currentDimStyle = dimOf(doc, one).style;
    DimOverrides::clear(doc.entities.mut(*doc.entityIndex(one)));
    DimOverrides::updateAll(doc);
    EXPECT_TRUE(hasStyle(doc, doc.currentDimStyle));
}

TEST(DimOverrides, CollidingNamesGetASuffixInsteadOfSharing) {
    // "Standard|DIMPOST=7154" and "Standard|DIMPOST=28168" hash to one name.
    ZorvaDocument doc;
    const auto one = addDim(doc), two = addDim(doc);
    DimOverrides::apply({{"DIMPOST", "7154"}}, doc.entities.mut(*doc.entityIndex(one)), doc, true);
    DimOverrides::apply({{"DIMPOST", "28168"}}, doc.entities.mut(*doc.entityIndex(two)), doc, true);
    EXPECT_EQ(dimOf(doc, one).style, "Standard$OVR474812");
    EXPECT_EQ(dimOf(doc, two).style, "Standard$OVR474812-2");
    EXPECT_FALSE(DimOverrides::updateAll(doc));
    EXPECT_EQ(doc.dimStyle(dimOf(doc, one).style).suffix, "7154");
    EXPECT_EQ(doc.dimStyle(dimOf(doc, two).style).suffix, "28168");
}

}  // namespace
}  // namespace zorva
