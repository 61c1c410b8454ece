#pragma once
// Sheets of the drawing: paper formats, the viewports through which a sheet
// shows the model, and the sheet itself with its paper-space entities and
// title-block values. Sheet coordinates are paper millimetres.

#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"
#include "engine/Model/NamedViews.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct PaperSize {
    std::string name;  // "A3"
    double width = 0;   // millimetres
    double height = 0;  // millimetres

    // The eight built-in formats, all landscape, "A4" first; built once,
    // never changed. The sheet commands look them up ignoring letter case.
    static const std::vector<PaperSize>& standard();

    friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

// A model point p is drawn at origin + size/2 + (p - viewCenter)/scale, so the
// viewport shows the model rectangle centred on viewCenter that is `scale`
// times its paper size.
struct Viewport {
    Vec2 origin;      // lower-left corner on the paper
    Vec2 size;        // width and height on the paper
    Vec2 viewCenter;  // model point at the viewport's centre
    // Model units per paper millimetre (1:100 in millimetres is 100). Not
    // checked; zero, negative or NaN must not divide (see toPaper).
    double scale = 0;
    ViewKind view = ViewKind::plan;
    std::optional<std::int64_t> level;  // level id shown by plan and ceiling views
    std::string title;                  // caption on the sheet

    // Where a model point is drawn on the paper. A scale that is not
    // positive is taken as 1.
    Vec2 toPaper(Vec2 model) const;

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct Layout {
    std::string name;
    PaperSize paper;
    std::vector<Viewport> viewports;  // numbered from 1 in this order by the commands
    std::vector<Entity> entities;     // paper space, paper millimetres
    // Field name to value; names are free text (Title, Drawn, Scale, Date, Number).
    std::map<std::string, std::string> titleBlock;

    friend bool operator==(const Layout&, const Layout&) = default;
};

void hashAppend(Hasher& h, const PaperSize& v);
void hashAppend(Hasher& h, const Viewport& v);
void hashAppend(Hasher& h, const Layout& v);

// Every key is required except a viewport's "level", written only when present.
boost::json::value toJson(const PaperSize& v);
void fromJson(const boost::json::value& j, PaperSize& v);
boost::json::value toJson(const Viewport& v);
void fromJson(const boost::json::value& j, Viewport& v);
boost::json::value toJson(const Layout& v);
void fromJson(const boost::json::value& j, Layout& v);

}  // namespace zorva
