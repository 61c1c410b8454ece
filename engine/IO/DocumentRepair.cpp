// Repair of damaged native files and the audit of a document's references.

#include "engine/IO/DocumentHistory.h"
#include "engine/IO/ZorvaFile.h"

#include "engine/Math/Json.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/Levels.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_set>

namespace zorva {

std::string RecoveryReport::text() const {
    if (messages.empty()) return "No errors found.";
    std::string out;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i) out += '\n';
        out += messages[i];
    }
    return out;
}

namespace ZorvaFile {

namespace {

// The id after `id`, refusing the one id that has none.
std::int64_t repairNextId(std::int64_t id) {
    if (id == std::numeric_limits<std::int64_t>::max()) throw FileError::corrupt("no object id is left above " + std::to_string(id));
    return id + 1;
}

Layer repairDefaultLayer(std::string name) {
    Layer l;
    l.name = std::move(name);
    l.color = RGBA{1, 1, 1, 1};
    l.linetype = "Continuous";
    l.lineweight = 0.25;
    l.visible = true;
    l.plot = true;
    return l;
}

Level repairDefaultLevel() {
    Level l;
    l.name = "Ground Floor";
    l.height = 3000;
    return l;
}

Layout repairDefaultLayout() {
    Layout l;
    l.name = "Sheet 1";
    l.paper = PaperSize{"A3", 420, 297};
    return l;
}

template <class T>
bool repairDecodeAlone(const boost::json::value& v, T& out) {
    try {
        fromJson(v, out);
        return true;
    } catch (...) {
        return false;
    }
}

// A JSON number as a whole count, saturated to the int64 range; nothing for
// other values.
std::optional<std::int64_t> repairWholeNumber(const boost::json::value& v) {
    if (v.is_int64()) return v.get_int64();
    if (v.is_uint64()) return v.get_uint64() > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                                  ? std::numeric_limits<std::int64_t>::max()
                                  : std::int64_t(v.get_uint64());
    if (v.is_double()) {
        double d = v.get_double();
        if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
        if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
        if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
        return std::int64_t(d);
    }
    return std::nullopt;
}

bool repairParsesAsContainer(std::string_view text) {
    try {
        boost::json::value v = Json::parse(text);
        return v.is_object() || v.is_array();
    } catch (...) {
        return false;
    }
}

}  // namespace

std::optional<std::string> repairTruncatedJSON(std::string_view bytes) {
    // The open brackets form a persistent stack: each push is a node pointing
    // at the node below, so a checkpoint is a position and a node, and deep
    // nesting costs one node per bracket instead of a stack copy per checkpoint.
    struct BracketNode {
        std::int64_t below;
        char bracket;
    };
    struct Checkpoint {
        std::size_t position;
        std::int64_t top;
    };
    std::vector<BracketNode> nodes;
    std::int64_t top = -1;
    std::vector<Checkpoint> checkpoints;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '"') inString = false;
            else if (c == '\\') escaped = true;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            nodes.push_back({top, c});
            top = std::int64_t(nodes.size()) - 1;
        } else if (c == '}' || c == ']') {
            if (top < 0) return std::nullopt;
            top = nodes[std::size_t(top)].below;
            if (top < 0) return std::string(bytes.substr(0, i + 1));
            if (checkpoints.size() == 4096) checkpoints.erase(checkpoints.begin(), checkpoints.begin() + 2048);
            checkpoints.push_back({i + 1, top});
        }
    }
    int tried = 0;
    for (auto it = checkpoints.rbegin(); it != checkpoints.rend() && tried < 64; ++it, ++tried) {
        std::string candidate(bytes.substr(0, it->position));
        for (std::int64_t n = it->top; n >= 0; n = nodes[std::size_t(n)].below)
            candidate += nodes[std::size_t(n)].bracket == '{' ? '}' : ']';
        if (repairParsesAsContainer(candidate)) return candidate;
    }
    return std::nullopt;
}

