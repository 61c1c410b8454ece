// Dynamic block parameters, reference values and the variants they build.

#include "engine/Drafting/DynamicBlocks.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zorva::DynamicBlocks {

namespace {

std::optional<Param> dynamicParamFromText(std::string_view text) {
    const auto fields = splitText(text, '|', true);
    if (fields.size() != 5) return std::nullopt;
    const auto k = kind(fields[1]);
    const auto base = TextValues::number(fields[4]);
    if (!k || !base) return std::nullopt;
    auto numbersOf = [](std::string_view field) {
        std::vector<double> out;
        for (std::string_view piece : splitText(field, ','))
            if (auto v = TextValues::number(piece)) out.push_back(*v);
        return out;
    };
    const auto window = numbersOf(fields[2]);
    const auto vector = numbersOf(fields[3]);
    if (window.size() != 4 || vector.size() != 2) return std::nullopt;
    Param p;
    p.name = std::string(fields[0]);
    p.kind = *k;
    p.window = BBox2(std::vector<Vec2>{{window[0], window[1]}, {window[2], window[3]}});
    p.vector = {vector[0], vector[1]};
    p.base = *base;
    return p;
}

// The box a parameter's window is tested against.
BBox2 dynamicEntityBox(const Entity& e) {
    if (const auto* dim = e.geometry.as<DimensionGeom>()) {
        const std::size_t wanted = dim->kind == DimKind::angular || dim->kind == DimKind::arcLength ? 4 : 3;
        const std::size_t n = std::min(wanted, dim->points.size());
        return BBox2(std::vector<Vec2>(dim->points.begin(), dim->points.begin() + std::ptrdiff_t(n)));
    }
    if (const auto* c = e.geometry.as<CircleGeom>())
        return BBox2(c->center - Vec2{c->radius, c->radius}, c->center + Vec2{c->radius, c->radius});
    std::vector<Vec2> all;
    for (const auto& run : GeometryOps::tessellate(e.geometry)) all.insert(all.end(), run.begin(), run.end());
    return BBox2(all);
}

bool dynamicBoxInside(const BBox2& box, const BBox2& window) {
    return !box.isEmpty() && window.min.x <= box.min.x && window.min.y <= box.min.y && box.max.x <= window.max.x &&
           box.max.y <= window.max.y;
}

// Rounds half away from zero and caps at the most copies; none for a value
// that is no finite number.
std::optional<std::int64_t> dynamicArrayCount(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::round(value);
    return rounded >= double(kMostArrayCount) ? kMostArrayCount : std::int64_t(std::max(rounded, -1.0));
}

}  // namespace

std::string Param::text() const {
    return name + "|" + std::string(rawValue(kind)) + "|" + fmt(window.min.x, 9) + "," + fmt(window.min.y, 9) + "," +
           fmt(window.max.x, 9) + "," + fmt(window.max.y, 9) + "|" + fmt(vector.x, 9) + "," + fmt(vector.y, 9) + "|" +
           fmt(base, 9);
}

std::optional<Kind> kind(std::string_view raw) {
    for (Kind k : {Kind::stretch, Kind::array, Kind::constraint})
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

std::string_view rawValue(Kind kind) {
    switch (kind) {
    case Kind::stretch: return "stretch";
    case Kind::array: return "array";
    case Kind::constraint: return "constraint";
    }
    return "stretch";
}

std::string key(std::string_view block) { return "BDYNPARAMS:" + std::string(block); }

std::vector<Param> storedParams(std::string_view block, const ZorvaDocument& doc) {
    std::vector<Param> out;
    const std::string text = doc.variable(key(block)).value_or("");
    for (std::string_view piece : splitText(text, ';'))
        if (auto p = dynamicParamFromText(piece)) out.push_back(std::move(*p));
    return out;
}

std::vector<Param> params(std::string_view block, const ZorvaDocument& doc) {
    std::vector<Param> out = storedParams(block, doc);
    std::erase_if(out, [](const Param& p) { return p.kind == Kind::constraint; });
    return out;
}

void setParams(std::string_view block, const std::vector<Param>& list, ZorvaDocument& doc) {
    std::vector<std::string> texts;
    for (const Param& p : list)
        if (p.kind != Kind::constraint) texts.push_back(p.text());
    const std::string name = TextCase::upper(key(block));
    if (texts.empty())
        doc.variables.mut().erase(name);
    else
        doc.setVariable(name, joinTexts(texts, ";"));
}

Values values(std::string_view text) {
    Values out;
    for (std::string_view piece : splitText(text, ';')) {
        const std::size_t eq = piece.find('=');
        std::vector<std::string_view> parts;
        if (eq == std::string_view::npos) {
            parts.push_back(piece);
        } else {
            for (std::string_view part : {piece.substr(0, eq), piece.substr(eq + 1)})
                if (!part.empty()) parts.push_back(part);
        }
        if (parts.size() != 2) continue;
        const std::string_view name = trimBlanks(parts[0]);
        const auto value = TextValues::number(trimBlanks(parts[1]));
        if (!value) continue;
        out[std::string(name)] = *value;
    }
    return out;
}

Values values(const std::map<std::string, std::string>& props) {
    const auto it = props.find(std::string(valuesProp));
    return it == props.end() ? Values{} : values(it->second);
}

std::string valuesText(const Values& v) {
    std::vector<std::string> texts;
    for (const auto& [name, value] : v) texts.push_back(name + "=" + fmt(value, 9));
    return joinTexts(texts, ";");
}

std::string hash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    do {
        out.insert(out.begin(), digits[h % 36]);
        h /= 36;
    } while (h != 0);
    return out;
}

