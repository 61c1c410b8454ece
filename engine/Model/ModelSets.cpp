// Model filters: which objects belong to the visible, schedule and export
// models. Each test reads only the object's props and the document variables.
// The per-object tests below work from a Context that parses the variables
// once, so reducing a document of n objects parses them once, not n times;
// the answers are the same as parsing them per object.

#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/ModelSets.h"
#include "engine/Model/Phasing.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace zorva {

// ---- presets -----------------------------------------------------------------

namespace {

ModelFilter preset(ModelFilter::Options options) {
    ModelFilter f;
    f.hiddenWorksets = std::set<std::string>{};
    f.designOptions = std::move(options);
    f.systems = std::set<std::string>{};
    return f;
}

}  // namespace

const ModelFilter ModelFilter::document{};
const ModelFilter ModelFilter::primaryModel = preset({ModelFilter::Options::Primary{}});
const ModelFilter ModelFilter::everything = preset({ModelFilter::Options::All{}});

std::optional<ModelFilter> ModelFilter::named(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    std::string lowered = TextCase::lower(*name);
    if (lowered == "document" || lowered == "view" || lowered == "views") return document;
    if (lowered == "primary" || lowered == "main") return primaryModel;
    if (lowered == "all" || lowered == "everything") return everything;
    return std::nullopt;
}

namespace {

void hashSet(Hasher& h, const std::optional<std::set<std::string>>& set) {
    hashAppend(h, set.has_value());
    if (!set) return;
    h.mix(set->size());
    for (const auto& item : *set) hashAppend(h, item);
}

}  // namespace

void hashAppend(Hasher& h, const ModelFilter::Options& v) {
    h.mix(v.value.index());
    if (const auto* chosen = std::get_if<ModelFilter::Options::Chosen>(&v.value)) hashAppend(h, chosen->choices);
}

void hashAppend(Hasher& h, const ModelFilter& v) {
    hashSet(h, v.worksets);
    hashSet(h, v.hiddenWorksets);
    hashAppend(h, v.designOptions);
    hashSet(h, v.systems);
    hashAppend(h, v.respectPhase);
    hashAppend(h, v.phase);
}

// ---- system filter -----------------------------------------------------------

namespace MEPSystemFilter {

std::optional<std::set<std::string>> shown(const ZorvaDocument& doc) {
    auto items = Worksets::split(doc.variable(variable));
    if (items.empty()) return std::nullopt;
    std::set<std::string> result;
    for (const auto& item : items) result.insert(TextCase::upper(item));
    return result;
}

namespace {

bool passes(const Props& props, const std::optional<std::set<std::string>>& shownSystems) {
    if (!shownSystems) return true;
    auto it = props.find("system");
    if (it == props.end() || it->second.empty()) return true;
    return shownSystems->contains(TextCase::upper(it->second));
}

}  // namespace

bool isShown(const Props& props, const ZorvaDocument& doc) { return passes(props, shown(doc)); }

}  // namespace MEPSystemFilter

// ---- per-object tests --------------------------------------------------------

namespace {

std::optional<std::string> propOf(const Props& props, std::string_view key) {
    auto it = props.find(std::string(key));
    if (it == props.end()) return std::nullopt;
    return it->second;
}

bool memberIgnoringCase(const std::set<std::string>& set, const std::string& loweredName) {
    return std::any_of(set.begin(), set.end(),
                       [&](const std::string& member) { return TextCase::lower(member) == loweredName; });
}

// What the document's variables say about visibility, parsed once.
struct Settings {
    bool worksetsHidden = false;           // WORKSETSHIDDEN present and non-empty
    std::set<std::string> hiddenWorksets;  // lower-cased
    std::map<std::string, std::string> displayed;
    std::vector<DesignOptionSet> sets;
    std::optional<std::set<std::string>> shownSystems;