void audit(ZorvaDocument& doc, RecoveryReport& report) {
    // 1. openings whose host wall is gone
    std::unordered_set<std::int64_t> walls;
    for (const BIMElement& e : doc.elements)
        if (std::holds_alternative<WallGeom>(e.geometry.value)) walls.insert(e.id);
    auto orphan = [&](const BIMElement& e) {
        const auto* o = std::get_if<OpeningGeom>(&e.geometry.value);
        return o && !walls.count(o->hostWall);
    };
    std::int64_t orphans = 0;
    for (const BIMElement& e : doc.elements) orphans += orphan(e) ? 1 : 0;
    if (orphans > 0) {
        doc.elements.eraseIf(orphan);
        report.fixes += orphans;
        report.messages.push_back(std::to_string(orphans) + " doors/windows without a host wall removed.");
    }
    // 2. the next id above every id
    std::int64_t highest = 0;
    for (const Entity& e : doc.entities) highest = std::max(highest, e.id);
    for (const BIMElement& e : doc.elements) highest = std::max(highest, e.id);
    if (highest >= doc.nextID) doc.nextID = repairNextId(highest);
    // 3. duplicate ids: the first holder keeps its id
    std::unordered_set<std::int64_t> seen;
    std::int64_t renumbered = 0;
    auto takeFresh = [&] {
        std::int64_t id = doc.nextID;
        doc.nextID = repairNextId(id);
        ++renumbered;
        return id;
    };
    for (std::size_t i = 0; i < doc.entities.size(); ++i)
        if (!seen.insert(doc.entities[i].id).second) doc.entities.mut(i).id = takeFresh();
    for (std::size_t i = 0; i < doc.elements.size(); ++i)
        if (!seen.insert(doc.elements[i].id).second) doc.elements.mut(i).id = takeFresh();
    if (renumbered > 0) {
        report.fixes += renumbered;
        report.messages.push_back(std::to_string(renumbered) + " duplicate object IDs renumbered.");
    }
    // 4. layers named by objects but missing from the table
    std::set<std::string> missing;
    for (const Entity& e : doc.entities)
        if (!missing.count(e.layer) && !doc.layer(e.layer)) missing.insert(e.layer);
    for (const BIMElement& e : doc.elements)
        if (!missing.count(e.layer) && !doc.layer(e.layer)) missing.insert(e.layer);
    if (!missing.empty()) {
        report.fixes += std::int64_t(missing.size());
        std::string names;
        for (const std::string& name : missing) {
            if (!doc.layer(name)) doc.layers.mut().push_back(repairDefaultLayer(name));
            names += (names.empty() ? "" : ", ") + name;
        }
        report.messages.push_back("Missing layers recreated: " + names + ".");
    }
    // 5. layer "0"
    if (!doc.layer("0")) {
        auto& layers = doc.layers.mut();
        layers.insert(layers.begin(), repairDefaultLayer("0"));
        report.fixes += 1;
        report.messages.push_back("Layer 0 recreated.");
    }
    // 6. current layer
    if (!doc.layer(doc.currentLayer)) doc.currentLayer = "0";
    // 7. levels
    if (doc.levels.empty()) {
        doc.levels.mut().push_back(repairDefaultLevel());
        report.fixes += 1;
        report.messages.push_back("Levels recreated.");
    }
    // 8. current level
    if (!doc.level(doc.currentLevel)) doc.currentLevel = doc.levels.front().id;
    // 9. layouts
    if (doc.layouts.empty()) doc.layouts.mut().push_back(repairDefaultLayout());
}

