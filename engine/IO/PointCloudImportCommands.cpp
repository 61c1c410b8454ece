// POINTCLOUDIMPORT (a point file into the open drawing as point entities)
// and LAZCONVERTER (which LAZ decompressor the import uses, stored in the
// drawing).

#include "engine/Commands/PromptHelpers.h"
#include "engine/IO/ConverterRun.h"
#include "engine/IO/ExchangeCommands.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/LAZConverter.h"
#include "engine/IO/PointCloudFormats.h"
#include "engine/IO/PointCloudStream.h"
#include "engine/Math/PathSupport.h"
#include "engine/Model/Document.h"

namespace zorva::PointCloudFormats {

namespace fs = std::filesystem;

namespace {

Task<void> pointCloudImportBody(Editor& ed) {
    Task<fs::path> pathAsk = IOCommands::path(ed, "Enter point cloud file name (.xyz, .pts, .ply, .txt)");
    const fs::path file = co_await std::move(pathAsk);
    Task<std::optional<std::string>> unitAsk =
        ed.getKeyword("Specify file units", {"Meters", "Centimeters", "Millimeters", "Feet", "Inches"}, "Meters");
    const std::string unit = (co_await std::move(unitAsk)).value_or("Meters");
    Task<std::optional<std::int64_t>> budgetAsk = ed.getInteger("Maximum number of points (0 = all)", 200000);
    const std::int64_t budget = (co_await std::move(budgetAsk)).value_or(200000);
    Task<double> voxelAsk = PromptHelpers::getPositive(ed, "Voxel size for thinning (0 = off)", std::nullopt, 0, true);
    const double voxel = co_await std::move(voxelAsk);

    const auto& table = ExchangeCommands::mmPer();
    const auto it = table.find(unit);
    PointCloudOptions options;
    options.scale = (it == table.end() ? 1000 : it->second) / mm(ed.doc().units);
    options.maxPoints = budget;
    options.voxel = voxel;
    PointCloudStream::LoadResult loaded;
    try {
        loaded = PointCloudStream::load(file, options);
    } catch (const std::exception& e) {
        throw ExchangeCommands::fail(file, e);
    }
    const std::size_t n = loaded.entities.size();
    ExchangeCommands::addEntities(ed, std::move(loaded.entities));
    ed.print("Imported " + std::to_string(n) + " of " + (loaded.sampled ? "about " : "") + std::to_string(loaded.total) +
             " points from " + file.filename().string() + " on layer " + options.layer +
             (loaded.sampled ? " (large file sampled out of core)" : "") + ".");
    ed.perform(HostAction{HostAction::ZoomExtents{}});
}

Task<void> lazConverterBody(Editor& ed) {
    if (const auto tool = LAZConverter::find(ed.doc().variable("LAZCONVERTER"), ConverterRun::processEnvironment()))
        ed.print("LAZ decompressor: " + tool->path + " (" + LAZConverter::kindName(tool->kind) + ").");
    else
        ed.print(std::string("No LAZ decompressor found. ") + LAZConverter::guidance);
    Task<std::optional<std::string>> pathAsk = PromptHelpers::getWord(ed, "Enter decompressor path <keep>", std::nullopt, {});
    const std::optional<std::string> answer = co_await std::move(pathAsk);
    if (!answer || answer->empty()) co_return;
    // Only an executable file is stored; the import runs it later from an
    // argument vector, never through a shell.
    const std::string expanded = PathSupport::expandHome(*answer);
    const std::optional<LAZConverter::Tool> tool = LAZConverter::tool(expanded);
    if (!tool) throw CommandError::invalid(expanded + " is not an executable file.");
    ed.editDoc([&](ZorvaDocument& doc) { doc.setVariable("LAZCONVERTER", tool->path); });
    ed.print("LAZ decompressor set to " + tool->path + ".");
}

}  // namespace

std::vector<CommandDef> commands() {
    return {
        CommandDef("POINTCLOUDIMPORT", {"PCIMPORT", "IMPORTCLOUD", "XYZIMPORT", "PTSIMPORT", "POINTCLOUD"}, "File",
                   "Imports a point cloud (XYZ, PTS or PLY ASCII/binary) as point entities with colours, decimated to "
                   "a point budget and/or a voxel grid.",
                   true, pointCloudImportBody),
        CommandDef("LAZCONVERTER", {"LAZSETUP", "LASZIP"}, "File",
                   "Shows or sets the LAZ decompressor used to import .laz point clouds (laszip, pdal or las2las; "
                   "stored in the drawing).",
                   true, lazConverterBody),
    };
}

}  // namespace zorva::PointCloudFormats
