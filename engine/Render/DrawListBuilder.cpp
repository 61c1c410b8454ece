// The draw list of a document: the pipeline from a document and options to
// entries. Each step is one line here; the drawing itself is in
// PlanRepresentation (elements) and DraftingItems.cpp (entities).

#include "engine/Render/DrawListBuilder.h"

#include "engine/BIM/BIMContext.h"
#include "engine/BIM/BIMUpdaters.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/ModelSets.h"
#include "engine/Model/Phasing.h"
#include "engine/Render/Drafter.h"
#include "engine/Render/HatchPatterns.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/RenderHooks.h"

#include <algorithm>

namespace zorva::DrawListBuilder {

namespace {

using DrawListDetail::Drafter;

// Phase graphics: existing work halftone, demolished work dashed and tinted.
std::vector<DrawItem> phaseStyled(std::vector<DrawItem> items, const Phasing::Style& style, const ZorvaDocument& doc,
                                  const DrawOptions& options) {
    if (!style.halftone && !style.dashed && !style.tint) return items;
    auto recolor = [&](RGBA c) {
        if (style.tint) c = RGBA(style.tint->r, style.tint->g, style.tint->b, c.a);
        if (style.halftone) c = RGBA(c.r + (0.55 - c.r) * 0.55, c.g + (0.55 - c.g) * 0.55, c.b + (0.55 - c.b) * 0.55, c.a);
        return c;
    };
    for (auto& item : items) {
        if (auto* s = item.asStroke()) {
            s->style.color = recolor(s->style.color);
            if (style.halftone) s->style.lineweight = std::min(s->style.lineweight, 0.18);
            if (style.dashed) s->style.dash = PlanRepresentation::hiddenDash(doc, options);
        } else if (auto* f = item.asFill()) {
            f->color = recolor(f->color);
        } else if (auto* t = item.asText()) {
            t->color = recolor(t->color);
        }
    }
    return items;
}

// Rooms and floors lie beneath the rest of the plan.
bool beneath(const BIMElement& e) {
    const auto kind = e.geometry.kind();
    return kind == BIMGeometry::Case::space || kind == BIMGeometry::Case::slab;
}

bool onOtherLevel(const Entity& e, const DrawOptions& options) {
    if (!options.level) return false;
    auto it = e.props.find("level");
    if (it == e.props.end()) return false;
    const auto level = TextValues::integer(it->second);
    return level && *level != *options.level;
}

void append(std::vector<DrawEntry>& out, std::vector<DrawEntry> more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

class Build {
public:
    Build(const ZorvaDocument& doc, const DrawOptions& options)
        : doc_(doc), options_(options), hooks_(RenderServices::hooks()), drafter_(doc_, options_),
          modelSets_(ModelSets::active(doc_)), phasing_(Phasing::isActive(doc_)),
          phaseFilter_(phasing_ ? Phasing::filter(doc_) : Phasing::Filter::all),
          views_(!doc_.views.empty() || !doc_.scopeBoxes.empty()) {
        if (hooks_.viewRange) rangePass_ = hooks_.viewRange(doc_, options_);
        if (hooks_.graphicOverride) overridePass_ = hooks_.graphicOverride(doc_);
    }

    std::vector<DrawEntry> run() {
        std::vector<DrawEntry> out;
        const auto ctx = PlanRepresentation::context(doc_);
        if (hooks_.underlayEntries && options_.level) append(out, hooks_.underlayEntries(doc_, *ctx, options_));
        if (options_.showElements) elements(*ctx, out);
        entities(out);
        if (hooks_.constraintEntries) append(out, hooks_.constraintEntries(doc_, options_));
        if (hooks_.revealEntries) append(out, hooks_.revealEntries(doc_, options_));
        if (options_.level && hooks_.applyView) out = hooks_.applyView(std::move(out), doc_, options_);
        return out;
    }

private:
    // What lies beyond on other levels first, then the level's own; rooms
    // and floors beneath the rest in each.
    void elements(const BIMContext& ctx, std::vector<DrawEntry>& out) {
        const bool others = options_.level && rangePass_.otherLevels;
        // Which elements the plan's level shows as its own, asked once each.
        std::vector<char> here;
        if (options_.level) {
            here.reserve(doc_.elements.size());
            for (const BIMElement& e : doc_.elements)
                here.push_back(hooks_.shownOnLevel ? hooks_.shownOnLevel(e, *options_.level, doc_, ctx)
                                                   : e.level == *options_.level);
        }
        for (bool own : {false, true}) {
            if (!own && !others) continue;
            for (bool under : {true, false}) {
                std::size_t i = 0;
                for (const BIMElement& e : doc_.elements) {
                    const bool mine = here.empty() || here[i];
                    ++i;
                    if (beneath(e) == under && mine == own) element(e, ctx, out);
                }
            }
        }
    }

    static bool restyled(const ElementPass& pass, const BIMElement& e, std::vector<DrawItem>& items) {
        if (!pass.restyle) return true;
        auto kept = pass.restyle(e, std::move(items));
        if (!kept) return false;
        items = std::move(*kept);
        return true;
    }

    void element(const BIMElement& e, const BIMContext& ctx, std::vector<DrawEntry>& out) {
        if (!drafter_.layerShown(e.layer)) return;
        if (modelSets_ && !ModelSets::isShown(e.props, doc_)) return;
        Phasing::Status status = Phasing::Status::new_;
        if (phasing_) {
            status = Phasing::status(e.props, doc_);
            if (!Phasing::visible(status, phaseFilter_)) return;
        }
        if (options_.reflectedCeiling && hooks_.shownInReflectedCeiling && !hooks_.shownInReflectedCeiling(e)) return;
        auto items = PlanRepresentation::styled(e, PlanRepresentation::categoryItems(e, ctx, options_), doc_);
        if (!restyled(rangePass_, e, items) || !restyled(overridePass_, e, items)) return;
        if (phasing_) items = phaseStyled(std::move(items), Phasing::style(status, phaseFilter_), doc_, options_);
        if (!items.empty()) out.emplace_back(e.id, std::move(items));
    }

    void entities(std::vector<DrawEntry>& out) {
        for (const Entity& e : doc_.entities) {
            if (onOtherLevel(e, options_) || !drafter_.layerShown(e.layer)) continue;
            if (modelSets_ && !ModelSets::isShown(e.props, doc_)) continue;
            if (views_ && hooks_.shownInView && !hooks_.shownInView(e, doc_)) continue;
            if (hooks_.siteLive) entity(hooks_.siteLive(e, doc_), out);
            else entity(e, out);
        }
    }

    void entity(const Entity& e, std::vector<DrawEntry>& out) {
        auto items = drafter_.items(e, Inherit{});
        if (hooks_.siteExtraItems) {
            auto extra = hooks_.siteExtraItems(e, doc_, options_);
            items.insert(items.end(), extra.begin(), extra.end());
        }
        if (hooks_.shaftItems && !items.empty()) {
            auto cross = hooks_.shaftItems(e, drafter_.colorOf(e));
            items.insert(items.end(), cross.begin(), cross.end());
        }
        if (!items.empty()) out.emplace_back(e.id, std::move(items));
    }

    const ZorvaDocument& doc_;
    const DrawOptions& options_;
    const RenderHooks& hooks_;
    Drafter drafter_;
    bool modelSets_;
    bool phasing_;
    Phasing::Filter phaseFilter_;
    bool views_;
    ElementPass rangePass_;
    ElementPass overridePass_;
};

}  // namespace

std::vector<DrawEntry> entries(const ZorvaDocument& source, const DrawOptions& requested) {
    const auto& hooks = RenderServices::hooks();
    // The document drawn: updaters run, then the view's own document.
    ZorvaDocument doc = BIMUpdaters::regenerated(source);
    if (hooks.viewDocument) doc = hooks.viewDocument(doc);
    DrawOptions options = requested;
    // A reflected ceiling plan looks up: ceilings shown, the rest as the view asks.
    if (doc.variable("RCP") == "1") {
        options.reflectedCeiling = true;
        options.showCeilings = true;
    }
    // Patterns the drawing brings along, for a document that no editor has registered.
    HatchPatterns::registerPatterns(doc);
    return Build(doc, options).run();
}

}  // namespace zorva::DrawListBuilder
