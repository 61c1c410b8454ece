#include "engine/IO/DocumentIO.h"

#include "engine/Math/AtomicWrite.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/GitFormat.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/SvgExport.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <map>
#include <mutex>
#include <system_error>

namespace zorva::DocumentIO {

namespace fs = std::filesystem;

namespace {

using FileImport::FormatUnavailable;

// ---- the native forms, written here ------------------------------------------

// The native file, keeping the previous one as "<name>.bak" unless ISAVEBAK
// is "0".
void writeNative(const ZorvaDocument& doc, const fs::path& file, const std::string&, std::optional<std::int64_t>) {
    ZorvaFile::save(doc, file, doc.variable("ISAVEBAK") != std::optional<std::string>("0"));
}

void writeJson(const ZorvaDocument& doc, const fs::path& file, const std::string&, std::optional<std::int64_t>) {
    AtomicWrite::writeFile(file, ZorvaFile::encode(doc));
}

void writeText(const ZorvaDocument& doc, const fs::path& file, const std::string&, std::optional<std::int64_t>) {
    AtomicWrite::writeFile(file, ZorvaText::encode(doc));
}

// The level's plan with one group per drawing layer, 1 pixel per unit.
void writePlan(const ZorvaDocument& doc, const fs::path& file, const std::string&, std::optional<std::int64_t> level) {
    SVGExporter::PlanOptions options;
    options.level = level.value_or(doc.currentLevel);
    AtomicWrite::writeFile(file, SVGExporter::plan(doc, options));
}

// ---- the table ---------------------------------------------------------------

struct WriterRow {
    std::string name;
    Writer writer;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, WriterRow, std::less<>> writers;  // exact words, and the prefixes "csv:", "xlsx:"
    std::map<std::string, Reader, std::less<>> readers;     // "zorvaz"

    Registry() {
        writers = {
            {"zorva", {"Zorva drawing", writeNative}},
            {"json", {"Zorva drawing", writeJson}},
            {"zorvaz", {"Drawing package", nullptr}},
            {"zorvat", {"Zorva text", writeText}},
            {"dxf", {"DXF", nullptr}},
            {"svg", {"SVG", writePlan}},
            {"ifc", {"IFC", nullptr}},
            {"obj", {"OBJ", nullptr}},
            {"stl", {"STL", nullptr}},
            {"glb", {"glTF", nullptr}},
            {"gltf", {"glTF", nullptr}},
            {"csv", {"Schedule CSV", nullptr}},
            {"png", {"PNG plan image", nullptr}},
            {"csv:", {"Schedule CSV", nullptr}},
            {"xlsx:", {"Schedule workbook", nullptr}},
            {"takeoff", {"Quantity take-off", nullptr}},
            {"pdf", {"PDF", nullptr}},
        };
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The row of a word: exact first, so "csv" alone never reaches the prefix row.
std::optional<WriterRow> writerRow(const std::string& word) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.writers.find(word); it != r.writers.end()) return it->second;
    for (std::string_view prefix : {"csv:", "xlsx:"})
        if (startsWith(word, prefix)) return r.writers.find(prefix)->second;
    return std::nullopt;
}

}  // namespace

void registerWriter(const std::string& word, Writer writer) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    WriterRow& row = r.writers[TextCase::lower(word)];
    if (row.name.empty()) row.name = TextCase::upper(word);
    row.writer = std::move(writer);
}

void registerReader(const std::string& word, Reader reader) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.readers[TextCase::lower(word)] = std::move(reader);
}

bool canWrite(std::string_view format) {
    const std::string word = TextCase::lower(format);
    if (auto row = writerRow(word)) return row->writer != nullptr;
    return FileImport::hasExporter(word == "usd" ? "usda" : word);
}

std::string outputExtension(std::string_view format) {
    static const std::map<std::string, std::string, std::less<>> kVariantExtensions = {
        {"dxf12", "dxf"},   {"r12", "dxf"},     {"dxf2004", "dxf"},   {"dxf2007", "dxf"},
        {"dxf2010", "dxf"}, {"dxf2013", "dxf"}, {"dxf2018", "dxf"},   {"usd", "usda"},
        {"hpgl", "plt"},    {"viewer", "html"}, {"svglayers", "svg"}, {"laser", "svg"},
        {"lasersvg", "svg"}, {"cnc", "svg"},    {"rhino", "3dm"},     {"opensees", "tcl"},
    };
    std::string word = TextCase::lower(format);
    if (std::size_t colon = word.find(':'); colon != std::string::npos) word.erase(colon);
    if (auto it = kVariantExtensions.find(word); it != kVariantExtensions.end()) return it->second;
    return word;
}

// ---- reading -----------------------------------------------------------------

ZorvaDocument read(const fs::path& file) {
    const std::string word = FileImport::lowerExtension(file);
    // Any ".json" is a native drawing here, whatever it holds: opening is
    // for drawings, importing (FileImport::load) for geographic data.
    if (word == "zorva" || word == "json") return ZorvaFile::decode(FileImport::readBytes(file));
    if (word == "zorvat") return ZorvaText::decode(FileImport::readText(file));
    if (word == "zorvaz") {
        Reader reader;
        {
            auto& r = registry();
            std::lock_guard lock(r.mutex);
            if (auto it = r.readers.find(word); it != r.readers.end()) reader = it->second;
        }
        if (!reader) throw FormatUnavailable(FormatUnavailable::Direction::importing, word, "Drawing package");
        return reader(file);
    }
    // DXF and everything else: the import dispatch with a new drawing as the
    // reference; its DXF row reads the text exactly as opening needs it.
    return FileImport::load(file, std::nullopt, ZorvaDocument()).document;
}

// ---- writing -----------------------------------------------------------------

void write(const ZorvaDocument& doc, const fs::path& file, const std::optional<std::string>& format,
           std::optional<std::int64_t> level) {
    const std::string word = TextCase::lower(format ? *format : FileImport::pathExtension(file));
    if (const fs::path folder = file.parent_path(); !folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) throw std::system_error(ec, "Cannot create the folder " + folder.string());
    }
    if (auto row = writerRow(word)) {
        if (!row->writer) throw FormatUnavailable(FormatUnavailable::Direction::exporting, word, row->name);
        row->writer(doc, file, word, level);
        return;
    }
    // "usd" is the text form of USD.
    if (!FileImport::exportDocument(doc, file, word == "usd" ? "usda" : word))
        throw IOError("unsupported output format '" + word + "'");
}

}  // namespace zorva::DocumentIO
