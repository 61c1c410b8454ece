#include "engine/Commands/EngineStartup.h"
#include "engine/Commands/SysVarMonitor.h"

#include "engine/BIM/BIMConstraints.h"
#include "engine/BIM/BIMContext.h"
#include "engine/BIM/BIMUpdaters.h"
#include "engine/BIM/ElementShapes.h"
#include "engine/BIM/FamilyEngine.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/Commands/CommandDef.h"
#include "engine/Commands/EditorPicking.h"
#include "engine/Drafting/DimensionItems.h"
#include "engine/Drafting/ElementTags.h"
#include "engine/Render/SectionMarks.h"
#include "engine/Drafting/ElementOutlines.h"
#include "engine/Model/ElementTransform.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/Terrain.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/PointModifiers.h"
#include "engine/Commands/SysVarCatalog.h"
#include "engine/Commands/WallCommands.h"
#include "engine/Commands/AnnotationUpdaters.h"
#include "engine/Drafting/AssocArray.h"
#include "engine/Drafting/CommandLineSupport.h"
#include "engine/Drafting/ConstructionLines.h"
#include "engine/Drafting/DocumentUpdaters.h"
#include "engine/Drafting/LayerNotify.h"
#include "engine/Drafting/ScriptRecorder.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/IO/IFCExporter.h"
#include "engine/IO/IFCImporter.h"
#include "engine/IO/GISFormats.h"
#include "engine/IO/DWGConverter.h"
#include "engine/IO/DxfReader.h"
#include "engine/IO/DxfWriter.h"
#include "engine/IO/ETransmit.h"
#include "engine/Analysis/EditTime.h"
#include "engine/IO/MeshFormats.h"
#include "engine/IO/PDFImport.h"
#include "engine/IO/ImageHeader.h"
#include "engine/IO/DWFx.h"
#include "engine/IO/PDFWriter.h"
#include "engine/Analysis/PointCloudCommands.h"
#include "engine/IO/CollabCommands.h"
#include "engine/IO/PointCloudFormats.h"
#include "engine/IO/LaserExport.h"
#include "engine/IO/DGN.h"
#include "engine/IO/PlanImageExport.h"
#include "engine/IO/SVGImporter.h"
#include "engine/IO/PointCloudStream.h"
#include "engine/Render/DimensionPrimitives.h"
#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/PlanDetails.h"
#include "engine/Render/PlanViewHooks.h"
#include "engine/Render/RenderHooks.h"

#include <chrono>
#include <mutex>

