#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"
#include "engine/Model/ModelSets.h"

#include <boost/json/value.hpp>

#include <set>

namespace zorva {

void hashAppend(Hasher& h, const DesignOptionSet& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.options);
    hashAppend(h, v.primary);
}

boost::json::value toJson(const DesignOptionSet& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("options", v.options).set("primary", v.primary);
    return w.take();
}

void fromJson(const boost::json::value& j, DesignOptionSet& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("options", v.options);
    r.required("primary", v.primary);
}

namespace DesignOptions {

namespace {

std::optional<std::string> propOf(const Props& props) {
    auto it = props.find(std::string(prop));
    if (it == props.end()) return std::nullopt;
    return it->second;
}

// DESIGNOPTIONVIEW items, empty ones skipped, untrimmed.
std::vector<std::string> viewItems(const ZorvaDocument& doc) {
    std::vector<std::string> items;
    auto text = doc.variable(viewVariable);
    if (!text) return items;
    std::string_view rest = *text;
    for (;;) {
        std::size_t bar = rest.find('|');
        std::string_view item = rest.substr(0, bar);
        if (!item.empty()) items.emplace_back(item);
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return items;
}

}  // namespace

std::optional<OptionRef> parse(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::size_t colon = text->find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string_view view = *text;
    std::string_view set = trimBlanks(view.substr(0, colon));
    std::string_view option = trimBlanks(view.substr(colon + 1));
    if (set.empty() || option.empty()) return std::nullopt;
    return OptionRef{std::string(set), std::string(option)};
}

std::vector<DesignOptionSet> sets(const ZorvaDocument& doc) {
    auto text = doc.variable(setsVariable);
    if (!text) return {};
    try {
        return Json::decode<std::vector<DesignOptionSet>>(Json::parse(*text));
    } catch (const std::exception&) {
        // Unreadable set data reads as no sets; there is no partial result.
        return {};
    }
}

void save(const std::vector<DesignOptionSet>& list, ZorvaDocument& doc) {
    if (list.empty()) {
        doc.variables.mut().erase(std::string(setsVariable));
        return;
    }
    doc.setVariable(setsVariable, Json::write(toJson(list), {.pretty = false, .sortKeys = true, .escapeSlashes = true}));
}

std::map<std::string, std::string> displayed(const ZorvaDocument& doc) {
    std::map<std::string, std::string> result;
    for (const auto& set : sets(doc)) result.insert_or_assign(TextCase::lower(set.name), set.primary);
    for (const auto& item : viewItems(doc))
        if (auto ref = parse(item)) result.insert_or_assign(TextCase::lower(ref->set), ref->option);
    return result;
}

bool isShown(const Props& props, const ZorvaDocument& doc) {
    auto ref = parse(propOf(props));
    if (!ref) return true;
    auto shown = displayed(doc);
    auto it = shown.find(TextCase::lower(ref->set));
    if (it == shown.end()) return true;
    return TextCase::equalIgnoringCase(ref->option, it->second);
}

std::optional<AcceptResult> acceptPrimary(std::string_view setName, ZorvaDocument& doc) {
    auto list = sets(doc);
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const DesignOptionSet& s) { return TextCase::equalIgnoringCase(s.name, setName); });
    if (found == list.end()) return std::nullopt;
    const DesignOptionSet set = *found;
    auto ofThisSet = [&](const std::optional<OptionRef>& ref) {
        return ref && TextCase::equalIgnoringCase(ref->set, set.name);
    };

    AcceptResult result;
    std::set<std::int64_t> doomed;
    const std::string key(prop);
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        auto ref = parse(propOf(doc.elements[i].props));
        if (!ofThisSet(ref)) continue;
        if (TextCase::equalIgnoringCase(ref->option, set.primary)) {
            doc.elements.mut(i).props.erase(key);
            ++result.kept;
        } else {
            doomed.insert(doc.elements[i].id);
        }
    }
    result.removed = static_cast<std::int64_t>(doomed.size());
    if (!doomed.empty()) doc.remove(doomed);

    list.erase(found);
    save(list, doc);

    std::vector<std::string> keptItems;
    for (auto& item : viewItems(doc))
        if (!ofThisSet(parse(item))) keptItems.push_back(std::move(item));
    doc.setVariable(viewVariable, Worksets::join(keptItems));

    if (ofThisSet(parse(doc.variable(editingVariable)))) doc.variables.mut().erase(std::string(editingVariable));
    return result;
}

}  // namespace DesignOptions
}  // namespace zorva
