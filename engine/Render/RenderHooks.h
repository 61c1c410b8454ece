#pragma once
// Services of later layers that the draw list calls: annotation rendering,
// project views, visibility overrides, document updaters, site and detail
// components. The draw list must not depend on them, so each is a hook that
// the layer providing it fills once at start-up, before any thread builds a
// draw list; tests may swap the table and put it back. An empty hook means
// the service is not linked in, and the builder does the plainest thing that
// still draws the object (named beside each hook).

#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct Entity;
struct BIMElement;
struct ZorvaDocument;
struct SolidGeom;
class BIMContext;

// How one draw list restyles building elements.
struct ElementPass {
    // None leaves the element out; else its items, restyled. Empty: unchanged.
    std::function<std::optional<std::vector<DrawItem>>(const BIMElement&, std::vector<DrawItem>)> restyle;
    // Elements of other levels are offered as well, and drawn beneath the
    // level's own (a plan sees what lies below its bottom).
    bool otherLevels = false;
};

// One plan line of a family instance, placed: an outline (closed) or a
// symbolic line, dashed or not.
struct FamilyPlanLine {
    std::vector<Vec2> points;
    bool closed = false;
    bool dashed = false;
};

struct RenderHooks {
    // ---- the document drawn --------------------------------------------------
    // (The associative updaters reach the draw list through
    // BIMUpdaters::regenerated, as they reach the mesh builder.)
    // The document a draw list shows: the drafting view being edited, or the
    // copy with the view template of VIEWTEMPLATE applied. Fallback: as it is.
    std::function<ZorvaDocument(const ZorvaDocument&)> viewDocument;

    // ---- entries around the objects ----------------------------------------
    // Another level drawn faintly beneath the plan. Fallback: none.
    std::function<std::vector<DrawEntry>(const ZorvaDocument&, const BIMContext&, const DrawOptions&)> underlayEntries;
    // Constraint badges over the drawing. Fallback: none.
    std::function<std::vector<DrawEntry>(const ZorvaDocument&, const DrawOptions&)> constraintEntries;
    // Hidden objects revealed on top of everything. Fallback: none.
    std::function<std::vector<DrawEntry>(const ZorvaDocument&, const DrawOptions&)> revealEntries;
    // Whether an entity's owner view shows it (asked only when the document
    // has project views or scope boxes). Fallback: shown.
    std::function<bool(const Entity&, const ZorvaDocument&)> shownInView;
    // The finished list of one level's plan passed through its view (crop,
    // linework overrides). Fallback: unchanged.
    std::function<std::vector<DrawEntry>(std::vector<DrawEntry>, const ZorvaDocument&, const DrawOptions&)> applyView;

    // ---- building elements ---------------------------------------------------
    // Whether an element shows on the plan of a level: its own, and for tall
    // elements the levels whose cut plane they pass through. Fallback: on its
    // own level only.
    std::function<bool(const BIMElement&, std::int64_t, const ZorvaDocument&, const BIMContext&)> shownOnLevel;
    // The category word of an element, and the key form words are compared in.
    // Fallback: the kind of the element ("wall", "door", "room"...; "part",
    // "ceiling" and "area" by props) and the word lower-cased, trimmed, one
    // final "s" dropped.
    std::function<std::string(const BIMElement&)> category;
    std::function<std::string(std::string_view)> categoryKey;
    // The view range and plan regions of one plan, and the category and
    // view-filter overrides, each read once per draw list. Fallback: every
    // element of the level drawn unchanged.
    std::function<ElementPass(const ZorvaDocument&, const DrawOptions&)> viewRange;
    std::function<ElementPass(const ZorvaDocument&)> graphicOverride;
    // The schedule engine as view filter rules ask it: a field's text for an
    // element, the comparison of a rule, and colour texts. Fallback: the
    // element fields of engine/BIM/Schedules.h.
    std::function<std::string(std::string_view, const BIMElement&, const ZorvaDocument&)> scheduleValue;
    std::function<bool(std::string_view, std::string_view, std::string_view)> scheduleCompare;
    std::function<std::optional<RGBA>(std::string_view)> scheduleColor;
    // Whether an element shows in a reflected ceiling plan. Fallback: shown.
    std::function<bool(const BIMElement&)> shownInReflectedCeiling;
    // A ceiling's plan symbol. Fallback: the slab's, dashed as overhead.
    std::function<std::vector<DrawItem>(const BIMElement&, const BIMContext&, RGBA, const DrawOptions&)> ceilingItems;
    // The connectors of a component whose family the library knows: plan
    // position and system name. Fallback: none.
    std::function<std::vector<std::pair<Vec2, std::string>>(const BIMElement&, const ZorvaDocument&)>
        componentConnectors;
    // The plan of a component showing a document family: its outlines and
    // symbolic lines; none when it is no such instance. Fallback: none (the
    // component's rectangle).
    std::function<std::optional<std::vector<FamilyPlanLine>>(const BIMElement&, const ZorvaDocument&)> familyPlanLines;
    // The outline of a structural section in the column's own frame (centred
    // on the origin). Fallback: none, and the column is its rectangle.
    std::function<std::optional<std::vector<Vec2>>(std::string_view)> structuralSection;

