// Watched system variables and the changes a command made to them.

#include "engine/Commands/SysVarMonitor.h"

#include "engine/Commands/SysVarCatalog.h"
#include "engine/Math/TextScan.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <set>

namespace zorva::SysVarMonitor {

namespace {

std::string monitoredValue(const ZorvaDocument& doc, const std::string& name) {
    if (auto value = doc.variable(name)) return *value;
    if (const auto* entry = SysVarCatalog::info(name)) return entry->defaultValue;
    return {};
}

}  // namespace

std::vector<std::string> watched(const ZorvaDocument& doc) {
    const std::string list = doc.variable(listVariable).value_or("");
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t end = std::min(list.find(';', from), list.size());
        const std::string_view piece = trimBlanks(std::string_view(list).substr(from, end - from));
        if (!piece.empty()) out.push_back(TextValues::upper(piece));
        from = end + 1;
    }
    return out;
}

void setWatched(const std::vector<std::string>& names, ZorvaDocument& doc) {
    std::vector<std::string> kept;
    for (const auto& name : names) {
        std::string upper = TextValues::upper(name);
        if (std::find(kept.begin(), kept.end(), upper) == kept.end()) kept.push_back(std::move(upper));
    }
    if (kept.empty()) {
        doc.variables.mut().erase(std::string(listVariable));
        return;
    }
    std::string joined;
    for (const auto& name : kept) joined += (joined.empty() ? "" : ";") + name;
    doc.setVariable(listVariable, joined);
}

std::vector<SysVarChange> changes(const ZorvaDocument& before, const ZorvaDocument& after) {
    std::set<std::string> names;
    for (auto& name : watched(before)) names.insert(std::move(name));
    for (auto& name : watched(after)) names.insert(std::move(name));
    std::vector<SysVarChange> out;
    for (const auto& name : names) {
        std::string old = monitoredValue(before, name), now = monitoredValue(after, name);
        if (old != now) out.push_back({name, std::move(old), std::move(now)});
    }
    return out;
}

}  // namespace zorva::SysVarMonitor
