#include "engine/Drafting/SelectSimilar.h"

#include "engine/Math/TextCase.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <optional>
#include <string>

namespace zorva::ObjectQuery {

namespace {

std::optional<std::string> styleKey(const Entity& e) {
    if (const auto* t = e.geometry.as<TextGeom>()) return t->style;
    if (const auto* d = e.geometry.as<DimensionGeom>()) return d->style;
    if (const auto* h = e.geometry.as<HatchGeom>()) return h->pattern;
    return std::nullopt;
}

std::optional<std::string> nameKey(const Entity& e) {
    if (const auto* i = e.geometry.as<InsertGeom>()) return i->block;
    if (const auto* i = e.geometry.as<ImageGeom>()) return i->path;
    return std::nullopt;
}

// The stored text, not its number: "1" and "1.0" differ on purpose.
std::string ltscale(const Entity& e) {
    auto it = e.props.find("ltscale");
    return it == e.props.end() ? "1" : it->second;
}

bool similarEntities(const Entity& a, const Entity& b, SimilarMode mode) {
    if (a.typeName() != b.typeName()) return false;
    if (mode.contains(SimilarMode::color) && !(a.color == b.color)) return false;
    if (mode.contains(SimilarMode::layer) && !TextCase::equalIgnoringCase(a.layer, b.layer)) return false;
    if (mode.contains(SimilarMode::linetype) &&
        !TextCase::equalIgnoringCase(a.linetype.value_or("ByLayer"), b.linetype.value_or("ByLayer")))
        return false;
    if (mode.contains(SimilarMode::ltscale) && ltscale(a) != ltscale(b)) return false;
    if (mode.contains(SimilarMode::lineweight) && a.lineweight != b.lineweight) return false;
    if (mode.contains(SimilarMode::style) && styleKey(a) != styleKey(b)) return false;
    if (mode.contains(SimilarMode::name) && nameKey(a) != nameKey(b)) return false;
    return true;
}

// Elements compare layers exactly, unlike entities: their layers come from
// element types, not from what a user typed.
bool similarElements(const BIMElement& a, const BIMElement& b, SimilarMode mode) {
    if (a.typeName() != b.typeName()) return false;
    if (mode.contains(SimilarMode::layer) && a.layer != b.layer) return false;
    if (mode.contains(SimilarMode::name) && a.name != b.name) return false;
    if (mode.contains(SimilarMode::style) && a.material != b.material) return false;
    return true;
}

}  // namespace

bool similar(std::int64_t reference, std::int64_t candidate, SimilarMode mode, const ZorvaDocument& doc) {
    if (auto a = doc.entity(reference)) {
        auto b = doc.entity(candidate);
        return b && similarEntities(*a, *b, mode);
    }
    if (auto a = doc.element(reference)) {
        auto b = doc.element(candidate);
        return b && similarElements(*a, *b, mode);
    }
    return false;
}

}  // namespace zorva::ObjectQuery
