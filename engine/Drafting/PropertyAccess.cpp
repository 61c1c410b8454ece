#include "engine/Drafting/PropertyAccess.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Calculator.h"
#include "engine/Model/Document.h"
#include "engine/Model/OpeningTypes.h"
#include "engine/Model/Phasing.h"

namespace zorva::PropertyAccess {

// ---- parsing and formatting ----------------------------------------------------

std::optional<bool> parseBool(std::string_view text) {
    const std::string t = lowered(text);
    if (t == "1" || t == "true" || t == "yes" || t == "y" || t == "on") return true;
    if (t == "0" || t == "false" || t == "no" || t == "n" || t == "off") return false;
    return std::nullopt;
}

std::optional<double> readNumber(std::string_view text) {
    if (auto v = InputParser::parseNumber(text)) return v;
    return CommandHelpers::evaluate(text);
}

std::string number(double value, int decimals) { return fmt(value, decimals); }

std::string lowered(std::string_view text) { return TextCase::lower(text); }

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

namespace detail {

std::string pointCoordinate(const Vec2& p, bool y) { return number(y ? p.y : p.x); }

void setPointCoordinate(Vec2& p, bool y, double value) { (y ? p.y : p.x) = value; }

std::string propValue(const std::map<std::string, std::string>& props, const std::string& key) {
    auto it = props.find(key);
    return it == props.end() ? std::string() : it->second;
}

bool writeProp(std::map<std::string, std::string>& props, const std::string& key, std::string_view text,
               const std::function<bool(std::string_view)>& validate) {
    const std::string t = trimmed(text);
    if (t.empty() || lowered(t) == "none") {
        props.erase(key);
        return true;
    }
    if (validate && !validate(t)) return false;
    props[key] = t;
    return true;
}

bool writePropNumber(std::map<std::string, std::string>& props, const std::string& key, std::string_view text) {
    const std::string t = trimmed(text);
    if (t.empty() || lowered(t) == "none") {
        props.erase(key);
        return true;
    }
    auto v = readNumber(t);
    if (!v || !std::isfinite(*v)) return false;
    props[key] = number(*v);
    return true;
}

std::optional<std::size_t> choose(const std::vector<std::string_view>& texts, std::string_view typed, bool prefixes) {
    const std::string want = lowered(typed);
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (lowered(texts[i]) == want) return i;
    if (!prefixes) return std::nullopt;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (lowered(texts[i]).starts_with(want)) return i;
    return std::nullopt;
}

}  // namespace detail

// ---- one object ----------------------------------------------------------------

namespace {

std::vector<P<Entity>> rowsOf(const Entity& e) { return entityProps(e); }
std::vector<P<BIMElement>> rowsOf(const BIMElement& e) { return elementProps(e); }

// Row names are ASCII lower camel case, so their lower-cased form is plain.
template <class Owner>
const P<Owner>* findRow(const std::vector<P<Owner>>& rows, std::string_view name) {
    const std::string want = lowered(name);
    for (const P<Owner>& row : rows) {
        std::string have = row.name;
        for (char& c : have)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (have == want) return &row;
    }
    return nullptr;
}

template <class Owner>
std::optional<std::string> getOf(const Owner& o, std::string_view name) {
    const auto rows = rowsOf(o);
    if (const auto* row = findRow(rows, name)) return row->get(o);
    auto it = o.props.find(std::string(name));
    if (it != o.props.end()) return it->second;
    return std::nullopt;
}

// The row write, or the "prop." escape to a free props key; nullopt when no
// row matched and the name is no props key either.
template <class Owner>
bool setOf(Owner& o, std::string_view name, std::string_view value, bool& wroteRow) {
    wroteRow = false;
    const auto rows = rowsOf(o);
    if (const auto* row = findRow(rows, name)) {
        if (!row->set) return false;
        wroteRow = row->set(o, value);
        return wroteRow;
    }
    if (lowered(name).starts_with("prop.")) {
        o.props[std::string(name.substr(5))] = std::string(value);
        return true;
    }
    return false;
}

template <class Owner>
std::vector<std::string> namesOf(const Owner& o) {
    std::vector<std::string> out;
    for (const auto& row : rowsOf(o)) out.push_back(row.name);
    return out;
}

template <class Owner>
bool readOnlyOf(const Owner& o, std::string_view name) {
    const auto rows = rowsOf(o);
    const auto* row = findRow(rows, name);
    return !row || !row->set;
}

}  // namespace

std::optional<std::string> getProperty(const Entity& entity, std::string_view name) { return getOf(entity, name); }
std::optional<std::string> getProperty(const BIMElement& element, std::string_view name) {
    return getOf(element, name);
}

bool setProperty(Entity& entity, std::string_view name, std::string_view value) {
    bool wroteRow = false;
    if (!setOf(entity, name, value, wroteRow)) return false;
    // A tag given a text of its own keeps it instead of its automatic label.
    if (wroteRow && lowered(name) == "content" && entity.props.count("tagOf"))
        entity.props["tagTextOverride"] = std::string(value);
    return true;
}

bool setProperty(BIMElement& element, std::string_view name, std::string_view value) {
    bool wroteRow = false;
    return setOf(element, name, value, wroteRow);
}

std::vector<std::string> propertyNames(const Entity& entity) { return namesOf(entity); }
std::vector<std::string> propertyNames(const BIMElement& element) { return namesOf(element); }
bool isReadOnly(const Entity& entity, std::string_view name) { return readOnlyOf(entity, name); }
bool isReadOnly(const BIMElement& element, std::string_view name) { return readOnlyOf(element, name); }

// ---- the document --------------------------------------------------------------

namespace {

bool isNoneOrEmpty(std::string_view value) {
    const std::string t = trimmed(value);
    return t.empty() || lowered(t) == "none";
}

std::optional<std::int64_t> phaseOf(const BIMElement& el, std::string_view key, const ZorvaDocument& doc) {
    auto it = el.props.find(std::string(key));
    if (it == el.props.end()) return std::nullopt;
    return Phasing::phaseIndex(it->second, doc);
}

// Phases are stored by the name the document's list gives them, and an
// element cannot be demolished before it is built.
bool setPhase(BIMElement el, bool created, std::string_view value, ZorvaDocument& doc) {
    const auto index = Phasing::phaseIndex(trimmed(value), doc);
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= doc.phases->size()) return false;
    const auto createdAt = created ? index : phaseOf(el, Phasing::createdProp, doc);
    const auto demolishedAt = created ? phaseOf(el, Phasing::demolishedProp, doc) : index;
    if (createdAt && demolishedAt && *demolishedAt < *createdAt) return false;
    el.props[std::string(created ? Phasing::createdProp : Phasing::demolishedProp)] =
        (*doc.phases)[static_cast<std::size_t>(*index)];
    doc.elements.set(*doc.elementIndex(el.id), std::move(el));
    return true;
}

bool setElement(std::string_view name, std::string_view value, std::size_t index, ZorvaDocument& doc) {
    BIMElement el = doc.elements[index];
    const std::string key = lowered(name);
    if ((key == "phasecreated" || key == "phasedemolished") && !isNoneOrEmpty(value))
        return setPhase(std::move(el), key == "phasecreated", value, doc);
    if (key == "keynote" && !isNoneOrEmpty(value) && !doc.keynotes->empty() &&
        !doc.keynotes->count(std::string(value)))
        return false;
    if (!setProperty(el, name, value)) return false;
    if (key == "level" && !doc.level(el.level)) return false;
    if (key == "typename") {
        if (auto* opening = std::get_if<OpeningGeom>(&el.geometry.value); opening && opening->typeName) {
            const auto type = doc.openingType(opening->typeName);
            if (!type) return false;
            // Sizes, styles and bars come from the type; the place in the
            // host wall, the hand, the facing, the niche depth and the mark stay.
            type->apply(*opening);
        }
    }
    doc.ensureLayer(el.layer);
    doc.elements.set(index, std::move(el));
    return true;
}

}  // namespace

bool set(std::string_view name, std::string_view value, std::int64_t id, ZorvaDocument& doc) {
    if (auto index = doc.entityIndex(id)) {
        Entity e = doc.entities[*index];
        if (!setProperty(e, name, value)) return false;
        doc.ensureLayer(e.layer);
        doc.entities.set(*index, std::move(e));
        return true;
    }
    if (auto index = doc.elementIndex(id)) return setElement(name, value, *index, doc);
    return false;
}

std::vector<Entry> properties(std::int64_t id, const ZorvaDocument& doc) {
    std::vector<Entry> out;
    if (auto e = doc.entity(id)) {
        const bool tag = e->props.count("tagOf") > 0;
        for (const auto& row : entityProps(*e)) {
            std::string value = row.get(*e);
            // A tag shows its own text when it has one.
            if (tag && row.name == "content")
                if (auto it = e->props.find("tagTextOverride"); it != e->props.end()) value = it->second;
            out.push_back({row.name, std::move(value), !row.set});
        }
    } else if (auto el = doc.element(id)) {
        for (const auto& row : elementProps(*el)) out.push_back({row.name, row.get(*el), !row.set});
    }
    return out;
}

}  // namespace zorva::PropertyAccess