    explicit Settings(const ZorvaDocument& doc) {
        auto hiddenText = doc.variable(Worksets::hiddenVariable);
        worksetsHidden = hiddenText && !hiddenText->empty();
        if (worksetsHidden) hiddenWorksets = Worksets::hidden(doc);
        displayed = DesignOptions::displayed(doc);
        sets = DesignOptions::sets(doc);
        shownSystems = MEPSystemFilter::shown(doc);
    }
};

// The draw list and picking ask object by object; the settings depend on the
// variables alone, and a variables table that still shares storage with the
// one last parsed on this thread is unchanged (copy on write), so the parse is
// reused until the variables change.
std::shared_ptr<const Settings> settingsOf(const ZorvaDocument& doc) {
    thread_local std::optional<Indirect<std::map<std::string, std::string>>> parsedFrom;
    thread_local std::shared_ptr<const Settings> parsed;
    if (!parsed || !parsedFrom->sharesStorageWith(doc.variables)) {
        parsed = std::make_shared<const Settings>(doc);
        parsedFrom = doc.variables;
    }
    return parsed;
}

struct Context {
    const ZorvaDocument& doc;
    const ModelFilter* filter;
    std::shared_ptr<const Settings> settings;
    mutable std::optional<std::optional<std::int64_t>> phaseCache;  // nothing inside: no phase step

    Context(const ZorvaDocument& d, const ModelFilter* f) : doc(d), filter(f), settings(settingsOf(d)) {}

    const std::map<std::string, std::string>& displayed() const { return settings->displayed; }
    const std::vector<DesignOptionSet>& sets() const { return settings->sets; }
    const std::optional<std::set<std::string>>& shownSystems() const { return settings->shownSystems; }

    // The phase the filter judges at, when its phase step runs.
    std::optional<std::int64_t> judgedPhase() const {
        if (!phaseCache) {
            phaseCache.emplace();
            if (filter && filter->respectPhase && Phasing::isActive(doc)) {
                std::optional<std::int64_t> index;
                if (filter->phase) index = Phasing::phaseIndex(filter->phase, doc);
                *phaseCache = index ? *index : Phasing::currentPhase(doc);
            }
        }
        return *phaseCache;
    }

    bool optionDisplayed(const OptionRef& ref) const {
        const auto& shown = displayed();
        auto it = shown.find(TextCase::lower(ref.set));
        return it == shown.end() || TextCase::equalIgnoringCase(ref.option, it->second);
    }

    // ModelSets::isShown(props, doc): the document's own settings.
    bool documentShows(const Props& props) const {
        if (settings->worksetsHidden && settings->hiddenWorksets.contains(TextCase::lower(Worksets::name(props))))
            return false;
        if (auto ref = DesignOptions::parse(propOf(props, DesignOptions::prop)); ref && !optionDisplayed(*ref))
            return false;
        return MEPSystemFilter::passes(props, shownSystems());
    }

