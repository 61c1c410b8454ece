#pragma once
// Drafting props that hold plan points and directions and so must follow
// their object through a transform.

#include "engine/Math/Vector.h"

#include <map>
#include <string>

namespace zorva::DraftProps {

// "hatchOrigin" ("x,y") becomes the transformed point and "gradientAngle"
// (degrees) the angle of the transformed direction in [0, 360), both written
// with at most 9 decimals; values that do not read, and a direction that
// collapses to zero length, are left as they are. Other props are untouched.
void transform(std::map<std::string, std::string>& props, const Transform2D& t);

}  // namespace zorva::DraftProps
