// Block property tables stored per block in the drawing's variables.

#include "engine/Drafting/BlockTables.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"

namespace zorva::BlockTables {

std::string key(std::string_view block) { return "BTABLE:" + std::string(block); }

std::vector<Row> decode(std::string_view text) {
    std::vector<Row> out;
    for (std::string_view line : splitText(text, '\n')) {
        const std::size_t bar = line.find('|');
        if (bar == std::string_view::npos || bar == 0 || bar + 1 == line.size()) continue;
        out.push_back({std::string(line.substr(0, bar)), DynamicBlocks::values(line.substr(bar + 1))});
    }
    return out;
}

std::vector<Row> rows(std::string_view block, const ZorvaDocument& doc) {
    const auto text = doc.variable(key(block));
    return text ? decode(*text) : std::vector<Row>{};
}

void setRows(std::string_view block, const std::vector<Row>& list, ZorvaDocument& doc) {
    const std::string name = TextCase::upper(key(block));
    if (list.empty()) {
        doc.variables.mut().erase(name);
        return;
    }
    std::vector<std::string> lines;
    for (const Row& r : list) lines.push_back(r.name + "|" + DynamicBlocks::valuesText(r.values));
    doc.setVariable(name, joinTexts(lines, "\n"));
}

bool apply(std::string_view row, std::size_t index, ZorvaDocument& doc) {
    if (index >= doc.entities.size()) return false;
    const Entity& e = doc.entities[index];
    const auto* insert = e.geometry.as<InsertGeom>();
    if (!insert) return false;
    const auto base = e.props.find(std::string(DynamicBlocks::baseProp));
    const std::string block = base != e.props.end() ? base->second : insert->block;
    for (const Row& r : rows(block, doc)) {
        if (!TextCase::equalIgnoringCase(r.name, row)) continue;
        if (!DynamicBlocks::apply(r.values, index, doc)) return false;
        doc.entities.mut(index).props[std::string(configProp)] = r.name;
        return true;
    }
    return false;
}

}  // namespace zorva::BlockTables
