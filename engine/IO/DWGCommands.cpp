#include "engine/IO/DWGCommands.h"

#include "engine/Commands/PromptHelpers.h"
#include "engine/Commands/SessionTrust.h"
#include "engine/IO/ConverterRun.h"
#include "engine/IO/DWGConverter.h"
#include "engine/IO/IOCommands.h"
#include "engine/Math/PathSupport.h"
#include "engine/Model/Document.h"

namespace zorva::ExchangeCommands {

namespace fs = std::filesystem;

namespace {

// The converter the drawing would use now. A stored path counts only when
// the user chose it in this session (DWGConverter::storedOverride).
std::optional<DWGConverter::Tool> dwgFoundTool(const Editor& ed) {
    return DWGConverter::find(DWGConverter::storedOverride(ed.doc()), ConverterRun::processEnvironment());
}

Task<void> dwgInBody(Editor& ed) {
    Task<fs::path> pathAsk = IOCommands::path(ed, "Enter DWG file name");
    const fs::path file = co_await std::move(pathAsk);
    if (!dwgFoundTool(ed)) throw CommandError::invalid(DWGConverter::guidance);
    IOCommands::runImport(ed, file, std::string("dwg"));
}

Task<void> dwgOutBody(Editor& ed) {
    Task<fs::path> pathAsk = IOCommands::path(ed, "Enter DWG file name");
    fs::path target = co_await std::move(pathAsk);
    if (!target.has_extension()) target += ".dwg";
    const std::optional<DWGConverter::Tool> found = dwgFoundTool(ed);
    if (!found) throw CommandError::invalid(DWGConverter::guidance);
    std::string version = "2018";
    if (found->kind == DWGConverter::Kind::oda) {
        Task<std::optional<std::string>> versionAsk = ed.getKeyword(
            "DWG version [2018/2013/2010/2007/2004/2000]", {"2018", "2013", "2010", "2007", "2004", "2000"}, "2018");
        version = (co_await std::move(versionAsk)).value_or("2018");
    }
    const ZorvaDocument doc = ed.doc();
    IOCommands::write(ed, target, "DWG", [&] {
        DWGConverter::write(doc, target, version, DWGConverter::storedOverride(doc));
    });
}

Task<void> dwgConverterBody(Editor& ed) {
    if (const auto tool = dwgFoundTool(ed))
        ed.print("DWG converter: " + tool->path + " (" + DWGConverter::displayName(tool->kind) + ").");
    else
        ed.print(std::string("No DWG converter found. ") + DWGConverter::guidance);
    Task<std::optional<std::string>> pathAsk = PromptHelpers::getWord(ed, "Enter converter path <keep>", std::nullopt, {});
    const std::optional<std::string> answer = co_await std::move(pathAsk);
    if (!answer || answer->empty()) co_return;
    const std::string expanded = PathSupport::expandHome(*answer);
    const std::optional<DWGConverter::Tool> tool = DWGConverter::tool(expanded);
    if (!tool) throw CommandError::invalid(expanded + " is not an executable file.");
    // Typed here, so the user's own choice: it may run from now on.
    SessionTrust::choose("DWGCONVERTER", expanded);
    ed.editDoc([&](ZorvaDocument& doc) { doc.setVariable("DWGCONVERTER", expanded); });
    ed.print("DWG converter set to " + tool->path + ".");
}

}  // namespace

CommandDef dwgIn() {
    return CommandDef("DWGIN", {"DWGIMPORT", "IMPORTDWG"}, "File",
                      "Imports a DWG drawing through an installed converter (ODA File Converter or LibreDWG); explains "
                      "how to get one if none is installed.",
                      true, dwgInBody);
}

CommandDef dwgOut() {
    return CommandDef("DWGOUT", {"DWGEXPORT", "SAVEASDWG"}, "File",
                      "Writes a DWG file (DXF converted by the installed ODA File Converter or LibreDWG).", false,
                      dwgOutBody);
}

CommandDef dwgConverter() {
    return CommandDef("DWGCONVERTER", {"DWGSETUP", "ODACONVERTER"}, "File",
                      "Shows or sets the DWG converter used by DWGIN/DWGOUT (path to ODAFileConverter or dwg2dxf; "
                      "stored in the drawing).",
                      true, dwgConverterBody);
}

}  // namespace zorva::ExchangeCommands
