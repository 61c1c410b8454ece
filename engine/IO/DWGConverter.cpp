#include "engine/IO/DWGConverter.h"

#include "engine/Commands/SessionTrust.h"
#include "engine/IO/DxfReader.h"
#include "engine/IO/DxfWriter.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/PathSupport.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <cctype>

namespace zorva::DWGConverter {

namespace fs = std::filesystem;

namespace {

bool dwgLibreName(const std::string& fileName) {
    const std::string name = TextCase::lower(fileName);
    return name.starts_with("dwg2dxf") || name.starts_with("dxf2dwg") || name.starts_with("dwgread");
}

// The system's own text of a start failure, in the form of a reason.
std::string dwgStartReason(const ChildProcessError& error) {
    std::string text = error.what();
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

DWGError::DWGError(const std::string& description, bool noConverter)
    : std::runtime_error(description), noConverter_(noConverter) {}

DWGError DWGError::failed(const std::string& reason) { return DWGError("DWG conversion failed: " + reason, false); }

DWGError DWGError::noConverter() { return DWGError(guidance, true); }

const char* const guidance =
    "DWG files need a converter. Either install the free ODA File Converter ("
    "https://www.opendesign.com/guestfiles/oda_file_converter"
    ") into /Applications, or LibreDWG (brew install libredwg); or set the DWGCONVERTER variable to the converter's "
    "path. Alternatively save the drawing as DXF in the original CAD program (SAVEAS \u2192 AutoCAD DXF) and open the "
    "DXF.";

const std::vector<std::string>& odaCandidates() {
    static const std::vector<std::string> places = {
        "/Applications/ODAFileConverter.app/Contents/MacOS/ODAFileConverter",
        "/Applications/ODA/ODAFileConverter.app/Contents/MacOS/ODAFileConverter",
        "~/Applications/ODAFileConverter.app/Contents/MacOS/ODAFileConverter",
        "/usr/bin/ODAFileConverter",
        "/usr/local/bin/ODAFileConverter",
    };
    return places;
}

const std::vector<std::string>& libreCandidates() {
    static const std::vector<std::string> places = {"/opt/homebrew/bin/dwg2dxf", "/usr/local/bin/dwg2dxf",
                                                    "/usr/bin/dwg2dxf"};
    return places;
}

std::string kindName(Kind kind) { return kind == Kind::libredwg ? "libredwg" : "oda"; }

std::string displayName(Kind kind) { return kind == Kind::libredwg ? "LibreDWG" : "ODA File Converter"; }

std::optional<Tool> tool(const std::string& path) {
    const std::string expanded = PathSupport::expandHome(path);
    if (!ConverterRun::isExecutable(expanded)) return std::nullopt;
    const fs::path file(expanded);
    if (dwgLibreName(file.filename().string())) return Tool{Kind::libredwg, (file.parent_path() / "dwg2dxf").string()};
    return Tool{Kind::oda, expanded};
}

std::optional<Tool> find(const std::optional<std::string>& override,
                         const std::map<std::string, std::string>& environment) {
    std::vector<std::string> candidates;
    if (override && !override->empty()) candidates.push_back(*override);
    if (auto it = environment.find("ZORVA_DWG_CONVERTER"); it != environment.end() && !it->second.empty())
        candidates.push_back(it->second);
    for (const auto* places : {&odaCandidates(), &libreCandidates()})
        candidates.insert(candidates.end(), places->begin(), places->end());
    for (const std::string& candidate : candidates)
        if (auto found = tool(candidate)) return found;
    return std::nullopt;
}

std::optional<std::string> storedOverride(const ZorvaDocument& doc) {
    std::optional<std::string> value = doc.variable("DWGCONVERTER");
    if (value && !SessionTrust::chosen("DWGCONVERTER", *value)) value.reset();
    return value;
}

std::string odaVersion(std::string_view word) {
    std::string key;
    for (char c : TextCase::upper(word))
        if (c != ' ' && c != '\t') key += c;
    static const std::pair<const char*, const char*> table[] = {
        {"R12", "ACAD12"},        {"AC1009", "ACAD12"},     {"ACAD12", "ACAD12"},     {"R14", "ACAD14"},
        {"ACAD14", "ACAD14"},     {"2000", "ACAD2000"},     {"R2000", "ACAD2000"},    {"ACAD2000", "ACAD2000"},
        {"2004", "ACAD2004"},     {"ACAD2004", "ACAD2004"}, {"2007", "ACAD2007"},     {"ACAD2007", "ACAD2007"},
        {"2010", "ACAD2010"},     {"ACAD2010", "ACAD2010"}, {"2013", "ACAD2013"},     {"ACAD2013", "ACAD2013"},
    };
    for (const auto& [typed, oda] : table)
        if (key == typed) return oda;
    return "ACAD2018";
}

CommandLine arguments(const Tool& tool, const fs::path& input, const fs::path& outputDir, bool toDWG,
                      std::string_view version) {
    CommandLine line;
    line.output = outputDir / (input.stem().string() + (toDWG ? ".dwg" : ".dxf"));
    if (tool.kind == Kind::libredwg) {
        line.executable = (fs::path(tool.path).parent_path() / (toDWG ? "dxf2dwg" : "dwg2dxf")).string();
        line.arguments = {"-y", "-o", line.output.string(), input.string()};
    } else {
        line.executable = tool.path;
        line.arguments = {input.parent_path().string(), outputDir.string(), odaVersion(version), toDWG ? "DWG" : "DXF",
                          "0", "1", input.filename().string()};
    }
    return line;
}

Conversion convert(const fs::path& input, bool toDWG, const Tool& tool, std::string_view version, double timeout) {
    Conversion conversion;
    conversion.folder = std::make_unique<ConverterRun::TemporaryFolder>("zorva-dwg-");
    const fs::path in = conversion.folder->path() / "in";
    const fs::path out = conversion.folder->path() / "out";
    fs::create_directory(in);
    fs::create_directory(out);
    const fs::path copy = in / input.filename();
    fs::copy_file(input, copy);

    const CommandLine line = arguments(tool, copy, out, toDWG, version);
    ChildProcess::Result result;
    try {
        result = ConverterRun::run(line.executable, line.arguments, timeout);
    } catch (const ChildProcessError& e) {
        throw DWGError::failed(dwgStartReason(e));
    }
    if (result.timedOut)
        throw DWGError::failed("the converter did not finish within " + ConverterRun::wholeSeconds(timeout) + " s");

    // A converter that ends with an error status but leaves its file has
    // done its work: only the file counts.
    std::error_code ec;
    if (fs::is_regular_file(line.output, ec)) {
        conversion.file = line.output;
        return conversion;
    }
    const std::string wanted = toDWG ? "dwg" : "dxf";
    for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && FileImport::lowerExtension(it->path()) == wanted) {
            conversion.file = it->path();
            return conversion;
        }
    const std::string log = ConverterRun::logExcerpt(result);
    if (!log.empty()) throw DWGError::failed(log);
    throw DWGError::failed("no output (exit code " + std::to_string(result.exitStatus) + ")");
}

ZorvaDocument read(const fs::path& file, const std::optional<std::string>& converter) {
    const std::optional<Tool> found = find(converter, ConverterRun::processEnvironment());
    if (!found) throw DWGError::noConverter();
    const Conversion conversion = convert(file, false, *found, "2018", timeoutSeconds);
    return DXFReader::read(FileImport::readText(conversion.file));
}

void write(const ZorvaDocument& doc, const fs::path& target, std::string_view version,
           const std::optional<std::string>& converter) {
    const std::optional<Tool> found = find(converter, ConverterRun::processEnvironment());
    if (!found) throw DWGError::noConverter();
    const ConverterRun::TemporaryFolder staging("zorva-dwgout-");
    fs::path dxf = staging.path() / target.filename();
    dxf.replace_extension(".dxf");
    AtomicWrite::writeFile(dxf, DXFWriter::write(doc, DXFWriter::LevelFilter::current()));
    const Conversion conversion = convert(dxf, true, *found, version, timeoutSeconds);
    // Written beside the target and renamed over it: the old file stays
    // whole until the new one is complete.
    AtomicWrite::writeFile(target, FileImport::readBytes(conversion.file));
}

void install() {
    FileImport::registerReader("dwg", [](const FileImport::ImportRequest& request) {
        FileImport::ImportResult result{read(request.file, storedOverride(request.reference)), {}};
        result.summary = std::to_string(result.document.entities.size()) + " entities, " +
                         std::to_string(result.document.blocks->size()) + " blocks (converted from DWG)";
        return result;
    });
    FileImport::registerExporter("dwg", [](const ZorvaDocument& doc, const fs::path& target, const std::string&) {
        write(doc, target, "2018", storedOverride(doc));
    });
}

}  // namespace zorva::DWGConverter
