#include "engine/Commands/AssociativeArrays.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Drafting/PickFilter.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace zorva {

namespace {

constexpr std::string_view kGroupKey = "group";

std::optional<std::int64_t> readInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // Read as unsigned so that the most negative integer is representable.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    constexpr auto most = std::uint64_t(INT64_MAX);
    if (magnitude > most + (negative ? 1 : 0)) return std::nullopt;
    if (negative) return magnitude == most + 1 ? INT64_MIN : -std::int64_t(magnitude);
    return std::int64_t(magnitude);
}

// Decimal or exponent notation, "inf" and "nan" in any case, an optional sign.
std::optional<double> readArrayNumber(std::string_view s) {
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto at = text.find(separator);
        fields.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return fields;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

std::int64_t BIMArrayParams::count() const {
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(rows, columns, &product)) return product;
    return (rows < 0) != (columns < 0) ? INT64_MIN : INT64_MAX;
}

std::string BIMArrayParams::text() const {
    std::string out = std::to_string(rows) + ";" + std::to_string(columns) + ";" + fmt(rowSpacing, 9) + ";" +
                      fmt(columnSpacing, 9) + ";";
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(sources[i]);
    }
    return out;
}

std::optional<BIMArrayParams> BIMArrayParams::parse(std::string_view text) {
    const auto fields = split(text, ';');
    if (fields.size() != 5) return std::nullopt;
    const auto rows = readInteger(fields[0]);
    const auto columns = readInteger(fields[1]);
    const auto rowSpacing = readArrayNumber(fields[2]);
    const auto columnSpacing = readArrayNumber(fields[3]);
    if (!rows || !columns || !rowSpacing || !columnSpacing) return std::nullopt;
    BIMArrayParams p{*rows, *columns, *rowSpacing, *columnSpacing, {}};
    for (std::string_view piece : split(fields[4], ','))
        if (auto id = readInteger(piece)) p.sources.push_back(*id);
    return p;
}

void hashAppend(Hasher& h, const BIMArrayParams& v) {
    hashAppend(h, v.rows);
    hashAppend(h, v.columns);
    hashAppend(h, v.rowSpacing);
    hashAppend(h, v.columnSpacing);
    hashAppend(h, v.sources);
}

