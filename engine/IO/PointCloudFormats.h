#pragma once
// The point-cloud and point-mesh rows of the file tables: the "ply", "off",
// "amf", "e57", "laz" and "pointcloud" rows of the import dispatch and the
// "ply" and "e57" rows of the export dispatch; the POINTCLOUDIMPORT and
// LAZCONVERTER commands.

#include "engine/Commands/CommandDef.h"
#include "engine/IO/PointCloud.h"

#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace PointCloudFormats {

// What every point-cloud import row passes: file coordinates are metres.
PointCloudOptions importOptions(const ZorvaDocument& reference);

// Fills the rows above; called once by EngineStartup.
void install();

// POINTCLOUDIMPORT and LAZCONVERTER, of the import and export group.
std::vector<CommandDef> commands();

}  // namespace PointCloudFormats
}  // namespace zorva
