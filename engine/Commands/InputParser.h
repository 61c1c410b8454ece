#pragma once
// The one reader of typed answers. parse() turns a piece of typed text into
// the answer for the prompt that waits, deciding in a fixed order whether it
// is Enter, one of the prompt's keywords, a list of object ids, a point, a
// number, free text, or invalid (with the message the user sees).
//
// Point forms, all in the current user frame unless "*" asks for world
// coordinates:
//   10,20  10,20,5      absolute x,y[,z]
//   @5,0   @            relative to the last point (the last point itself)
//   @100<45             polar: distance<angle (degrees, any angle form)
//   100<45,30  100<45<30  cylindrical and spherical
//   @*10,0              relative, world axes;  #5,5  explicitly absolute
//   S:1000,2000[,z]     shared survey coordinates
//   50<tab>30           polar from the last point
// At a prompt that takes only points, a bare number is a direct distance
// towards the cursor.
//
// The parser holds a little process-wide state (context, lastZ and the
// one-shot hand-overs to 3D point prompts); the editor runs on one thread.

#include "engine/Commands/Editor.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Geometry/DraftSettings.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::InputParser {

// z of the last typed point that was read; the z of the relative base.
extern double lastZ;
// Set with lastZ; 3D point prompts clear it before they ask and read it after.
extern std::optional<double> lastParsedZ;

// The coordinates of the last typed point exactly as typed, in the current
// frame. Cleared by every parsePoint3; read and cleared by 3D point prompts.
struct TypedLocal {
    Vec3 local;
    bool relative = false;

    friend bool operator==(const TypedLocal&, const TypedLocal&) = default;
};
extern std::optional<TypedLocal> lastTypedLocal;

// The point-modifier words, in order; "FRO" stands for "FROM", "MTP" for "M2P".
const std::vector<std::string>& pointModifiers();
// Object-snap override words (upper case) and the code each stands for.
const std::map<std::string, std::string>& snapOverrides();

// One typed answer for the pending request. Reads `context`; may set lastZ.
ParseResult parse(std::string_view text, const InputRequest& request, std::optional<Vec2> lastPoint,
                  std::optional<Vec2> cursor, bool ortho);

// The point grammar. Clears lastTypedLocal and may set it; leaves lastZ alone.
std::optional<Vec3> parsePoint3(std::string_view text, std::optional<Vec3> last);
// The same in plan: the last point is lifted to lastZ; success sets lastZ and
// lastParsedZ to the point's z.
std::optional<Vec2> parsePoint(std::string_view text, std::optional<Vec2> last);

// The keyword as written in the list: exact, then by abbreviation (the
// keyword's capitals, "LAyer" -> "LA"), then the one keyword the text begins.
std::optional<std::string> matchKeyword(std::string_view text, const std::vector<std::string>& keywords);
// "FROM", "M2P", "TT", ... for a typed modifier word ("_fro", "'MTP").
std::optional<std::string> pointModifier(std::string_view text);
// The override code ("END", "GCEN", ...) unless a keyword of the prompt matches.
std::optional<std::string> snapOverride(std::string_view text, const std::vector<std::string>& keywords);
// The object-snap kind of a code; none for "GCEN", "NON", "APP" and others.
std::optional<SnapKind> snapKind(std::string_view code);
// The hint that ends an invalid-input message.
std::string expectation(const std::set<InputRequest::Kind>& kinds);

// Fills the editor's parser, modifier and override entries (EditorServices.h).
void installEditorServices();

}  // namespace zorva::InputParser
