#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"
#include "engine/Model/ModelSets.h"

#include <algorithm>

namespace zorva::Worksets {

namespace {

bool containsIgnoringCase(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return TextCase::equalIgnoringCase(n, name); });
}

}  // namespace

std::vector<std::string> split(const std::optional<std::string>& text) {
    std::vector<std::string> items;
    if (!text) return items;
    std::string_view rest = *text;
    for (;;) {
        std::size_t bar = rest.find('|');
        std::string_view item = trimBlanks(rest.substr(0, bar));
        if (!item.empty()) items.emplace_back(item);
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return items;
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += '|';
        out += items[i];
    }
    return out;
}

std::string name(const Props& props) {
    auto it = props.find(std::string(prop));
    if (it == props.end() || it->second.empty()) return std::string(defaultName);
    return it->second;
}

std::vector<std::string> all(const ZorvaDocument& doc) {
    std::vector<std::string> names{std::string(defaultName)};
    for (auto& item : split(doc.variable(listVariable)))
        if (!containsIgnoringCase(names, item)) names.push_back(std::move(item));
    for (const auto& element : doc.elements) {
        std::string n = name(element.props);
        if (!containsIgnoringCase(names, n)) names.push_back(std::move(n));
    }
    return names;
}

std::map<std::string, std::int64_t> counts(const ZorvaDocument& doc) {
    std::map<std::string, std::int64_t> result;
    for (const auto& element : doc.elements) ++result[name(element.props)];
    return result;
}

void declare(std::string_view newName, ZorvaDocument& doc) {
    auto items = split(doc.variable(listVariable));
    if (!containsIgnoringCase(items, newName) && !TextCase::equalIgnoringCase(newName, defaultName))
        items.emplace_back(newName);
    doc.setVariable(listVariable, join(items));
}

std::set<std::string> hidden(const ZorvaDocument& doc) {
    std::set<std::string> result;
    for (const auto& item : split(doc.variable(hiddenVariable))) result.insert(TextCase::lower(item));
    return result;
}

void setHidden(std::string_view worksetName, bool hide, ZorvaDocument& doc) {
    auto items = split(doc.variable(hiddenVariable));
    std::erase_if(items, [&](const std::string& item) { return TextCase::equalIgnoringCase(item, worksetName); });
    if (hide) items.emplace_back(worksetName);
    doc.setVariable(hiddenVariable, join(items));
}

bool isShown(const Props& props, const ZorvaDocument& doc) {
    auto text = doc.variable(hiddenVariable);
    if (!text || text->empty()) return true;
    return !hidden(doc).contains(TextCase::lower(name(props)));
}

}  // namespace zorva::Worksets