std::pair<ZorvaDocument, RecoveryReport> recover(std::string_view bytes) {
    RecoveryReport report;
    {
        std::optional<ZorvaDocument> read;
        try {
            read = decode(bytes);
        } catch (...) {
        }
        if (read) {
            audit(*read, report);
            return {std::move(*read), std::move(report)};
        }
    }
    boost::json::value top;
    bool parsed = false;
    try {
        top = Json::parse(bytes);
        parsed = true;
    } catch (...) {
    }
    if (!parsed) {
        if (auto closed = repairTruncatedJSON(bytes)) {
            try {
                top = Json::parse(*closed);
                parsed = top.is_object() || top.is_array();
            } catch (...) {
            }
            if (parsed) {
                report.truncatedRepaired = true;
                report.messages.push_back("The file was truncated; it was closed after the last complete object.");
            }
        }
    }
    if (!parsed || !top.is_object()) throw FileError::corrupt("not readable as JSON");
    boost::json::object* docObject = nullptr;
    if (auto* d = top.as_object().if_contains("document"); d && d->is_object()) docObject = &d->as_object();
    else if (top.as_object().contains("layers") || top.as_object().contains("entities")) docObject = &top.as_object();
    else throw FileError::notAnZorvaFile();
    boost::json::object& object = *docObject;

    std::vector<Entity> entities;
    if (auto* list = object.if_contains("entities"); list && list->is_array())
        for (const auto& v : list->as_array()) {
            Entity e;
            if (repairDecodeAlone(v, e)) entities.push_back(std::move(e));
            else ++report.droppedEntities;
        }
    std::vector<BIMElement> elements;
    if (auto* list = object.if_contains("elements"); list && list->is_array())
        for (const auto& v : list->as_array()) {
            BIMElement e;
            if (repairDecodeAlone(v, e)) elements.push_back(std::move(e));
            else ++report.droppedElements;
        }
    std::map<std::string, Block> blocks;
    if (auto* map = object.if_contains("blocks"); map && map->is_object())
        for (const auto& member : map->as_object()) {
            Block b;
            if (repairDecodeAlone(member.value(), b)) blocks[std::string(member.key())] = std::move(b);
            else ++report.droppedBlocks;
        }
    object.erase("entities");
    object.erase("elements");
    object.erase("blocks");
    boost::json::object kept;
    for (const auto& member : object) {
        boost::json::object alone;
        alone[member.key()] = member.value();
        ZorvaDocument probe;
        if (repairDecodeAlone(boost::json::value(std::move(alone)), probe)) kept[member.key()] = member.value();
        else report.droppedKeys.push_back(std::string(member.key()));
    }
    if (auto* version = kept.if_contains("formatVersion"))
        if (auto n = repairWholeNumber(*version); n && *n >= 7)
            throw FileError::newerVersion(*n, ZorvaDocument::currentFormatVersion);
    ZorvaDocument doc;
    if (!repairDecodeAlone(boost::json::value(std::move(kept)), doc)) doc = ZorvaDocument();
    doc.formatVersion = ZorvaDocument::currentFormatVersion;
    doc.blocks = decltype(doc.blocks)(std::move(blocks));
    doc.entities = SharedList<Entity>(std::move(entities));
    doc.elements = SharedList<BIMElement>(std::move(elements));
    if (report.droppedEntities > 0)
        report.messages.push_back(std::to_string(report.droppedEntities) + " damaged drawing objects removed.");
    if (report.droppedElements > 0)
        report.messages.push_back(std::to_string(report.droppedElements) + " damaged building elements removed.");
    if (report.droppedBlocks > 0)
        report.messages.push_back(std::to_string(report.droppedBlocks) + " damaged block definitions removed.");
    if (!report.droppedKeys.empty()) {
        std::vector<std::string> keys = report.droppedKeys;
        std::sort(keys.begin(), keys.end());
        std::string joined;
        for (const auto& k : keys) joined += (joined.empty() ? "" : ", ") + k;
        report.messages.push_back("Damaged settings reset to defaults: " + joined + ".");
    }
    audit(doc, report);
    return {std::move(doc), std::move(report)};
}

}  // namespace ZorvaFile
}  // namespace zorva
