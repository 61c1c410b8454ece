// Terrain contours in DXF: a toposurface marked "topo" writes its contour
// lines after its faces, each at its height.

#include "engine/Commands/EngineStartup.h"
#include "engine/IO/DxfReader.h"
#include "engine/IO/DxfWriter.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/Terrain.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

std::size_t terrainDxfCount(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(TerrainDxfTest, ContourLinesFollowTheFaces) {
    EngineStartup::install();
    // A pyramid 3 high on a 4 × 4 base: contours at 1 and 2 (the base at
    // −1000 lies below the lowest contour bound).
    const auto solid = Terrain::solid({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 2, 3}});
    ASSERT_TRUE(solid);
    ZorvaDocument doc;
    Entity e;
    e.geometry = Geometry(*solid);
    e.props = {{"topo", "1"}, {"contourInterval", "1"}, {"contourMajor", "5"}};
    doc.add(e);
    const std::string text = DXFWriter::write(doc);
    EXPECT_EQ(terrainDxfCount(text, "\nLWPOLYLINE\n"), 2u);
    EXPECT_NE(text.find("\n 38\n1.0\n"), std::string::npos);
    EXPECT_NE(text.find("\n 38\n2.0\n"), std::string::npos);
    // Without the mark only the faces are written.
    doc.entities.mut(0).props.erase("topo");
    EXPECT_EQ(terrainDxfCount(DXFWriter::write(doc), "\nLWPOLYLINE\n"), 0u);
}

}  // namespace
}  // namespace zorva
