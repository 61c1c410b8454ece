#pragma once
// Points in space for commands that place things above the plan: the
// ordinary point prompt gives a plan point, completed here to a Vec3 from,
// in order, a z typed with the point, a 3D object snap on solids and meshes,
// the planar face of a solid under the cursor (dynamic user frames, on when
// UCSDETECT is "1") and a default height. While a face is held, typed
// coordinates are read in that face's frame.
//
// The first face found during a running command is held (Editor::dynamicFace)
// until the command ends; later detections do not replace it, and its plane,
// extended, keeps lifting picks that miss it. InputParser::lastZ carries the
// height from one 3D answer to the next prompt.

#include "engine/Commands/Editor.h"
#include "engine/Commands/InputParser.h"
#include "engine/Geometry/Snap3D.h"

#include <optional>
#include <string>
#include <vector>

namespace zorva::PointInput3D {

struct Point3Answer {
    std::optional<Vec3> point;
    std::optional<std::string> keyword;

    friend bool operator==(const Point3Answer&, const Point3Answer&) = default;
};

// A point in space; a keyword or an empty answer cancels (CommandError::cancelled).
Task<Vec3> requirePoint3(Editor& editor, std::string message, std::optional<Vec3> base, double defaultZ);
// A point in space or one of the keywords; neither for an empty answer.
Task<Point3Answer> getPoint3(Editor& editor, std::string message, std::optional<Vec3> base,
                             std::vector<std::string> keywords, double defaultZ);

// The plan point completed to a point in space (see the file comment).
// `typedZ` and `typed` are what the parser read for the point, if it was typed.
Vec3 resolvePoint3(Editor& editor, Vec2 p, std::optional<double> typedZ,
                   std::optional<InputParser::TypedLocal> typed, std::optional<Vec3> base, double defaultZ);

// The base height of a new solid at the point: the face found there (held
// as above), else the held face's plane, else the fallback.
double dynamicBaseElevation(Editor& editor, Vec2 at, double fallback);

// The held face with its x axis as typed coordinates use it: the user
// frame's direction on a face turned straight up.
std::optional<DynamicUCS::Face> dynamicFaceFrame(const Editor& editor);

}  // namespace zorva::PointInput3D
