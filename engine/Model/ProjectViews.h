#pragma once
// Project views (plans, reflected ceiling plans and 3D views of the model,
// each with its own view settings, crop and linework overrides) and scope
// boxes (named rotated rectangles in plan that crop views). The document
// keeps both in ordered tables and refers to them by name, ignoring case;
// keeping names unique is the creating commands' business.

#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"
#include "engine/Model/NamedViews.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

// Restyles one piece of one element edge in one view; an absent property is
// drawn as the view would draw it anyway.
struct LineworkOverride {
    std::int64_t element = 0;
    Vec2 a;
    Vec2 b;
    std::optional<std::string> linetype;
    std::optional<RGBA> color;
    std::optional<double> lineweight;  // millimetres
    std::optional<bool> invisible;

    friend bool operator==(const LineworkOverride&, const LineworkOverride&) = default;
};

struct ProjectView {
    std::string name;
    std::string kind = "plan";          // "plan", "ceiling" or "3d"
    std::optional<std::int64_t> level;  // level id of a plan or ceiling view
    // The view's own values of view-dependent variables, upper-case keys
    // ("PHASE", "DETAILLEVEL", "RCP" = "1" on a ceiling view...).
    std::map<std::string, std::string> settings;
    std::optional<std::vector<Vec2>> crop;
    bool cropActive = false;
    std::optional<double> annotationCrop;  // beyond the crop; negative switches it off
    std::optional<std::string> parent;     // the view a dependent view depends on
    std::optional<std::string> scopeBox;   // while that box exists it is the crop
    std::vector<LineworkOverride> linework;
    std::optional<Camera> camera;
    // "sw", "se", "ne", "nw", "top", "front", "south" (any case), or
    // "axo:" azimuth "," elevation in degrees.
    std::optional<std::string> axonometric;

    friend bool operator==(const ProjectView&, const ProjectView&) = default;
};

struct ScopeBox {
    std::string name;
    Vec2 center;
    double width = 0;     // along the box's own x axis
    double depth = 0;     // along its own y axis
    double rotation = 0;  // radians, counter-clockwise
    std::optional<std::vector<std::int64_t>> levels;  // absent: every level

    // Counter-clockwise for positive sizes, from the box's own lower-left corner.
    std::vector<Vec2> corners() const;

    friend bool operator==(const ScopeBox&, const ScopeBox&) = default;
};

namespace ProjectViews {

inline constexpr std::string_view currentViewVariable = "CURRENTVIEW";

// First match ignoring case; nothing for no name.
std::optional<ProjectView> view(const ZorvaDocument& doc, const std::optional<std::string>& name);
std::optional<std::size_t> viewIndex(const ZorvaDocument& doc, std::string_view name);
// The view CURRENTVIEW names, if it still exists.
std::optional<ProjectView> currentView(const ZorvaDocument& doc);
std::optional<ScopeBox> scopeBox(const ZorvaDocument& doc, const std::optional<std::string>& name);

}  // namespace ProjectViews

void hashAppend(Hasher& h, const LineworkOverride& v);
void hashAppend(Hasher& h, const ProjectView& v);
void hashAppend(Hasher& h, const ScopeBox& v);

boost::json::value toJson(const LineworkOverride& v);
boost::json::value toJson(const ProjectView& v);
boost::json::value toJson(const ScopeBox& v);
void fromJson(const boost::json::value& j, LineworkOverride& v);
void fromJson(const boost::json::value& j, ProjectView& v);
void fromJson(const boost::json::value& j, ScopeBox& v);

}  // namespace zorva
