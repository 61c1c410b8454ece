#pragma once
// How command bodies obtain one object or a set of drafting entities: pick
// one object at a prompt (by a click or a selection), find the nearest
// pickable object at a point, keep only the drafting entities of a
// selection, and place a representative point on any object.
//
// An object is pickable when its layer is missing from the table or is
// visible, thawed and unlocked; a click reaches building elements only on
// the current level, and a hosted opening counts half the pick radius nearer
// than it is, so that it wins over its host wall.

#include "engine/Commands/Editor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zorva::PickHelpers {

struct Pick {
    std::int64_t id = 0;
    Vec2 point;

    friend bool operator==(const Pick&, const Pick&) = default;
};

struct PickAnswer {
    enum class Case { pick, keyword, none };
    struct Keyword {
        std::string text;
        friend bool operator==(const Keyword&, const Keyword&) = default;
    };
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };

    std::variant<Pick, Keyword, None> value = None{};

    static PickAnswer picked(Pick pick) { return {pick}; }
    static PickAnswer keyword(std::string text) { return {Keyword{std::move(text)}}; }
    static PickAnswer none() { return {}; }
    Case kind() const { return Case(value.index()); }
    const Pick* pick() const { return std::get_if<Pick>(&value); }
    const std::string* keywordText() const;

    friend bool operator==(const PickAnswer&, const PickAnswer&) = default;
};

// Accepts an object id; an empty filter accepts every object.
using Filter = std::function<bool(std::int64_t)>;

// Asks until an object is picked (at most 100 prompts, then none). A click
// takes the nearest pickable object within the editor's pick tolerance; a
// selection its first usable id with that object's representative point.
Task<PickAnswer> pickObject(Editor& editor, std::string prompt, std::vector<std::string> keywords, Filter filter);

// The nearest pickable object within the tolerance (the editor's pick
// tolerance when absent); entities come before elements, so an element must
// be strictly nearer to win.
std::optional<std::int64_t> pickFiltered(const Editor& editor, Vec2 at, const Filter& filter,
                                         std::optional<double> tolerance);
std::optional<std::int64_t> pickFiltered(const ZorvaDocument& doc, Vec2 at, const Filter& filter, double tolerance);

// The selection prompt, keeping only drafting entities; the count of ids
// dropped is reported.
Task<std::vector<std::int64_t>> getEntitySelection(Editor& editor, std::string prompt);

// A point on the object: the middle of an entity's first drawn run, the
// middle of a linear element's axis or else its outline's centroid; (0, 0)
// for an object that draws nothing or does not exist.
Vec2 representativePoint(const ZorvaDocument& doc, std::int64_t id);

}  // namespace zorva::PickHelpers
