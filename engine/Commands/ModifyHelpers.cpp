#include "engine/Commands/ModifyHelpers.h"

#include "engine/Commands/InputParser.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Drafting/ConstructionLines.h"
#include "engine/Drafting/ElementOutlines.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"

#include <cmath>
#include <limits>
#include <set>

namespace zorva::ModifyHelpers {

// ---- replacing an entity ----

std::vector<std::int64_t> replaceEntity(Editor& editor, std::int64_t id, const std::vector<Geometry>& geometries) {
    const auto index = editor.doc().entityIndex(id);
    if (!index) return {};
    if (geometries.empty()) {
        editor.editDoc([&](ZorvaDocument& d) { d.remove({id}); });
        return {};
    }

    const Entity old = editor.doc().entities[*index];
    // Only a tagged line has far ends; every other entity (a tagged one whose
    // geometry is no line included) passes its props on untouched.
    const std::vector<Vec2> far = ConstructionLines::farEnds(old);
    auto shaped = [&](const Geometry& g) -> ConstructionLines::Reclassified {
        if (far.empty()) return {g, std::nullopt};
        return ConstructionLines::reclassify(g, far);
    };
    auto tag = [&](Entity& e, std::optional<ConstructionLines::Kind> kind) {
        const std::string key(ConstructionLines::prop);
        if (kind)
            e.props[key] = std::string(enumName(*kind));
        else
            e.props.erase(key);
    };

    const auto first = shaped(geometries.front());
    editor.editDoc([&](ZorvaDocument& d) { d.entities.mut(*d.entityIndex(id)).geometry = first.geometry; });
    if (!far.empty()) editor.editDoc([&](ZorvaDocument& d) { tag(d.entities.mut(*d.entityIndex(id)), first.kind); });

    std::vector<std::int64_t> result{id};
    for (std::size_t i = 1; i < geometries.size(); ++i) {
        const auto piece = shaped(geometries[i]);
        Entity e = old;
        e.geometry = piece.geometry;
        if (!far.empty()) tag(e, piece.kind);
        std::int64_t added = 0;
        editor.editDoc([&](ZorvaDocument& d) { added = d.add(std::move(e)); });
        result.push_back(added);
    }
    return result;
}

// ---- bounds and edges ----

BBox2 selectionBounds(const ZorvaDocument& doc, const std::vector<std::int64_t>& ids) {
    BBox2 box = BBox2::empty;
    for (std::int64_t id : ids) {
        BBox2 part;
        if (auto i = doc.entityIndex(id))
            part = GeometryOps::bounds(doc.entities[*i].geometry, &doc);
        else if (auto j = doc.elementIndex(id))
            part = BBox2(CommandHelpers::footprint(doc.elements[*j], doc));
        else
            continue;
        box.add(part);  // an empty part is skipped
    }
    if (box.isEmpty()) return BBox2({0, 0}, {0, 0});
    return box;
}

BBox2 selectionBounds(const Editor& editor, const std::vector<std::int64_t>& ids) {
    return selectionBounds(editor.doc(), ids);
}

std::vector<Geometry> curveGeometries(const ZorvaDocument& doc, const std::optional<std::vector<std::int64_t>>& ids,
                                      std::optional<std::int64_t> excluding) {
    std::optional<std::set<std::int64_t>> wanted;
    if (ids) wanted.emplace(ids->begin(), ids->end());
    std::vector<Geometry> out;
    for (const Entity& e : doc.entities) {
        if (excluding && e.id == *excluding) continue;
        if (wanted && !wanted->count(e.id)) continue;
        if (auto layer = doc.layer(e.layer); layer && (!layer->visible || layer->frozen)) continue;
        switch (e.geometry.kind()) {
        case Geometry::Kind::text:
        case Geometry::Kind::hatch:
        case Geometry::Kind::image:
        case Geometry::Kind::table:
        case Geometry::Kind::solid: continue;
        default: out.push_back(e.geometry);
        }
    }
    return out;
}

std::vector<Geometry> curveGeometries(const Editor& editor, const std::optional<std::vector<std::int64_t>>& ids,
                                      std::optional<std::int64_t> excluding) {
    return curveGeometries(editor.doc(), ids, excluding);
}

// ---- whole number or keyword ----

namespace {

// 2^63 is exact in a double: a value in [-2^63, 2^63) converts without overflow.
std::optional<std::int64_t> toInt64(double v) {
    if (!std::isfinite(v) || v < -9223372036854775808.0 || v >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

// Optional sign, then decimal digits and nothing else.
std::optional<std::int64_t> readWholeNumber(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    // Accumulated negatively so that the most negative value fits.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        const int digit = text[i] - '0';
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == lowest) return std::nullopt;
    return -value;
}

}  // namespace

Task<IntegerOrKeyword> getIntegerOrKeyword(Editor& editor, std::string message,
                                           std::optional<std::int64_t> defaultValue,
                                           std::vector<std::string> keywords) {
    InputRequest req;
    req.message = std::move(message);
    req.kinds = {InputRequest::Kind::integer, InputRequest::Kind::keyword};
    req.keywords = keywords;
    if (defaultValue) req.defaultValue = std::to_string(*defaultValue);
    req.allowEmpty = true;
    CommandInput answer = co_await editor.ask(std::move(req));
    switch (answer.kind()) {
    case CommandInput::Case::cancel: throw CommandError::cancelled();
    case CommandInput::Case::number: co_return IntegerOrKeyword{toInt64(std::round(*answer.asNumber())), std::nullopt};
    case CommandInput::Case::keyword: co_return IntegerOrKeyword{std::nullopt, *answer.asKeyword()};
    case CommandInput::Case::text: {
        const std::string& t = *answer.asText();
        if (auto k = InputParser::matchKeyword(t, keywords)) co_return IntegerOrKeyword{std::nullopt, *k};
        co_return IntegerOrKeyword{readWholeNumber(t), std::nullopt};
    }
    default: co_return IntegerOrKeyword{defaultValue, std::nullopt};
    }
}

bool allFinite(const std::vector<Geometry>& geometries) {
    for (const Geometry& g : geometries)
        if (!GeometryOps::isFinite(g)) return false;
    return true;
}

// ---- remembered numbers ----

std::optional<double> numberVariable(const ZorvaDocument& doc, std::string_view name) {
    const auto text = doc.variable(name);
    if (!text) return std::nullopt;
    const auto value = InputParser::readDecimal(*text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

void storeNumberVariable(Editor& editor, std::string_view name, double value) {
    const std::string text = fmt(value, 4);
    editor.editDoc([&](ZorvaDocument& d) { d.setVariable(name, text); });
}

}  // namespace zorva::ModifyHelpers