namespace BIMArrays {

namespace {

std::string variableName(std::string_view name) { return std::string(variablePrefix) + std::string(name); }

std::optional<std::string> groupOf(const ZorvaDocument& doc, std::int64_t id) {
    const std::map<std::string, std::string>* props = nullptr;
    if (auto i = doc.entityIndex(id))
        props = &doc.entities[*i].props;
    else if (auto j = doc.elementIndex(id))
        props = &doc.elements[*j].props;
    if (!props) return std::nullopt;
    auto it = props->find(std::string(kGroupKey));
    if (it == props->end()) return std::nullopt;
    return it->second;
}

void setGroup(ZorvaDocument& doc, std::int64_t id, const std::string& name) {
    if (auto i = doc.entityIndex(id))
        doc.entities.mut(*i).props[std::string(kGroupKey)] = name;
    else if (auto j = doc.elementIndex(id))
        doc.elements.mut(*j).props[std::string(kGroupKey)] = name;
}

// The cell counts as placed: each at least 1, together at most mostCells.
std::optional<std::pair<std::int64_t, std::int64_t>> gridOf(std::int64_t rows, std::int64_t columns) {
    const std::int64_t r = std::max<std::int64_t>(1, rows), c = std::max<std::int64_t>(1, columns);
    if (r > mostCells || c > mostCells || r * c > mostCells) return std::nullopt;
    return std::pair{r, c};
}

// The farthest cell's offset is a finite number, so every copy lands on
// finite coordinates.
bool offsetsFinite(std::int64_t rows, std::int64_t columns, double rowSpacing, double columnSpacing) {
    return std::isfinite(double(rows - 1) * rowSpacing) && std::isfinite(double(columns - 1) * columnSpacing) &&
           std::isfinite(rowSpacing) && std::isfinite(columnSpacing);
}

// "*BA1", "*BA2", ...: the first that names no group (ignoring case) and has
// no BIMARRAY variable left over.
std::string freeName(const ZorvaDocument& doc) {
    std::set<std::string> taken;
    const auto note = [&](const std::map<std::string, std::string>& props) {
        if (auto it = props.find(std::string(kGroupKey)); it != props.end()) taken.insert(TextCase::folded(it->second));
    };
    for (const Entity& e : doc.entities) note(e.props);
    for (const BIMElement& el : doc.elements) note(el.props);
    // Each object can take at most one name, so this ends within that many tries.
    for (std::int64_t n = 1;; ++n) {
        std::string name = "*BA" + std::to_string(n);
        if (!taken.count(TextCase::folded(name)) && !doc.variable(variableName(name))) return name;
    }
}

// Openings whose host wall is one of the ids.
std::vector<std::int64_t> hostedOpenings(const ZorvaDocument& doc, const std::set<std::int64_t>& walls) {
    std::vector<std::int64_t> out;
    for (const BIMElement& el : doc.elements)
        if (const auto* g = std::get_if<OpeningGeom>(&el.geometry.value); g && walls.count(g->hostWall))
            out.push_back(el.id);
    return out;
}

void tagMembers(Editor& editor, const std::vector<std::int64_t>& ids, const std::string& name) {
    if (ids.empty()) return;
    ZorvaDocument doc = editor.doc();
    for (std::int64_t id : ids) setGroup(doc, id, name);
    editor.setDoc(std::move(doc));
}

}  // namespace

std::optional<std::string> bimArrayName(const ZorvaDocument& doc, std::int64_t id) {
    auto group = groupOf(doc, id);
    if (!group || !doc.variable(variableName(*group))) return std::nullopt;
    return group;
}

std::optional<BIMArrayParams> bimArrayParams(const ZorvaDocument& doc, std::string_view name) {
    auto text = doc.variable(variableName(name));
    if (!text) return std::nullopt;
    return BIMArrayParams::parse(*text);
}

std::vector<std::int64_t> bimArrayMembers(const ZorvaDocument& doc, std::string_view name) {
    std::vector<std::int64_t> out;
    const auto member = [&](const std::map<std::string, std::string>& props) {
        auto it = props.find(std::string(kGroupKey));
        return it != props.end() && it->second == name;
    };
    for (const Entity& e : doc.entities)
        if (member(e.props)) out.push_back(e.id);
    for (const BIMElement& el : doc.elements)
        if (member(el.props)) out.push_back(el.id);
    return out;
}

std::vector<std::int64_t> placeBIMArrayCopies(Editor& editor, const BIMArrayParams& params) {
    const auto grid = gridOf(params.rows, params.columns);
    if (!grid || !offsetsFinite(grid->first, grid->second, params.rowSpacing, params.columnSpacing)) return {};

    // The copies are made in a scratch drawing that holds only what copying
    // reads: the sources, the openings of source walls and the hosts of
    // source openings. Copying into the whole drawing would look up each new
    // copy by id, re-indexing every object once per cell. The scratch shares
    // the id counter and the tables, so its copies carry their final ids.
    const ZorvaDocument& whole = editor.doc();
    const std::set<std::int64_t> sources(params.sources.begin(), params.sources.end());
    std::set<std::int64_t> hosts;
    for (std::int64_t id : params.sources)
        if (auto el = whole.element(id))
            if (const auto* g = std::get_if<OpeningGeom>(&el->geometry.value)) hosts.insert(g->hostWall);
    std::vector<Entity> entities;
    std::vector<BIMElement> elements;
    for (const Entity& e : whole.entities)
        if (sources.count(e.id)) entities.push_back(e);
    for (const BIMElement& el : whole.elements) {
        const auto* g = std::get_if<OpeningGeom>(&el.geometry.value);
        if (sources.count(el.id) || hosts.count(el.id) || (g && sources.count(g->hostWall))) elements.push_back(el);
    }
    ZorvaDocument scratch = whole;
    scratch.entities = SharedList<Entity>(std::move(entities));
    scratch.elements = SharedList<BIMElement>(std::move(elements));
    const std::size_t entityBase = scratch.entities.size(), elementBase = scratch.elements.size();

    std::vector<std::int64_t> made;
    for (std::int64_t r = 0; r < grid->first; ++r) {
        for (std::int64_t c = 0; c < grid->second; ++c) {
            if (r == 0 && c == 0) continue;  // the sources' own cell
            scratch.nextID = std::max(scratch.nextID, editor.doc().nextID);
            const Vec2 offset{double(c) * params.columnSpacing, double(r) * params.rowSpacing};
            ObjectEdits::transformObjects(scratch, params.sources, Transform2D::translation(offset), true);

            // Copies are appended, so what lies past the scratch's own
            // objects is new: elements first, then entities.
            ZorvaDocument doc = editor.doc();
            for (std::size_t i = elementBase; i < scratch.elements.size(); ++i) {
                made.push_back(scratch.elements[i].id);
                doc.elements.push_back(scratch.elements[i]);
            }
            for (std::size_t i = entityBase; i < scratch.entities.size(); ++i) {
                made.push_back(scratch.entities[i].id);
                doc.entities.push_back(scratch.entities[i]);
            }
            doc.nextID = std::max(doc.nextID, scratch.nextID);
            doc.layers = scratch.layers;  // a copy's missing layer is created
            editor.setDoc(std::move(doc));
            while (scratch.elements.size() > elementBase) scratch.elements.erase(scratch.elements.size() - 1);
            while (scratch.entities.size() > entityBase) scratch.entities.erase(scratch.entities.size() - 1);
        }
    }
    return made;
}

std::optional<std::string> createBIMArray(Editor& editor, const std::vector<std::int64_t>& ids, std::int64_t rows,
                                          std::int64_t columns, double rowSpacing, double columnSpacing) {
    std::vector<std::int64_t> sources;
    std::set<std::int64_t> seen;
    for (std::int64_t id : ids)
        if (Picking::isSelectable(editor.doc(), id) && seen.insert(id).second) sources.push_back(id);
    if (sources.empty() || rows < 1 || columns < 1) return std::nullopt;
    const auto grid = gridOf(rows, columns);
    if (!grid || rows * columns < 2 || !offsetsFinite(rows, columns, rowSpacing, columnSpacing)) return std::nullopt;

    const std::string name = freeName(editor.doc());
    const BIMArrayParams params{rows, columns, rowSpacing, columnSpacing, sources};
    const std::vector<std::int64_t> copies = placeBIMArrayCopies(editor, params);

    std::vector<std::int64_t> members = sources;
    members.insert(members.end(), copies.begin(), copies.end());
    tagMembers(editor, members, name);
    // Doors and windows of a source wall join even when they were not chosen.
    tagMembers(editor, hostedOpenings(editor.doc(), seen), name);

    ZorvaDocument doc = editor.doc();
    doc.setVariable(variableName(name), params.text());
    editor.setDoc(std::move(doc));
    return name;
}

std::int64_t updateBIMArray(Editor& editor, std::string_view name, std::optional<std::int64_t> rows,
                            std::optional<std::int64_t> columns, std::optional<double> rowSpacing,
                            std::optional<double> columnSpacing) {
    const auto stored = bimArrayParams(editor.doc(), name);
    if (!stored) return 0;
    BIMArrayParams next = *stored;
    std::erase_if(next.sources, [&](std::int64_t id) { return !editor.doc().contains(id); });
    if (next.sources.empty()) return 0;
    if (rows) next.rows = std::max<std::int64_t>(1, *rows);
    if (columns) next.columns = std::max<std::int64_t>(1, *columns);
    if (rowSpacing) next.rowSpacing = *rowSpacing;
    if (columnSpacing) next.columnSpacing = *columnSpacing;
    // Judged on the grid that is placed, so a stored count below 1 cannot
    // let the other one past the limit.
    const auto grid = gridOf(next.rows, next.columns);
    if (!grid || !offsetsFinite(grid->first, grid->second, next.rowSpacing, next.columnSpacing)) return 0;

    const std::string arrayName(name);
    std::set<std::int64_t> keep(next.sources.begin(), next.sources.end());
    const std::set<std::int64_t> sourceSet = keep;
    for (std::int64_t id : hostedOpenings(editor.doc(), sourceSet)) keep.insert(id);
    std::set<std::int64_t> doomed;
    for (std::int64_t id : bimArrayMembers(editor.doc(), arrayName))
        if (!keep.count(id)) doomed.insert(id);
    if (!doomed.empty()) {
        ZorvaDocument doc = editor.doc();
        doc.remove(doomed);
        editor.setDoc(std::move(doc));
    }

    tagMembers(editor, placeBIMArrayCopies(editor, next), arrayName);

    ZorvaDocument doc = editor.doc();
    doc.setVariable(variableName(arrayName), next.text());
    editor.setDoc(std::move(doc));
    return std::int64_t(bimArrayMembers(editor.doc(), arrayName).size());
}

bool explodeBIMArray(Editor& editor, std::string_view name) {
    const std::string key = variableName(name);
    if (!editor.doc().variable(key)) return false;

    ZorvaDocument doc = editor.doc();
    const auto inGroup = [&](const std::map<std::string, std::string>& props) {
        auto it = props.find(std::string(kGroupKey));
        return it != props.end() && TextCase::equalIgnoringCase(it->second, name);
    };
    for (std::size_t i = 0; i < doc.entities.size(); ++i)
        if (inGroup(doc.entities[i].props)) doc.entities.mut(i).props.erase(std::string(kGroupKey));
    for (std::size_t i = 0; i < doc.elements.size(); ++i)
        if (inGroup(doc.elements[i].props)) doc.elements.mut(i).props.erase(std::string(kGroupKey));
    for (std::string_view prefix : {"GROUPDESC:", "GROUPUNSEL:"})
        doc.variables.mut().erase(TextCase::upper(std::string(prefix) + std::string(name)));
    editor.setDoc(std::move(doc));

    doc = editor.doc();
    doc.variables.mut().erase(TextCase::upper(key));
    editor.setDoc(std::move(doc));
    return true;
}

}  // namespace BIMArrays
}  // namespace zorva
