#include "engine/IO/PDFUnderlay.h"

#include "engine/IO/DocumentIO.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/PDFImport.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <unicode/uchar.h>

#include <cmath>
#include <memory>

namespace zorva::PDFUnderlay {

namespace {

double underlayFade(double fade) { return std::isnan(fade) ? 0 : std::clamp(fade, 0.0, 0.9); }

std::vector<Entity> numberedFrom1(std::vector<Entity> entities) {
    std::int64_t id = 1;
    for (Entity& e : entities) e.id = id++;
    return entities;
}

}  // namespace

std::string blockName(const std::filesystem::path& file, int page) {
    std::string name = "PDF_";
    for (char32_t c : Utf8::codePoints(file.stem().string())) {
        if (u_isUAlphabetic(UChar32(c)) || (U_GET_GC_MASK(UChar32(c)) & U_GC_N_MASK))
            Utf8::append(name, c);
        else
            name += '_';
    }
    return name + "_p" + std::to_string(page);
}

std::vector<Entity> content(const std::filesystem::path& file, int page, double scale, double unitMM) {
    const std::string fileName = file.filename().string();
    std::unique_ptr<PDFFile> pdf;
    try {
        pdf = std::make_unique<PDFFile>(FileImport::readBytes(file));
    } catch (const std::exception& e) {
        throw DocumentIO::IOError("Cannot read " + fileName + ": " + e.what());
    }
    const std::size_t count = pdf->pages().size();
    if (page < 1 || std::size_t(page) > count)
        throw DocumentIO::IOError(fileName + " has " + std::to_string(count) + " page(s)");
    PDFImportOptions options;
    options.unitsPerPoint = scale * 0.35277777777777775 / unitMM;
    auto entities = PDFImport::entities(*pdf, page, options);
    for (Entity& e : entities) {
        e.props["pdfLayer"] = e.layer;
        e.layer = "0";
    }
    return entities;
}

std::int64_t attach(const std::filesystem::path& file, int page, ZorvaDocument& doc, Vec2 at, double scale,
                    double fade) {
    auto entities = content(file, page, scale, mm(doc.units));
    if (entities.empty()) throw DocumentIO::IOError("Page " + std::to_string(page) + " has no vector content");
    std::string name = blockName(file, page);
    if (auto it = doc.blocks->find(name); it != doc.blocks->end() && it->second.description.rfind("PDF underlay", 0) != 0)
        name += "_u";
    doc.blocks.mut()[name] = Block{name, {0, 0}, numberedFrom1(std::move(entities)),
                                   "PDF underlay: " + file.string() + "#" + std::to_string(page)};
    if (!doc.layerIndex(layer)) {
        Layer l;
        l.name = layer;
        l.color = RGBA{0.6, 0.6, 0.6, 1};
        l.linetype = "Continuous";
        l.lineweight = 0.13;
        l.visible = true;
        l.locked = true;
        l.plot = true;
        l.transparency = underlayFade(fade);
        l.description = "PDF underlays";
        doc.layers.mut().push_back(std::move(l));
    }
    Entity insert;
    insert.layer = layer;
    InsertGeom geometry;
    geometry.block = name;
    geometry.position = at;
    insert.geometry = std::move(geometry);
    insert.props = {{"underlay", "pdf"}, {"path", file.string()}, {"page", std::to_string(page)}, {"scale", fmt(scale, 6)}};
    return doc.add(std::move(insert));
}

std::vector<Info> list(const ZorvaDocument& doc) {
    std::vector<Info> out;
    for (const Entity& e : doc.entities) {
        const auto* insert = e.geometry.as<InsertGeom>();
        auto kind = e.props.find("underlay");
        if (!insert || kind == e.props.end() || kind->second != "pdf") continue;
        auto prop = [&](const char* key) {
            auto it = e.props.find(key);
            return it == e.props.end() ? std::string() : it->second;
        };
        Info info;
        info.id = e.id;
        info.path = prop("path");
        const auto page = TextValues::integer(prop("page"));
        info.page = page && *page >= INT32_MIN && *page <= INT32_MAX ? int(*page) : 1;
        info.block = insert->block;
        info.scale = TextValues::number(prop("scale")).value_or(1);
        auto block = doc.blocks->find(insert->block);
        info.objects = block == doc.blocks->end() ? 0 : block->second.entities.size();
        out.push_back(std::move(info));
    }
    return out;
}

void setFade(double fade, ZorvaDocument& doc) {
    if (auto i = doc.layerIndex(layer)) doc.layers.mut()[*i].transparency = underlayFade(fade);
}

std::size_t reload(std::int64_t id, ZorvaDocument& doc) {
    const auto all = list(doc);
    auto it = std::find_if(all.begin(), all.end(), [&](const Info& i) { return i.id == id; });
    if (it == all.end()) throw DocumentIO::IOError("#" + std::to_string(id) + " is not a PDF underlay");
    auto entities = content(it->path, it->page, it->scale, mm(doc.units));
    const std::size_t count = entities.size();
    if (auto block = doc.blocks->find(it->block); block != doc.blocks->end())
        doc.blocks.mut()[it->block].entities = numberedFrom1(std::move(entities));
    return count;
}

void detach(std::int64_t id, ZorvaDocument& doc) {
    const auto all = list(doc);
    auto it = std::find_if(all.begin(), all.end(), [&](const Info& i) { return i.id == id; });
    if (it == all.end()) return;
    doc.remove({id});
    auto inserts = [&](const Entity& e) {
        const auto* insert = e.geometry.as<InsertGeom>();
        return insert && insert->block == it->block;
    };
    for (const Entity& e : doc.entities)
        if (inserts(e)) return;
    for (const auto& [name, block] : *doc.blocks)
        for (const Entity& e : block.entities)
            if (inserts(e)) return;
    doc.blocks.mut().erase(it->block);
}

}  // namespace zorva::PDFUnderlay
