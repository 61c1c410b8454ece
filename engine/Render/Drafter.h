#pragma once
// Internal to the draw list builder: drawing drafting entities with the
// lookups of one build (layers, line types, drawing variables) kept.

#include "engine/Model/Document.h"
#include "engine/Render/DrawListBuilder.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorva::DrawListDetail {

class Drafter {
public:
    Drafter(const ZorvaDocument& doc, const DrawOptions& options);

    // The entity's items, from a fresh item budget.
    std::vector<DrawItem> items(const Entity& entity, const DrawListBuilder::Inherit& inherit);
    // Visible and thawed, and plotted when drawing for paper; a layer the
    // table does not hold shows.
    bool layerShown(const std::string& name);
    // The colour a top-level entity is drawn in (paper ink for paper).
    RGBA colorOf(const Entity& entity);

    const ZorvaDocument& doc() const { return doc_; }
    const DrawOptions& options() const { return options_; }

private:
    struct LayerInfo {
        std::optional<Layer> row;
        bool shown = true;
    };
    using Attributes = std::map<std::string, std::string>;

    const LayerInfo& layer(const std::string& name);
    std::vector<double> dashOf(std::string_view linetype, double scale);
    // The entity's line type name (its own, its layer's, or the reference's
    // for ByBlock); valid while the entity, the layer cache and `inherit` live.
    std::string_view linetypeName(const Entity& entity, const LayerInfo& layer, const DrawListBuilder::Inherit& inherit);

    void draw(const Entity& entity, const DrawListBuilder::Inherit& inherit, const Attributes* attributes,
              std::vector<DrawItem>& out);
    void drawEntity(const Entity& entity, RGBA color, const StrokeStyle& pen, const Attributes* attributes,
                    std::vector<DrawItem>& out);
    void drawGeometry(const Entity& entity, RGBA color, const StrokeStyle& pen, const Attributes* attributes,
                      std::vector<DrawItem>& out);
    // `inner` is what the reference passes to its contents.
    void drawInsert(const InsertGeom& insert, const DrawListBuilder::Inherit& inner, const StrokeStyle& pen,
                    std::vector<DrawItem>& out);
    void drawHatch(const Entity& entity, const HatchGeom& hatch, RGBA color, const StrokeStyle& pen,
                   std::vector<DrawItem>& out);
    void drawDimension(const DimensionGeom& dim, RGBA color, const StrokeStyle& pen, std::vector<DrawItem>& out);
    void drawTable(const TableGeom& table, RGBA color, const StrokeStyle& pen, std::vector<DrawItem>& out);
    bool attributeShown(const Entity& entity) const;

    const ZorvaDocument& doc_;
    DrawOptions options_;
    double ltscale_ = 1;
    int attmode_ = 1;
    std::size_t budget_ = 0;
    Transform2D place_;  // block frame to drawing, for the contents being drawn
    std::unordered_map<std::string, LayerInfo> layers_;
    // Looked up by string_view without a copy of the key.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::optional<Linetype>, NameHash, std::equal_to<>> linetypes_;
};

}  // namespace zorva::DrawListDetail
