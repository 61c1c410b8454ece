#pragma once
// How wall ends meet: for every end of every wall of one level, the four
// corner points of the wall's plan outline, whether its end edge shows, and
// the stretches of other walls' faces that abutting walls interrupt.
//
// Ends within the joining tolerance (by centre-axis end or by reference-line
// end) meet at a joint: two ends mitre, or butt when either end says
// "butt"; an end marked "square" runs on past the joint; three or more ends
// trim each face against its angular neighbour. An end that meets none runs
// into the body of another wall when it lies inside it (a T-junction): its
// faces stop on the host's near face and the host's face gets a gap. An end
// marked "none" takes part in nothing.

#include "engine/BIM/WallFrame.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorva {

struct WallJoinInfo {
    struct Gap {
        double side = 1;  // +1 the left face, −1 the right face
        double s0 = 0;
        double s1 = 0;
        friend bool operator==(const Gap&, const Gap&) = default;
    };
    Vec2 startL, startR, endL, endR;
    bool startCap = true;  // the edge from startR to startL shows
    bool endCap = true;    // the edge from endL to endR shows
    std::vector<Gap> gaps;

    // The square ends of the wall as if it met nothing.
    static WallJoinInfo unjoined(const WallFrame& f);
    friend bool operator==(const WallJoinInfo&, const WallJoinInfo&) = default;
};

// The lower-cased "joinStart" and "joinEnd" props of a wall; "" when absent.
struct WallJoinModes {
    std::string start;
    std::string end;
    friend bool operator==(const WallJoinModes&, const WallJoinModes&) = default;
};

namespace WallJoins {

// Joins the walls of one level, in list order, into `joins` (an entry per
// wall that took part, gaps added by walls met earlier kept). `tol` is the
// joining tolerance in drawing units. Candidates come from a grid of end
// points and a box tree of the walls' bodies; with allPairs every end is
// tested against every wall instead, which gives the same joins.
void compute(const std::vector<const WallFrame*>& walls, const std::unordered_map<std::int64_t, WallJoinModes>& modes,
             double tol, std::unordered_map<std::int64_t, WallJoinInfo>& joins, bool allPairs = false);

}  // namespace WallJoins
}  // namespace zorva