    bool filterShows(const Props& props, const ModelFilter& filter) const {
        // Worksets.
        std::string workset = TextCase::lower(Worksets::name(props));
        if (filter.worksets) {
            if (!memberIgnoringCase(*filter.worksets, workset)) return false;
        } else if (filter.hiddenWorksets) {
            if (memberIgnoringCase(*filter.hiddenWorksets, workset)) return false;
        } else if (settings->worksetsHidden && settings->hiddenWorksets.contains(workset)) {
            return false;
        }

        // Design options.
        if (auto ref = DesignOptions::parse(propOf(props, DesignOptions::prop))) {
            using Case = ModelFilter::Options::Case;
            switch (filter.designOptions.kind()) {
                case Case::document:
                    if (!optionDisplayed(*ref)) return false;
                    break;
                case Case::primary: {
                    const auto& stored = sets();
                    auto set = std::find_if(stored.begin(), stored.end(), [&](const DesignOptionSet& s) {
                        return TextCase::equalIgnoringCase(s.name, ref->set);
                    });
                    if (set != stored.end() && !TextCase::equalIgnoringCase(set->primary, ref->option)) return false;
                    break;
                }
                case Case::all: break;
                case Case::mainModelOnly: return false;
                case Case::options: {
                    const auto& choices = std::get<ModelFilter::Options::Chosen>(filter.designOptions.value).choices;
                    auto chosen = std::find_if(choices.begin(), choices.end(), [&](const auto& entry) {
                        return TextCase::equalIgnoringCase(entry.first, ref->set);
                    });
                    std::optional<std::string> option;
                    if (chosen != choices.end()) {
                        option = chosen->second;
                    } else if (auto it = displayed().find(TextCase::lower(ref->set)); it != displayed().end()) {
                        option = it->second;
                    }
                    if (option && !TextCase::equalIgnoringCase(*option, ref->option)) return false;
                    break;
                }
            }
        }

        // Systems.
        if (filter.systems) {
            auto system = propOf(props, "system");
            if (!filter.systems->empty() && system && !system->empty()) {
                bool listed = std::any_of(filter.systems->begin(), filter.systems->end(), [&](const std::string& s) {
                    return TextCase::equalIgnoringCase(s, *system);
                });
                if (!listed) return false;
            }
        } else if (!MEPSystemFilter::passes(props, shownSystems())) {
            return false;
        }

        // Phase.
        if (auto phase = judgedPhase()) {
            auto status = Phasing::status(props, doc, *phase);
            if (status == Phasing::Status::future || status == Phasing::Status::gone) return false;
        }
        return true;
    }
};

}  // namespace

namespace ModelSets {

bool isShown(const Props& props, const ZorvaDocument& doc, const ModelFilter& filter) {
    return Context(doc, &filter).filterShows(props, filter);
}

bool isShown(const Props& props, const ZorvaDocument& doc) { return Context(doc, nullptr).documentShows(props); }

bool active(const ZorvaDocument& doc) {
    auto hidden = doc.variable(Worksets::hiddenVariable);
    auto systems = doc.variable(MEPSystemFilter::variable);
    return (hidden && !hidden->empty()) || doc.variable(DesignOptions::setsVariable).has_value() ||
           (systems && !systems->empty());
}

ZorvaDocument filtered(const ZorvaDocument& doc, const ModelFilter& filter) {
    const Context context(doc, &filter);
    ZorvaDocument copy = doc;
    copy.elements.eraseIf([&](const BIMElement& e) { return !context.filterShows(e.props, filter); });
    copy.entities.eraseIf([&](const Entity& e) { return !context.filterShows(e.props, filter); });
    std::unordered_set<std::int64_t> remaining;
    for (const auto& element : copy.elements) remaining.insert(element.id);
    copy.elements.eraseIf([&](const BIMElement& e) {
        const auto* opening = std::get_if<OpeningGeom>(&e.geometry.value);
        return opening && !remaining.contains(opening->hostWall);
    });
    return copy;
}

std::vector<BIMElement> elements(const ZorvaDocument& doc, const ModelFilter& filter) {
    const Context context(doc, &filter);
    std::vector<BIMElement> result;
    for (const auto& element : doc.elements)
        if (context.filterShows(element.props, filter)) result.push_back(element);
    return result;
}

ZorvaDocument visibleModel(const ZorvaDocument& doc) {
    if (!active(doc)) return doc;
    const Context context(doc, nullptr);
    ZorvaDocument copy = doc;
    copy.elements.eraseIf([&](const BIMElement& e) { return !context.documentShows(e.props); });
    copy.entities.eraseIf([&](const Entity& e) { return !context.documentShows(e.props); });
    return copy;
}

ZorvaDocument scheduleModel(const ZorvaDocument& doc) {
    return filtered(doc, ModelFilter::named(doc.variable(scheduleFilterVariable)).value_or(ModelFilter::document));
}

ZorvaDocument exportModel(const ZorvaDocument& doc) {
    return filtered(doc, ModelFilter::named(doc.variable(exportFilterVariable)).value_or(ModelFilter::primaryModel));
}

}  // namespace ModelSets
}  // namespace zorva
