// IFCOPTIONS and IFCMAP: the IFC export settings and the class map kept in
// the drawing's variables, so every later export of the drawing uses them.

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/IO/CollabCommands.h"
#include "engine/IO/IFCClassMap.h"
#include "engine/IO/IFCExporter.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"

#include <algorithm>

namespace zorva::CollabCommands {

namespace {

std::string ifcSchemaKeyword(IFCExportOptions::Schema schema) {
    switch (schema) {
        case IFCExportOptions::Schema::ifc2x3: return "IFC2X3";
        case IFCExportOptions::Schema::ifc4: return "IFC4";
        case IFCExportOptions::Schema::ifc4x3: return "IFC4X3";
    }
    return "IFC4";
}

void ifcStore(Editor& ed, const std::string& name, const std::string& value) {
    ed.editDoc([&](ZorvaDocument& doc) { doc.setVariable(name, value); });
}

Task<void> ifcOptionsCommand(Editor& ed) {
    const IFCExportOptions current = IFCExportOptions::from(ed.doc());
    const std::string currentSchema = ifcSchemaKeyword(current.schema);
    Task<std::optional<std::string>> schemaAsk =
        ed.getKeyword("Schema", {"IFC2X3", "IFC4", "IFC4X3"}, currentSchema);
    const std::optional<std::string> schemaAnswer = co_await std::move(schemaAsk);
    const std::string schema = schemaAnswer.value_or("IFC4");
    const bool ifc2x3 = schema == "IFC2X3";
    if (!ifc2x3) {
        const std::string viewDefault = current.effectiveView() == IFCExportOptions::ModelView::designTransferView
                                            ? "DesignTransferView"
                                            : "ReferenceView";
        Task<std::optional<std::string>> viewAsk =
            ed.getKeyword("Model view", {"ReferenceView", "DesignTransferView"}, viewDefault);
        const std::optional<std::string> viewAnswer = co_await std::move(viewAsk);
        const std::string view = viewAnswer.value_or("ReferenceView");
        ifcStore(ed, "IFCMVD", view);
    }
    Task<bool> quantitiesAsk = PromptHelpers::getYesNo(ed, "Export base quantities (Qto_*)?", current.quantities);
    const bool quantities = co_await std::move(quantitiesAsk);
    ifcStore(ed, "IFCSCHEMA", schema);
    ifcStore(ed, "IFCQUANTITIES", quantities ? "1" : "0");
    if (!ifc2x3) {
        Task<bool> georefAsk = PromptHelpers::getYesNo(
            ed, "Georeference with IfcMapConversion (project latitude/longitude, GEOCRS)?", current.georeference);
        const bool georeference = co_await std::move(georefAsk);
        ifcStore(ed, "IFCGEOREF", georeference ? "1" : "0");
    }
    const IFCExportOptions now = IFCExportOptions::from(ed.doc());
    std::string summary = "IFC export: " + std::string(IFCExportOptions::rawValue(now.schema)) + ", " +
                          std::string(IFCExportOptions::rawValue(now.effectiveView())) + ", quantities " +
                          (now.quantities ? "on" : "off");
    if (now.schema != IFCExportOptions::Schema::ifc2x3)
        summary += std::string(", georeference ") + (now.georeference ? "on" : "off");
    ed.print(summary + ".");
}

Task<void> ifcMapCommand(Editor& ed) {
    Task<std::optional<std::string>> optionAsk =
        ed.getKeyword("Enter an option", {"Set", "List", "Remove", "Clear"}, "List");
    const std::optional<std::string> optionAnswer = co_await std::move(optionAsk);
    const std::string option = optionAnswer.value_or("List");
    const std::string prefix(IFCClassMap::variablePrefix);
    if (option == "List") {
        const auto table = IFCClassMap::table(ed.doc());
        if (table.empty()) {
            std::vector<std::string> entries;
            for (const auto& [category, cls] : IFCClassMap::defaults()) entries.push_back(category + " \u2192 " + cls);
            std::sort(entries.begin(), entries.end());
            ed.print("No IFC class mapping (defaults: " + joinTexts(entries, ", ") + ").");
        } else {
            for (const auto& [category, mapping] : table) ed.print(category + " \u2192 " + mapping.description());
        }
    } else if (option == "Set") {
        Task<std::optional<std::string>> categoryAsk = PromptHelpers::getWord(
            ed,
            "Category or element type (component category, wall, slab, column, beam, roof, stair, railing, "
            "curtainWall)",
            std::nullopt, {});
        const std::optional<std::string> category = co_await std::move(categoryAsk);
        if (!category || category->empty()) co_return;
        Task<std::optional<std::string>> classAsk =
            PromptHelpers::getWord(ed, "IFC class[.PREDEFINEDTYPE]", std::nullopt, {});
        const std::optional<std::string> cls = co_await std::move(classAsk);
        if (!cls || cls->empty()) co_return;
        const auto mapping = IFCClassMap::parse(*cls);
        if (!mapping) {
            std::vector<std::string> keys;
            for (const auto& [key, row] : IFCClassMap::supported())
                if (keys.size() < 12) keys.push_back(key);
            throw CommandError::invalid(*cls + " is not a supported IFC element class (" + joinTexts(keys, ", ") +
                                        "\u2026).");
        }
        ifcStore(ed, prefix + TextCase::upper(*category), mapping->description());
        ed.print(*category + " \u2192 " + mapping->description());
    } else if (option == "Remove") {
        Task<std::optional<std::string>> categoryAsk =
            PromptHelpers::getWord(ed, "Category to remove", std::nullopt, {});
        const std::optional<std::string> category = co_await std::move(categoryAsk);
        if (!category || category->empty()) co_return;
        const std::string name = TextCase::upper(prefix + *category);
        ed.editDoc([&](ZorvaDocument& doc) {
            auto& vars = doc.variables.mut();
            for (auto it = vars.begin(); it != vars.end();)
                it = TextCase::upper(it->first) == name ? vars.erase(it) : std::next(it);
        });
    } else {
        ed.editDoc([&](ZorvaDocument& doc) {
            auto& vars = doc.variables.mut();
            for (auto it = vars.begin(); it != vars.end();)
                it = TextCase::upper(it->first).starts_with(prefix) ? vars.erase(it) : std::next(it);
        });
        ed.print("IFC class mapping cleared.");
    }
}

}  // namespace

CommandDef ifcOptions() {
    return CommandDef("IFCOPTIONS", {"IFCEXPORTOPTIONS", "IFCSETTINGS"}, "File",
                      "IFC export settings saved in the drawing: schema (IFC2X3 Coordination View 2.0, IFC4 or "
                      "IFC4X3), model view definition (ReferenceView = tessellated or DesignTransferView), base "
                      "quantities (Qto_*) and georeferencing (IfcMapConversion).",
                      true, ifcOptionsCommand);
}

CommandDef ifcMap() {
    return CommandDef("IFCMAP", {"IFCMAPPING", "IFCCLASSMAP"}, "File",
                      "IFC class mapping for export: Set a component category or element type to an IFC class and "
                      "predefined type (e.g. Plumbing \u2192 IfcSanitaryTerminal.WASHHANDBASIN), List, Remove, Clear. "
                      "Element props IfcExportAs override the table.",
                      true, ifcMapCommand);
}

}  // namespace zorva::CollabCommands
