#include "engine/Commands/BuiltinCommands.h"

#include "engine/Analysis/AnalysisCommands.h"
#include "engine/Commands/AnnotateCommands.h"
#include "engine/Commands/ArchitectureCommands.h"
#include "engine/Commands/DraftFeatureCommands.h"
#include "engine/Commands/DrawCommands.h"
#include "engine/Commands/EditCommands.h"
#include "engine/Commands/ModifyCommands.h"
#include "engine/Commands/SelectionCommands.h"
#include "engine/Commands/GraphicStyleCommands.h"
#include "engine/IO/LayerToolCommands.h"
#include "engine/Commands/SettingsCommands.h"
#include "engine/Commands/SnapToolCommands.h"

#include "engine/IO/IOCommands.h"

#include <utility>

namespace zorva::BuiltinCommands {

namespace {

// A group whose subsystem has not landed yet. Replace the row's `none` with
// the group's own function when it does.
std::vector<CommandDef> none() { return {}; }

struct GroupRow {
    const char* group;  // the group's name, for readers of the table
    std::vector<CommandDef> (*definitions)();
};

// The master command table, in its fixed order. A later row wins over an
// earlier one of the same name.
const GroupRow kTable[] = {
    {"DrawCommands.all", DrawCommands::all},
    {"ModifyCommands.all", ModifyCommands::all},
    {"AnnotateCommands.text", AnnotateCommands::text},
    {"AnnotateCommands.dims", AnnotateCommands::dims},
    {"AnnotateCommands.styles", none},
    {"ArchitectureCommands.all", ArchitectureCommands::all},
    {"InquiryCommands.all", none},
    {"SettingsCommands.layers", SettingsCommands::layers},
    {"SettingsCommands.drafting", SettingsCommands::drafting},
    {"SettingsCommands.housekeeping", SettingsCommands::housekeeping},
    {"SettingsCommands.variableCommands", SettingsCommands::variableCommands},
    {"BlockCommands.all", none},
    {"FileViewCommands.all", none},
    {"BuiltinCommands.edit", edit},
    {"SelectionCommands.all", SelectionCommands::all},
    {"DraftingToolCommands.all", none},
    {"AnnotationToolCommands.all", none},
    {"BlockToolCommands.all", none},
    {"IOCommands.all", IOCommands::all},
    {"AnalysisCommands.all", AnalysisCommands::all},
    {"ConstraintCommands.all", none},
    {"DraftConstructionCommands.all", none},
    {"ModifyToolCommands.all", ModifyToolCommands::all},
    {"WorkflowCommands.all", none},
    {"LayerToolCommands.all", LayerToolCommands::all},
    {"GraphicStyleCommands.lineStyles", GraphicStyleCommands::lineStyles},
    {"GraphicStyleCommands.lwTable", GraphicStyleCommands::lwTable},
    {"GraphicStyleCommands.penSets", GraphicStyleCommands::penSets},
    {"GraphicStyleCommands.graphicFilters", GraphicStyleCommands::graphicFilters},
    {"SectionSheetStyle.command", none},
    {"NamedPageSetups.command", none},
    {"DimensionToolCommands.eqdim", none},
    {"SnapToolCommands.osnap3D", SnapToolCommands::osnap3D},
    {"SnapToolCommands.ducs", SnapToolCommands::ducs},
    {"DraftAnnotationCommands.all", none},
    {"DraftAidCommands.all", none},
    {"DraftDetailCommands.all", none},
    {"DraftFeatureCommands.all", DraftFeatureCommands::all},
    {"WorkplaneCommands.all", none},
    {"BlockEditCommands.all", none},
    {"Round8AnnotationCommands.all", none},
    {"LinkImageCommands.all", none},
};

}  // namespace

std::vector<CommandDef> allDefinitions() {
    std::vector<CommandDef> out;
    for (const auto& row : kTable) {
        auto group = row.definitions();
        for (auto& d : group) out.push_back(std::move(d));
    }
    return out;
}

void registerAll(CommandRegistry& registry) { registry.registerCommands(allDefinitions()); }

}  // namespace zorva::BuiltinCommands