    // ---- drafting entities ---------------------------------------------------
    // The drafting renderer, given the resolved colour and line weight: point
    // styles, styled and stroke-font text, dimensions with their extras,
    // gradients, tables, complex line types, transparency. None leaves the
    // entity to the builder's own drawing. Fallback: none.
    std::function<std::optional<std::vector<DrawItem>>(const Entity&, const ZorvaDocument&, const DrawOptions&, RGBA, double)>
        draftItems;
    // A text carrying "tagOf" drawn as an element tag. Fallback: the text.
    std::function<std::vector<DrawItem>(const Entity&, const ZorvaDocument&, RGBA)> tagItems;
    // An entity carrying "sectionMark" drawn as a section mark. Fallback: its geometry.
    std::function<std::vector<DrawItem>(const Entity&, const ZorvaDocument&, RGBA, double)> sectionItems;
    // The batt curve between two points of a line carrying "insulation".
    // Fallback: the line.
    std::function<std::vector<Vec2>(Vec2, Vec2, double)> insulationCurve;
    // A mesh solid carrying a positive "contourInterval" drawn as terrain
    // contours: the solid, the interval, every how many contours a major one
    // is, the colour and line weight, and whether majors are labelled.
    // Fallback: its footprint.
    std::function<std::vector<DrawItem>(const SolidGeom&, double, int, const ZorvaDocument&, RGBA, double, bool)>
        terrainItems;
    // Site annotations: the entity as it is to be drawn, and items drawn with
    // it. Fallback: the entity; none.
    std::function<Entity(const Entity&, const ZorvaDocument&)> siteLive;
    std::function<std::vector<DrawItem>(const Entity&, const ZorvaDocument&, const DrawOptions&)> siteExtraItems;
    // The cross of a shaft opening drawn over an entity that is one.
    // Fallback: none.
    std::function<std::vector<DrawItem>(const Entity&, RGBA)> shaftItems;
    // The screen's background colour, which wipeouts fill with on screen.
    // Fallback: the dark grey of the drawing area.
    std::function<RGBA()> screenBackground;
};

namespace RenderServices {

// The process-wide table. Fill it at start-up only.
RenderHooks& hooks();

// Each call goes to its hook, or to the hook's fallback when it is empty.
std::string category(const BIMElement& element);
std::string categoryKey(std::string_view word);
RGBA screenBackground();
std::string scheduleValue(std::string_view field, const BIMElement& element, const ZorvaDocument& doc);
bool scheduleCompare(std::string_view cell, std::string_view op, std::string_view target);
std::optional<RGBA> scheduleColor(std::string_view text);

// Connects the plane geometry kernel's hooks that this layer serves (the plan
// bounds of building elements). Runs when the library's render objects are
// loaded; calling it again changes nothing.
void connectGeometryHooks();

}  // namespace RenderServices
}  // namespace zorva
