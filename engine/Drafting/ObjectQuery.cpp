// Property values and type words of objects for queries, and the wildcard
// matcher. Every number is written with fmt to 6 decimals, so a value read
// here compares the same way whichever command asked for it.

#include "engine/Drafting/ObjectQuery.h"

#include "engine/Drafting/ElementOutlines.h"
#include "engine/Drafting/PropertyAccess.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace zorva::ObjectQuery {

const std::map<std::string, std::string>& typeSynonyms() {
    static const std::map<std::string, std::string> table{
        {"lwpolyline", "polyline"}, {"pline", "polyline"},   {"2dpolyline", "polyline"}, {"mtext", "text"},
        {"dtext", "text"},          {"attdef", "text"},      {"block", "insert"},        {"blockreference", "insert"},
        {"blockref", "insert"},     {"dim", "dimension"},    {"mleader", "leader"},      {"multileader", "leader"},
        {"xline", "line"},          {"ray", "line"},         {"raster", "image"},        {"3dsolid", "solid"},
    };
    return table;
}

const std::map<std::string, std::set<std::string>>& categories() {
    static const std::set<std::string> curves{"line", "arc", "circle", "ellipse", "polyline", "spline"};
    static const std::map<std::string, std::set<std::string>> table{
        {"annotation", {"text", "dimension", "leader", "table"}},
        {"curve", curves},
        {"curves", curves},
    };
    return table;
}

const std::map<std::string, std::string>& ifcTypes() {
    static const std::map<std::string, std::string> table{
        {"ifcwall", "wall"},
        {"ifcwallstandardcase", "wall"},
        {"ifcslab", "slab"},
        {"ifccolumn", "column"},
        {"ifcbeam", "beam"},
        {"ifcdoor", "door"},
        {"ifcwindow", "window"},
        {"ifcopeningelement", "opening"},
        {"ifcroof", "roof"},
        {"ifcstair", "stair"},
        {"ifcstairflight", "stair"},
        {"ifcrailing", "railing"},
        {"ifcspace", "space"},
        {"ifccurtainwall", "curtainwall"},
        {"ifcfurnishingelement", "component"},
        {"ifcfurniture", "component"},
        {"ifcbuildingelementproxy", "component"},
        {"ifcgrid", "grid"},
        {"ifcgridaxis", "grid"},
        {"ifcannotation", "annotation"},
    };
    return table;
}

