#include "engine/Drafting/AnnotativeText.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Render/DraftingRenderer.h"

#include <cmath>

namespace zorva {

namespace Annotative {

namespace {

bool isMarked(const Entity& e) {
    const auto it = e.props.find("annotative");
    return it != e.props.end() && it->second == "1";
}

std::optional<double> paperHeightOf(const Entity& e) {
    const auto it = e.props.find("paperHeight");
    if (it == e.props.end()) return std::nullopt;
    const auto value = InputParser::readDecimal(it->second);
    if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
    return value;
}

bool differs(double a, double b) { return std::fabs(a - b) > 1e-9; }

}  // namespace

std::optional<double> factor(std::string_view scale) { return DraftRendering::scaleFactor(scale); }

double currentScale(const ZorvaDocument& doc) {
    const auto text = doc.variable("CANNOSCALE");
    if (!text) return 1;
    return factor(*text).value_or(1);
}

double modelHeight(double paper, const ZorvaDocument& doc) { return paper * currentScale(doc) / mm(doc.units); }

bool makeAnnotative(Entity& entity, const ZorvaDocument& doc) {
    double height = 0;
    if (const auto* t = entity.geometry.as<TextGeom>()) height = t->height;
    else if (const auto* l = entity.geometry.as<LeaderGeom>()) height = l->textHeight;
    else if (const auto* tb = entity.geometry.as<TableGeom>()) height = tb->textHeight;
    else return false;
    entity.props["annotative"] = "1";
    entity.props["paperHeight"] = fmt(height * mm(doc.units) / currentScale(doc), 8);
    return true;
}

std::vector<std::string> scaleList(const ZorvaDocument& doc) {
    std::vector<std::string> out;
    if (const auto text = doc.variable("SCALELIST"); text && !text->empty()) {
        for (std::size_t start = 0; start <= text->size();) {
            auto end = text->find(';', start);
            if (end == std::string::npos) end = text->size();
            if (end > start) out.push_back(text->substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    return std::vector<std::string>(defaultScales.begin(), defaultScales.end());
}

bool updateAll(ZorvaDocument& doc) {
    const double f = currentScale(doc);
    const double u = mm(doc.units);
    bool changed = false;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const Entity& e = doc.entities[i];
        if (!isMarked(e)) continue;
        const auto paper = paperHeightOf(e);
        if (!paper) continue;
        const double target = *paper * f / u;
        if (!std::isfinite(target)) continue;
        if (const auto* t = e.geometry.as<TextGeom>()) {
            if (!differs(t->height, target)) continue;
            doc.entities.mut(i).geometry.mut<TextGeom>()->height = target;
        } else if (const auto* l = e.geometry.as<LeaderGeom>()) {
            if (!differs(l->textHeight, target)) continue;
            doc.entities.mut(i).geometry.mut<LeaderGeom>()->textHeight = target;
        } else if (const auto* tb = e.geometry.as<TableGeom>()) {
            if (!differs(tb->textHeight, target)) continue;
            // No ratio from a zero (or unusable) height: the table stays.
            if (!(tb->textHeight > 0) || !std::isfinite(tb->textHeight)) continue;
            const double ratio = target / tb->textHeight;
            auto* table = doc.entities.mut(i).geometry.mut<TableGeom>();
            for (double& w : table->columnWidths) w *= ratio;
            table->rowHeight *= ratio;
            table->textHeight = target;
        } else {
            continue;
        }
        changed = true;
    }
    return changed;
}

}  // namespace Annotative

namespace AnnotativeText {

std::string key(std::string_view style) { return "TEXTSTYLEANNO:" + TextCase::upper(style); }

bool isAnnotative(std::string_view style, const ZorvaDocument& doc) { return doc.variable(key(style)) == "1"; }

void set(std::string_view style, bool annotative, ZorvaDocument& doc) {
    if (annotative) doc.setVariable(key(style), "1");
    else doc.variables.mut().erase(key(style));
}

bool anyStyle(const ZorvaDocument& doc) {
    const auto it = doc.variables->lower_bound("TEXTSTYLEANNO:");
    return it != doc.variables->end() && it->first.rfind("TEXTSTYLEANNO:", 0) == 0;
}

std::int64_t applyToNew(ZorvaDocument& doc, const std::set<std::int64_t>& old) {
    if (!anyStyle(doc) || doc.entities.empty()) return 0;
    const double u = mm(doc.units);
    std::int64_t count = 0;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const Entity& e = doc.entities[i];
        if (old.count(e.id) || e.props.count("annotative")) continue;
        const auto* text = e.geometry.as<TextGeom>();
        if (!text || !isAnnotative(text->style, doc)) continue;
        double basis = text->height;
        for (const TextStyle& s : doc.textStyles) {
            if (!TextCase::equalIgnoringCase(s.name, text->style)) continue;
            if (s.height > 0) basis = s.height;
            break;
        }
        Entity& edited = doc.entities.mut(i);
        edited.props["annotative"] = "1";
        edited.props["paperHeight"] = fmt(basis * u, 8);
        ++count;
    }
    if (count > 0) Annotative::updateAll(doc);
    return count;
}

}  // namespace AnnotativeText
}  // namespace zorva
