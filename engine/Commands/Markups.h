#pragma once
// Review markups as drawing objects: a revision cloud that carries the
// markup's data in its props ("markup", "author", "date", "status",
// "comment", "title", replies "reply1", "reply2"...), a note text beside it
// and sketches. These are the pieces every markup source shares.

#include "engine/Model/CurveRecords.h"

#include <map>
#include <string>

namespace zorva {

struct ZorvaDocument;

namespace Markups {

// USERNAME when set, else the project's author, else the login name.
std::string author(const ZorvaDocument& doc);
// The current time in UTC: "2024-05-01T12:34:56Z".
std::string now();
// A closed cloud around the rectangle of two opposite corners, starting at
// (min x, min y), each side in round(side / arc) equal arcs (at least one),
// every vertex with bulge -0.6.
PolylineGeom cloud(Vec2 a, Vec2 b, double arc);
// The note shown beside a markup: status mark, title, comment, author and
// date, then its replies.
std::string noteText(const std::map<std::string, std::string>& props);

}  // namespace Markups
}  // namespace zorva
