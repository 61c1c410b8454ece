// The DXF reading entry and its section loop:
//
//   read(text)
//     tokenize                        one pass, views into the text
//     recognise                       a SECTION, or a bare LINE/EOF list
//     run
//       prescan                       OBJECTS first: layouts, papers, images
//       HEADER, TABLES, BLOCKS, ENTITIES in file order
//       finish                        layer "0", hatch patterns, layouts
//     absorb wipeouts into text masks
//
// Also here: the layer lookup the entity steps share, the object budget and
// the "dxf" row of the import dispatch.

#include "engine/IO/DxfReader.h"

#include "engine/IO/DxfReaderState.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Layers.h"
#include "engine/Render/TextMaskExchange.h"

#include <cmath>
#include <numbers>

namespace zorva {

namespace {

std::string dxfErrorMessage(DXFError::Kind kind, std::size_t limit) {
    switch (kind) {
    case DXFError::Kind::notDXF: return "The file is not an ASCII DXF drawing.";
    case DXFError::Kind::binaryUnsupported:
        return "Binary DXF files are not supported; save the drawing as ASCII DXF.";
    case DXFError::Kind::tooLarge:
        return "The DXF file would make more than " + std::to_string(limit) + " objects; it is too large to open.";
    }
    return {};
}

Layer dxfDefaultLayer(std::string name) {
    Layer l;
    l.name = std::move(name);
    l.color = RGBA(1, 1, 1, 1);
    l.linetype = "Continuous";
    l.lineweight = 0.25;
    l.visible = true;
    l.frozen = false;
    l.locked = false;
    l.plot = true;
    l.transparency = 0;
    return l;
}

bool dxfIsValue(const DXFPair& p, std::string_view value) { return p.code == 0 && dxfTrim(p.value()) == value; }

}  // namespace

DXFError::DXFError(Kind kind, std::size_t limit) : std::runtime_error(dxfErrorMessage(kind, limit)), kind_(kind) {}

namespace DXFReader {

bool dxfMirrored(const DXFRecord& record) {
    const auto z = record.d(230);
    return z && *z < -1e-9;
}

double dxfNormalized(double angle) {
    double r = std::fmod(angle, 2 * std::numbers::pi);
    if (r < 0) r += 2 * std::numbers::pi;
    return r;
}

Reader::Reader(std::size_t objectBudget) : budget_(objectBudget) {
    doc.layers.mut() = {dxfDefaultLayer("0")};
    doc.entities.clear();
    doc.blocks.mut().clear();
    noteLayerRow(0);
}

void Reader::spend(std::size_t objects) {
    if (objects > budget_ - spent_) throw DXFError(DXFError::Kind::tooLarge, budget_);
    spent_ += objects;
}

void Reader::noteLayerRow(std::size_t index) {
    const std::string& name = (*doc.layers)[index].name;
    layerByExactName_[name] = index;
    layerByFoldedName_.emplace(TextCase::folded(name), index);
}

std::optional<std::size_t> Reader::layerIndex(std::string_view name) {
    const std::string key(name);
    if (auto it = layerByExactName_.find(key); it != layerByExactName_.end()) return it->second;
    const auto folded = layerByFoldedName_.find(TextCase::folded(name));
    if (folded == layerByFoldedName_.end()) return std::nullopt;
    layerByExactName_[key] = folded->second;  // this spelling finds the row at once next time
    return folded->second;
}

void Reader::ensureLayer(const std::string& name) {
    if (layerIndex(name)) return;
    doc.layers.mut().push_back(dxfDefaultLayer(name));
    noteLayerRow(doc.layers.size() - 1);
}

void Reader::run(std::span<const DXFPair> pairs) {
    prescan(pairs);
    bool anySection = false;
    std::size_t i = 0;
    while (i < pairs.size()) {
        if (dxfIsValue(pairs[i], "EOF")) break;
        if (!dxfIsValue(pairs[i], "SECTION")) {
            ++i;  // pairs between sections, whatever they are
            continue;
        }
        anySection = true;
        std::string_view name;
        std::size_t body = i + 1;
        if (body < pairs.size() && pairs[body].code == 2) {
            name = dxfTrim(pairs[body].value());
            ++body;
        }
        std::size_t end = body;
        while (end < pairs.size() && !dxfIsValue(pairs[end], "ENDSEC")) ++end;
        const auto bodyPairs = pairs.subspan(body, end - body);
        if (name == "HEADER")
            header(bodyPairs);
        else if (name == "TABLES")
            tables(dxfRecords(bodyPairs));
        else if (name == "BLOCKS")
            blocks(dxfRecords(bodyPairs));
        else if (name == "ENTITIES")
            readEntitiesSection(bodyPairs);
        i = end + 1;
    }
    if (!anySection) readBareEntities(pairs);

    doc.currentLayer = "0";
    if (!layerIndex("0")) doc.layers.mut().insert(doc.layers.mut().begin(), dxfDefaultLayer("0"));
    collectHatchDefinitions();
    buildLayouts();
}

// Entities are routed as they are made: the layout that takes paper space
// depends only on the tables and objects already read, and the order of ids
// and of new layers is the order of the records either way.
void Reader::readEntitiesSection(std::span<const DXFPair> body) {
    const std::string layout = activePaperLayout();
    walk(dxfRecords(body), false, [&](Entity&& e) {
        if (e.props.erase("_paper")) return addPaper(std::move(e), layout);
        addModel(std::move(e));
    });
}

void Reader::readBareEntities(std::span<const DXFPair> pairs) {
    walk(dxfRecords(pairs), false, [&](Entity&& e) {
        e.props.erase("_paper");
        if (!e.props.contains("_viewport")) addModel(std::move(e));
    });
}

void Reader::addModel(Entity e) {
    e.id = doc.allocateID();
    ensureLayer(e.layer);
    doc.entities.push_back(std::move(e));
}

ZorvaDocument read(std::string_view text) {
    const DXFText tokens = DXFTokenizer::pairs(text);
    const auto& pairs = tokens.pairs;
    bool section = false, bare = false;
    for (const DXFPair& p : pairs) {
        if (p.code != 0) continue;
        const std::string_view v = dxfTrim(p.value());
        if (v == "SECTION") {
            section = true;
            break;
        }
        if (v == "LINE" || v == "EOF") bare = true;
    }
    if (!section && !bare) throw DXFError(DXFError::Kind::notDXF);
    Reader reader(pairs.size() + kObjectAllowance);
    reader.run(pairs);
    TextMaskExchange::absorbWipeouts(reader.doc, 0.05);
    return std::move(reader.doc);
}

void registerImport() {
    FileImport::registerReader("dxf", [](const FileImport::ImportRequest& request) {
        FileImport::ImportResult result{read(FileImport::readText(request.file)), {}};
        result.summary = std::to_string(result.document.entities.size()) + " entities, " +
                         std::to_string(result.document.blocks->size()) + " blocks";
        return result;
    });
}

}  // namespace DXFReader
}  // namespace zorva