namespace zorva::EngineStartup {

namespace {

// Suggestions for mistyped words, user aliases and macro tokens.
void connectCommandLineSupport() {
    auto& services = editorServices();
    services.suggest = [](const std::string& name, const CommandRegistry& registry, std::size_t limit) {
        std::vector<CommandNames> names;
        names.reserve(registry.commands().size());
        for (const auto& [key, def] : registry.commands()) names.push_back({def.name, def.aliases});
        return CommandSuggestions::suggest(name, names, limit);
    };
    services.aliasExpansion = [](const std::string& name, const ZorvaDocument& doc) {
        UserAliases::loadDefaultIfNeeded();
        return UserAliases::expansion(name, doc);
    };
    services.macroTokens = [](const std::string& macro) { return UserAliases::macroTokens(macro); };
}

}  // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Named calls, not static registration objects: a static library
        // drops object files nothing refers to, and with them their hooks.
        InputParser::installEditorServices();
        SysVarCatalog::installEditorServices();
        Picking::installEditorServices();
        PointModifiers::installEditorServices();
        RenderServices::connectGeometryHooks();
        MeshServices::connectGeometryHooks();
        ElementShapes::install();  // shaped walls, plies, skeletons, roof and slab details
        PlanDetails::install();    // shaft crosses
        FamilyInstances::install();  // document families in the model, family profiles in sweeps
        RenderServices::hooks().familyPlanLines = [](const BIMElement& e, const ZorvaDocument& doc) {
            std::optional<std::vector<FamilyPlanLine>> out;
            if (auto lines = FamilyInstances::planLines(e, doc)) {
                out.emplace();
                for (auto& line : *lines) out->push_back({std::move(line.points), line.closed, line.dashed});
            }
            return out;
        };
        MeshTools::installHooks();  // the solid kernel's weld, feature edges and decimation
        DXFWriter::contourHook() = [](const SolidGeom& solid, double interval, double minZ) {
            DXFWriter::ContourLines out;
            for (auto& level : Terrain::contours(solid.meshVertices, solid.meshTriangles, interval, minZ))
                out.emplace_back(level.z, std::move(level.lines));
            return out;
        };
        PlanViewHooks::install();  // view range, plan regions, overrides
        MeshServices::hooks().footprint = [](const BIMElement& e, const ZorvaDocument& doc) { return CommandHelpers::footprint(e, doc); };
        DraftRendering::install();  // the drafting renderer, screen background and styled text boxes
        DraftRendering::installDimensionItems();  // dimensions drawn with their style extras
        Annotations::installTags();               // element tags in the draw list
        Annotations::installSectionMarks();       // section marks and terrain contours in the draw list
        connectCommandLineSupport();
        WallCommands::install();  // the wall command bodies of the architecture table
        DXFReader::registerImport();  // the "dxf" row of the import dispatch
        DXFWriter::registerExport();  // the "dxf" row of the document writer
        MeshFormats::install();       // obj, stl, glb/gltf and 3mf rows of the file tables
        IFCExporter::install();       // the "ifc" row of the document writer
        IFCImporter::install();       // the "ifc" row of the import dispatch
        PDFWriter::registerExport();  // the "pdf" row of the document writer
        PDFImport::registerImport();  // the "pdf" row of the import dispatch
        PlanImageExport::registerExport();  // the "png" row of the document writer
        ImagePlacement::registerImport();   // the "image" row of the import dispatch
        SVGImporter::registerImport();      // the "svg" row of the import dispatch
        DWFxImporter::registerImport();     // the "dwfx" and "dwf" rows of the import dispatch
        LaserExporter::registerExport();    // the "laser", "lasersvg" and "cnc" rows of the export dispatch
        DGN::registerFormats();             // the "dgn" rows of the import and export dispatch
        ZorvaPackage::registerFormat();  // the "zorvaz" rows of the document reader and writer
        PointCloudStream::registerImport();  // the "las" row of the import dispatch
        DWGConverter::install();             // the "dwg" rows of the import and export dispatch
        PointCloudFormats::install();        // ply, off, amf, e57, laz and text point rows of the file tables
        GISFormats::install();               // the "shp", "osm" and "asc" rows of the import dispatch
        CollabCommands::setPointCloudCommands(PointCloudCommands::all);  // POINTCLOUDVIEW, PCPLANE, SCANTOBIM
        GeometryServices::hooks().constructionBasePoint = [](const Entity& e) -> std::optional<Vec2> { if (auto line = ConstructionLines::info(e)) return line->base; return std::nullopt; };
        GeometryServices::hooks().dimensionPrimitives = [](const DimensionGeom& d, const DimStyle& s) { return DimensionRenderer::primitives(d, s); };
        DocumentUpdaters::table().assocArray = [](ZorvaDocument& doc) { return AssocArray::updateAll(doc); };
        editorServices().runUpdaters = [](ZorvaDocument& doc) { return DocumentUpdaters::run(doc); };
        editorServices().touchEditTime = [](ZorvaDocument& doc) {
            EditTime::touch(doc, std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        };
        AnnotationUpdaters::install();  // fields, table formulas and marks in the updater pipeline
        // The associative building model in the updater pipeline, and the
        // levels a plan shows tall elements on.
        DocumentUpdaters::table().hasBuildingModel = [](const ZorvaDocument& doc) { return BIMUpdaters::hasAssociative(doc); };
        DocumentUpdaters::table().buildingModel = [](ZorvaDocument& doc) { return BIMUpdaters::run(doc); };
        RenderServices::hooks().shownOnLevel = [](const BIMElement& e, std::int64_t level, const ZorvaDocument& doc, const BIMContext& ctx) {
            return BIMConstraints::shown(e, level, doc, [&ctx](std::int64_t id) { return ctx.element(id); });
        };
        editorServices().sysVarChanges = [](const ZorvaDocument& before, const ZorvaDocument& after) { return SysVarMonitor::changes(before, after); };
        editorServices().layerNotice = [](const ZorvaDocument& before, const ZorvaDocument& after) { return LayerNotify::message(before, after); };
        editorServices().recordLine = [](ScriptRecorder& recorder, const std::string& line) { recorder.lines.push_back(line); };
        editorServices().recordAnswer = [](ScriptRecorder& recorder, const CommandInput& answer, bool world) { recorder.record(answer, world); };
    });
}

}  // namespace zorva::EngineStartup