std::string variantName(std::string_view base, const Values& v) {
    return std::string(base) + "$D" + hash(valuesText(v));
}

std::vector<Entity> entities(const Block& block, const std::vector<Param>& list, const Values& v) {
    std::vector<Entity> content = block.entities;
    for (const Param& p : list) {
        if (p.kind != Kind::stretch) continue;
        const auto it = v.find(p.name);
        if (it == v.end()) continue;
        Vec2 direction{1, 0};
        if (!(p.vector.x == 0 && p.vector.y == 0)) {
            const double length = std::hypot(p.vector.x, p.vector.y);
            direction = length < 1e-9 ? Vec2{0, 0} : Vec2{p.vector.x / length, p.vector.y / length};
        }
        const double amount = it->second - p.base;
        const Vec2 by{direction.x * amount, direction.y * amount};
        if ((by.x == 0 && by.y == 0) || content.empty() || !std::isfinite(by.x) || !std::isfinite(by.y)) continue;
        for (Entity& e : content) {
            if (dynamicBoxInside(dynamicEntityBox(e), p.window))
                e.geometry = GeometryOps::transform(e.geometry, Transform2D::translation(by));
            else
                e.geometry = Modify::stretch(e.geometry, p.window, by);
        }
    }
    // Boxes are kept beside the content, a copy's box shifted with it, so
    // every array parameter tests each entity once and cheaply.
    std::vector<BBox2> boxes;
    boxes.reserve(content.size());
    for (const Entity& e : content) boxes.push_back(dynamicEntityBox(e));
    for (const Param& p : list) {
        if (p.kind != Kind::array) continue;
        const auto it = v.find(p.name);
        if (it == v.end()) continue;
        const auto count = dynamicArrayCount(it->second);
        if (!count || *count < 2) continue;
        std::vector<std::size_t> selection;
        for (std::size_t i = 0; i < content.size(); ++i)
            if (dynamicBoxInside(boxes[i], p.window)) selection.push_back(i);
        if (selection.empty() || content.size() >= kMostVariantEntities) continue;
        const std::size_t room = (kMostVariantEntities - content.size()) / selection.size();
        const std::int64_t copies = std::min<std::int64_t>(*count - 1, std::int64_t(room));
        content.reserve(content.size() + selection.size() * std::size_t(copies));
        boxes.reserve(content.size() + selection.size() * std::size_t(copies));
        for (std::int64_t k = 1; k <= copies; ++k) {
            const Vec2 by{p.vector.x * double(k), p.vector.y * double(k)};
            const Transform2D shift = Transform2D::translation(by);
            for (std::size_t i : selection) {
                Entity copy = content[i];
                copy.geometry = GeometryOps::transform(copy.geometry, shift);
                content.push_back(std::move(copy));
                boxes.push_back(BBox2(boxes[i].min + by, boxes[i].max + by));
            }
        }
    }
    return content;
}

bool apply(const std::optional<Values>& given, std::size_t index, ZorvaDocument& doc) {
    if (index >= doc.entities.size()) return false;
    const Entity& current = doc.entities[index];
    const auto* insert = current.geometry.as<InsertGeom>();
    if (!insert) return false;
    const auto baseIt = current.props.find(std::string(baseProp));
    const std::string base = baseIt != current.props.end() ? baseIt->second : insert->block;
    const auto blockIt = doc.blocks->find(base);
    if (blockIt == doc.blocks->end()) return false;
    const std::vector<Param> list = params(base, doc);
    Values effective;
    for (const auto& [name, value] : given.value_or(Values{})) {
        const bool differs = std::any_of(list.begin(), list.end(), [&](const Param& p) {
            return p.name == name && !(std::fabs(p.base - value) <= 1e-9);
        });
        if (differs) effective[name] = value;
    }
    if (effective.empty()) {
        Entity& e = doc.entities.mut(index);
        e.geometry.mut<InsertGeom>()->block = base;
        e.props.erase(std::string(baseProp));
        e.props.erase(std::string(valuesProp));
        return true;
    }
    const std::string text = valuesText(effective);
    const std::string variant = base + "$D" + hash(text);
    if (!doc.blocks->contains(variant)) {
        Block built;
        built.name = variant;
        built.basePoint = blockIt->second.basePoint;
        built.entities = entities(blockIt->second, list, effective);
        built.description = "Dynamic variant of " + base + ": " + text;
        doc.blocks.mut()[variant] = std::move(built);
    }
    Entity& e = doc.entities.mut(index);
    e.geometry.mut<InsertGeom>()->block = variant;
    e.props[std::string(baseProp)] = base;
    e.props[std::string(valuesProp)] = text;
    return true;
}

void regenerate(std::string_view block, ZorvaDocument& doc) {
    const std::string prefix = std::string(block) + "$D";
    auto& blocks = doc.blocks.mut();
    std::erase_if(blocks, [&](const auto& row) { return row.first.starts_with(prefix); });
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const auto& props = doc.entities[i].props;
        const auto it = props.find(std::string(baseProp));
        if (it == props.end() || it->second != block) continue;
        apply(values(props), i, doc);
    }
}

}  // namespace zorva::DynamicBlocks
