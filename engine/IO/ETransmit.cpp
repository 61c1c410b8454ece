#include "engine/IO/ETransmit.h"

#include "engine/IO/DocumentHistory.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/Signatures.h"
#include "engine/IO/ZipArchive.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/Json.h"
#include "engine/Math/PathSupport.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Layouts.h"

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>

namespace zorva {

namespace fs = std::filesystem;

namespace {

// Every file reference of a drawing, in the packing order: images of the
// model, of the block definitions, of the layouts; material textures; the
// external references kept in XREFS. `visit` may change the path; a path it
// leaves alone leaves its object unshared.
void forEachReference(ZorvaDocument& doc, const std::function<void(std::string&)>& visit) {
    auto visitImage = [&](Entity& e) {
        if (auto* image = std::get_if<ImageGeom>(&e.geometry.value)) visit(image->path);
    };
    auto visitList = [&](const std::vector<Entity>& entities) {
        return std::any_of(entities.begin(), entities.end(),
                           [](const Entity& e) { return std::holds_alternative<ImageGeom>(e.geometry.value); });
    };
    for (std::size_t i = 0; i < doc.entities.size(); ++i)
        if (std::holds_alternative<ImageGeom>(doc.entities[i].geometry.value)) {
            Entity e = doc.entities[i];
            visitImage(e);
            if (!(e == doc.entities[i])) doc.entities.set(i, std::move(e));
        }
    std::vector<std::string> blockNames;
    for (const auto& [name, block] : *doc.blocks)
        if (visitList(block.entities)) blockNames.push_back(name);
    for (const std::string& name : blockNames)
        for (Entity& e : doc.blocks.mut()[name].entities) visitImage(e);
    for (std::size_t i = 0; i < doc.layouts.size(); ++i)
        if (visitList(doc.layouts[i].entities))
            for (Entity& e : doc.layouts.mut()[i].entities) visitImage(e);
    for (std::size_t i = 0; i < doc.materials.size(); ++i)
        if (doc.materials[i].texture) visit(*doc.materials.mut()[i].texture);

    // External references: the JSON list as stored, other keys kept; stored
    // back sorted by name when there is any.
    auto xrefs = doc.variable("XREFS");
    if (!xrefs) return;
    boost::json::value list;
    try {
        list = Json::parse(*xrefs);
    } catch (const std::exception&) {
        return;
    }
    auto* array = list.if_array();
    if (!array || array->empty()) return;
    for (auto& item : *array) {
        auto* object = item.if_object();
        auto* path = object ? object->if_contains("path") : nullptr;
        if (!path || !path->is_string()) continue;
        std::string text(path->as_string());
        visit(text);
        *path = text;
    }
    auto nameOf = [](const boost::json::value& v) -> std::string {
        const auto* o = v.if_object();
        const auto* n = o ? o->if_contains("name") : nullptr;
        return n && n->is_string() ? std::string(n->as_string()) : std::string();
    };
    std::stable_sort(array->begin(), array->end(),
                     [&](const boost::json::value& a, const boost::json::value& b) { return nameOf(a) < nameOf(b); });
    doc.setVariable("XREFS", Json::write(list));
}

std::vector<std::uint8_t> transmittalBytes(std::string_view text) { return {text.begin(), text.end()}; }

// "plan.png" clashing becomes "plan_1.png", "plan_2.png"...; a name without
// extension "notes_1." (the point kept, as the stem and extension split).
std::string unclashedName(const std::string& name, std::set<std::string>& used) {
    std::string candidate = name;
    const fs::path p(name);
    for (int n = 1; used.contains(TextCase::lower(candidate)); ++n)
        candidate = p.stem().string() + "_" + std::to_string(n) + "." +
                    (p.has_extension() ? p.extension().string().substr(1) : std::string());
    used.insert(TextCase::lower(candidate));
    return candidate;
}

// A relative reference (not empty, not "/x", "\x", "~x" or a drive) into `folder`.
void repointReference(std::string& path, const fs::path& folder) {
    if (path.empty() || PathSupport::isAbsolute(path)) return;
    path = (folder / path).string();
}

}  // namespace

std::string TransmittalReport::text() const {
    std::string t = "Transmittal \u2014 Velquara Zorva Tool\n";
    t += "Created: " + FileSignature::isoTime(std::chrono::system_clock::now()) + "\n\nIncluded files:\n";
    for (const PackedFile& f : files) t += "  " + f.packaged + "  \u2190  " + f.source + "\n";
    if (files.empty()) t += "  (none besides the drawing)\n";
    if (!missing.empty()) {
        t += "\nMissing (not packaged):\n";
        for (const std::string& m : missing) t += "  " + m + "\n";
    }
    t += "\nFonts used by text styles (install on the receiving Mac if missing):\n";
    for (const std::string& f : fonts) t += "  " + f + "\n";
    return t;
}

namespace ETransmit {

Package pack(const ZorvaDocument& doc, const std::optional<fs::path>& documentURL, const std::string& name) {
    std::error_code ec;
    const fs::path base = documentURL ? documentURL->parent_path() : fs::current_path(ec);
    ZorvaDocument copy = doc;
    Package package;
    TransmittalReport& report = package.report;
    std::vector<ZipArchive::Entry> entries;
    std::map<std::string, std::string> packagedByKey;
    std::set<std::string> usedNames;
    forEachReference(copy, [&](std::string& path) {
        if (path.empty()) return;
        const std::string expanded = PathSupport::expandHome(path);
        const fs::path file = (PathSupport::isAbsolute(expanded) ? fs::path(expanded) : base / expanded).lexically_normal();
        const std::string key = file.string();
        if (auto known = packagedByKey.find(key); known != packagedByKey.end()) {
            path = known->second;
            return;
        }
        std::string bytes;
        try {
            bytes = FileImport::readBytes(file);
        } catch (const std::exception&) {
            if (std::find(report.missing.begin(), report.missing.end(), path) == report.missing.end())
                report.missing.push_back(path);
            return;
        }
        const std::string packaged = "files/" + unclashedName(file.filename().string(), usedNames);
        packagedByKey.emplace(key, packaged);
        entries.push_back({name + "/" + packaged, transmittalBytes(bytes)});
        report.files.push_back({key, packaged});
        path = packaged;
    });
    std::set<std::string> fonts;
    for (const TextStyle& style : copy.textStyles) fonts.insert(style.font.empty() ? "Helvetica" : style.font);
    report.fonts.assign(fonts.begin(), fonts.end());
    std::string drawing;
    try {
        drawing = ZorvaFile::encode(copy);
    } catch (const std::exception&) {
        drawing.clear();
    }
    entries.insert(entries.begin(), ZipArchive::Entry{name + "/" + name + ".zorva", transmittalBytes(drawing)});
    entries.push_back({name + "/transmittal.txt", transmittalBytes(report.text())});
    package.data = ZipArchive::write(entries, true, 0);
    return package;
}

fs::path unpack(const std::vector<std::uint8_t>& archive, const fs::path& folder) {
    std::optional<fs::path> drawing;
    for (const ZipArchive::Entry& entry : ZipArchive::read(archive)) {
        // Names that are absolute, hold a backslash, a drive, "." or ".."
        // would write outside the folder: passed over.
        const auto safe = ZipArchive::safeRelativePath(entry.name);
        if (!safe || safe->ends_with("/") || *safe != entry.name) continue;
        const fs::path target = folder / *safe;
        fs::create_directories(target.parent_path());
        AtomicWrite::writeFile(target, std::string_view(reinterpret_cast<const char*>(entry.data.data()), entry.data.size()));
        const auto depth = std::count(safe->begin(), safe->end(), '/');
        if (!drawing && depth < 2 && FileImport::lowerExtension(target) == "zorva") drawing = target;
    }
    if (!drawing) throw DocumentIO::IOError("the package contains no .zorva drawing");
    return *drawing;
}

}  // namespace ETransmit

namespace ZorvaPackage {

namespace {

std::string packageName(const fs::path& file) {
    const std::string stem = file.stem().string();
    return stem.empty() ? "Drawing" : stem;
}

}  // namespace

TransmittalReport write(const ZorvaDocument& doc, const fs::path& file, const std::optional<fs::path>& documentURL) {
    ETransmit::Package package = ETransmit::pack(doc, documentURL.value_or(file), packageName(file));
    AtomicWrite::writeFile(file, std::string_view(reinterpret_cast<const char*>(package.data.data()), package.data.size()));
    return package.report;
}

ZorvaDocument read(const fs::path& file, const std::optional<fs::path>& folder) {
    const std::string bytes = FileImport::readBytes(file);
    fs::path target;
    if (folder) {
        target = *folder;
    } else {
        // Never a shared temporary folder: another user could plant links there.
        auto cache = PathSupport::applicationCacheFolder();
        if (!cache) throw DocumentIO::IOError("no cache folder to unpack the package into (set HOME)");
        target = *cache / "Packages" / (file.stem().string() + "-" + DocumentVersions::fingerprint(bytes));
    }
    const fs::path drawingFile = ETransmit::unpack(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), target);
    ZorvaDocument doc = ZorvaFile::decode(FileImport::readBytes(drawingFile));
    const fs::path drawingFolder = drawingFile.parent_path();
    forEachReference(doc, [&](std::string& path) { repointReference(path, drawingFolder); });
    return doc;
}

void registerFormat() {
    DocumentIO::registerWriter(std::string(fileExtension),
                               [](const ZorvaDocument& doc, const fs::path& file, const std::string&,
                                  std::optional<std::int64_t>) { write(doc, file); });
    DocumentIO::registerReader(std::string(fileExtension), [](const fs::path& file) { return read(file); });
}

}  // namespace ZorvaPackage
}  // namespace zorva