namespace {

std::string number(double v) { return fmt(v, 6); }

std::optional<std::string> firstPropByLowerKey(const std::map<std::string, std::string>& props, const std::string& p) {
    for (const auto& [key, text] : props)
        if (lowered(key) == p) return text;
    return std::nullopt;
}

std::optional<std::string> exactProp(const std::map<std::string, std::string>& props, std::string_view property) {
    auto it = props.find(std::string(property.substr(5)));
    if (it == props.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> generalEntityValue(const Entity& e, std::string_view property, const std::string& p) {
    if (p.starts_with("prop.")) return exactProp(e.props, property);
    if (auto v = PropertyAccess::getProperty(e, property)) return v;
    if (auto v = firstPropByLowerKey(e.props, p)) return v;
    if (const auto* insert = e.geometry.as<InsertGeom>()) return firstPropByLowerKey(insert->attributes, p);
    return std::nullopt;
}

std::optional<Vec2> anchor(const Entity& e) {
    const Geometry& g = e.geometry;
    if (const auto* v = g.as<Vec2>()) return *v;
    if (const auto* v = g.as<LineGeom>()) return v->a;
    if (const auto* v = g.as<CircleGeom>()) return v->center;
    if (const auto* v = g.as<ArcGeom>()) return v->center;
    if (const auto* v = g.as<EllipseGeom>()) return v->center;
    if (const auto* v = g.as<PolylineGeom>()) {
        if (v->vertices.empty()) return std::nullopt;
        return v->vertices.front().p;
    }
    if (const auto* v = g.as<TextGeom>()) return v->position;
    if (const auto* v = g.as<InsertGeom>()) return v->position;
    if (const auto* v = g.as<ImageGeom>()) return v->origin;
    if (const auto* v = g.as<TableGeom>()) return v->origin;
    return std::nullopt;
}

std::optional<std::string> entityValue(const Entity& e, std::string_view property, const ZorvaDocument& doc) {
    const std::string p = lowered(property);
    const std::string t = e.typeName();
    const Geometry& g = e.geometry;
    if (p == "type" || p == "objecttype") return t;
    if (p == "length") {
        static const std::set<std::string> measured{"line", "circle", "arc", "ellipse", "polyline", "spline"};
        if (!measured.contains(t)) return std::nullopt;
        return number(GeometryOps::length(g, &doc));
    }
    if (p == "perimeter" || p == "circumference") {
        if (const auto* c = g.as<CircleGeom>()) return number(2 * std::numbers::pi * c->radius);
        if (t == "ellipse" || t == "polyline" || t == "spline" || t == "hatch")
            return number(GeometryOps::length(g, &doc));
        return std::nullopt;
    }
    if (p == "area") {
        auto a = GeometryOps::area(g, &doc);
        if (!a) return std::nullopt;
        return number(std::fabs(*a));
    }
    if (p == "name" || p == "blockname" || p == "effectivename") {
        if (const auto* insert = g.as<InsertGeom>()) return insert->block;
        return std::nullopt;
    }
    if (p == "contents" || p == "text" || p == "textstring" || p == "value") {
        if (const auto* text = g.as<TextGeom>()) return text->content;
        if (const auto* leader = g.as<LeaderGeom>()) return leader->text;
        if (const auto* dim = g.as<DimensionGeom>()) {
            if (dim->textOverride && !dim->textOverride->empty()) return *dim->textOverride;
            return fmt(CommandHelpers::dimMeasurement(*dim), doc.dimStyle(dim->style).effectiveDecimals());
        }
        return generalEntityValue(e, property, p);
    }
    if (p == "height") {
        if (const auto* text = g.as<TextGeom>()) return number(text->height);
        if (const auto* leader = g.as<LeaderGeom>()) return number(leader->textHeight);
        if (const auto* table = g.as<TableGeom>()) return number(table->textHeight);
        return generalEntityValue(e, property, p);
    }
    if (p == "x" || p == "y") {
        if (auto point = anchor(e)) return number(p == "x" ? point->x : point->y);
        return generalEntityValue(e, property, p);
    }
    if (p == "color") return e.color.text();
    return generalEntityValue(e, property, p);
}

std::optional<std::string> wallTypeMaterials(const BIMElement& element, const ZorvaDocument& doc) {
    const auto* wall = std::get_if<WallGeom>(&element.geometry.value);
    if (!wall || !wall->wallType) return std::nullopt;
    for (const WallType& type : doc.wallTypes) {
        if (type.name != *wall->wallType) continue;
        std::string joined;
        for (std::size_t i = 0; i < type.plies.size(); ++i) joined += (i ? "+" : "") + type.plies[i].material;
        return joined;
    }
    return std::nullopt;
}

std::optional<std::string> elementValue(const BIMElement& element, std::string_view property,
                                        const ZorvaDocument& doc) {
    const std::string p = lowered(property);
    if (p == "type" || p == "objecttype") return element.typeName();
    if (p == "area") {
        const std::vector<Vec2> outline = CommandHelpers::footprint(element, doc);
        if (outline.size() < 3) return std::nullopt;
        return number(std::fabs(GeometryOps::signedArea(outline)));
    }
    if (p.starts_with("prop.")) return exactProp(element.props, property);
    if (p == "material" && (!element.material || element.material->empty()))
        if (auto plies = wallTypeMaterials(element, doc)) return plies;
    if (auto v = PropertyAccess::getProperty(element, property)) return v;
    return firstPropByLowerKey(element.props, p);
}

// User-perceived characters (extended grapheme clusters) of a UTF-8 text.
std::vector<icu::UnicodeString> characters(std::string_view text) {
    std::vector<icu::UnicodeString> out;
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        // Without break data, code points are the next best unit.
        for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) out.push_back(icu::UnicodeString(u.char32At(i)));
        return out;
    }
    it->setText(u);
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        out.push_back(icu::UnicodeString(u, start, end - start));
    return out;
}

bool isNumeric(const icu::UnicodeString& character) {
    return u_getIntPropertyValue(character.char32At(0), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The object with the id, read in place: a query visits every object of a
// drawing, and a copy of each would cost more than the test itself.
const Entity* entityWithID(std::int64_t id, const ZorvaDocument& doc) {
    const auto index = doc.entityIndex(id);
    return index ? &doc.entities[*index] : nullptr;
}

const BIMElement* elementWithID(std::int64_t id, const ZorvaDocument& doc) {
    const auto index = doc.elementIndex(id);
    return index ? &doc.elements[*index] : nullptr;
}

bool ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string lowered(std::string_view text) {
    if (!ascii(text)) return TextCase::lower(text);
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::optional<std::string> value(std::int64_t id, std::string_view property, const ZorvaDocument& doc) {
    if (const Entity* e = entityWithID(id, doc)) return entityValue(*e, property, doc);
    if (const BIMElement* element = elementWithID(id, doc)) return elementValue(*element, property, doc);
    return std::nullopt;
}

std::optional<std::string> typeName(std::int64_t id, const ZorvaDocument& doc) {
    if (const Entity* e = entityWithID(id, doc)) return e->typeName();
    if (const BIMElement* element = elementWithID(id, doc)) return element->typeName();
    return std::nullopt;
}

bool typeMatches(std::int64_t id, std::string_view typeWord, const ZorvaDocument& doc) {
    std::string word = lowered(typeWord);
    if (auto ifc = ifcTypes().find(word); ifc != ifcTypes().end()) word = ifc->second;
    if (word == "*" || word == "all" || word == "any") return true;
    const bool plural = word.size() > 1 && word.ends_with('s');
    const std::string singular = plural ? word.substr(0, word.size() - 1) : std::string();

    if (const Entity* e = entityWithID(id, doc)) {
        const std::string t = e->typeName();
        if (auto category = categories().find(word); category != categories().end())
            return category->second.contains(t);
        if (wildcard(t, word)) return true;
        auto synonym = typeSynonyms().find(word);
        if (synonym != typeSynonyms().end() ? synonym->second == t : word == t) return true;
        return plural && singular == t;
    }
    if (const BIMElement* element = elementWithID(id, doc)) {
        if (word == "element" || word == "elements" || word == "bim" || word == "building") return true;
        const std::string t = lowered(element->typeName());
        if (const auto* opening = std::get_if<OpeningGeom>(&element->geometry.value)) {
            const std::string kind = opening->kind == OpeningKind::door     ? "door"
                                     : opening->kind == OpeningKind::window ? "window"
                                                                            : "opening";
            if (word == kind || word == kind + "s") return true;
        }
        if (word == t || (plural && singular == t)) return true;
        return wildcard(t, word);
    }
    return false;
}

namespace {

// The wildcard match over single bytes, for texts where every byte is a
// user-perceived character: ASCII without carriage returns (CR LF is one
// character). Among ASCII characters only the digits are numeric.
bool asciiWildcard(std::string_view s, std::string_view p) {
    const std::size_t n = s.size(), m = p.size();
    std::vector<char> match((n + 1) * (m + 1), 0);
    auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    match[at(n, m)] = 1;
    for (std::size_t j = m; j-- > 0;) {
        const char c = p[j];
        for (std::size_t i = n + 1; i-- > 0;) {
            bool ok;
            if (c == '*') ok = match[at(i, j + 1)] || (i < n && match[at(i + 1, j)]);
            else if (i == n) ok = false;
            else if (c == '?') ok = match[at(i + 1, j + 1)];
            else if (c == '#') ok = s[i] >= '0' && s[i] <= '9' && match[at(i + 1, j + 1)];
            else ok = c == s[i] && match[at(i + 1, j + 1)];
            match[at(i, j)] = ok;
        }
    }
    return match[at(0, 0)];
}

}  // namespace

bool wildcard(std::string_view text, std::string_view pattern) {
    if (ascii(text) && ascii(pattern) && text.find('\r') == std::string_view::npos &&
        pattern.find('\r') == std::string_view::npos) {
        // Without wildcards the match is plain equality.
        if (pattern.find_first_of("*?#") == std::string_view::npos) return text == pattern;
        return asciiWildcard(text, pattern);
    }
    const std::vector<icu::UnicodeString> s = characters(text);
    const std::vector<icu::UnicodeString> p = characters(pattern);
    const std::size_t n = s.size(), m = p.size();
    // match[i][j]: the text from i matches the pattern from j. Filled from the
    // ends backwards, so each (text, pattern) position pair is decided once and
    // long user texts cannot exhaust the stack.
    std::vector<char> match((n + 1) * (m + 1), 0);
    auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    match[at(n, m)] = 1;
    for (std::size_t j = m; j-- > 0;) {
        for (std::size_t i = n + 1; i-- > 0;) {
            const icu::UnicodeString& c = p[j];
            bool ok;
            if (c == icu::UnicodeString(u'*')) ok = match[at(i, j + 1)] || (i < n && match[at(i + 1, j)]);
            else if (i == n) ok = false;
            else if (c == icu::UnicodeString(u'?')) ok = match[at(i + 1, j + 1)];
            else if (c == icu::UnicodeString(u'#')) ok = isNumeric(s[i]) && match[at(i + 1, j + 1)];
            else ok = c == s[i] && match[at(i + 1, j + 1)];
            match[at(i, j)] = ok;
        }
    }
    return match[at(0, 0)];
}

}  // namespace zorva::ObjectQuery
