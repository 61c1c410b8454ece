#pragma once
// Object queries: the text value of a named property of a drawing entity or
// building element, the type words that name kinds of objects, the wildcard
// matcher both share, and the small filter language built on them
// ("type=circle & radius>50 | layer=A-*"): OR groups of AND criteria.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace ObjectQuery {

// ---- properties and type words -------------------------------------------------

// Lower-case word to entity type name ("pline" -> "polyline").
const std::map<std::string, std::string>& typeSynonyms();
// Lower-case category word to the entity type names it covers.
const std::map<std::string, std::set<std::string>>& categories();
// Lower-case IFC class name to the type word standing for it.
const std::map<std::string, std::string>& ifcTypes();

// The property's text for the object with the id; nothing when the object
// lacks the property or the id names nothing. Names are caseless, except the
// key after "prop.", which is taken as written.
std::optional<std::string> value(std::int64_t id, std::string_view property, const ZorvaDocument& doc);
std::optional<std::string> typeName(std::int64_t id, const ZorvaDocument& doc);
// Whether the object is of the kind the word names: a type name, a synonym,
// a plural, a category, an IFC class, a pattern, or "*"/"all"/"any".
bool typeMatches(std::int64_t id, std::string_view word, const ZorvaDocument& doc);
// TextCase::lower, with plain ASCII text (the usual property names, type
// words and values) lowered without the trip through ICU: queries lower the
// same few words for every object of a drawing.
std::string lowered(std::string_view text);
// The whole text against the whole pattern, character by character (user-
// perceived characters): "*" any run, "?" one character, "#" one numeric
// character. Case-sensitive; callers lower-case both sides.
bool wildcard(std::string_view text, std::string_view pattern);

// ---- the filter language -------------------------------------------------------

enum class Op { eq, ne, gt, lt, ge, le };

// The six operators in their fixed order.
inline constexpr std::array<Op, 6> allOps{Op::eq, Op::ne, Op::gt, Op::lt, Op::ge, Op::le};
// "=", "!=", ">", "<", ">=", "<=".
std::string_view rawValue(Op op);
// Exactly one of the six raw values, else nothing.
std::optional<Op> opFromRawValue(std::string_view raw);
// An operator word typed at a prompt ("equals", "gt", "<>"...), any case.
std::optional<Op> criterionOp(std::string_view word);
// As criterionOp, failing with "Unknown operator <word>".
Op readOp(std::string_view word);

struct Criterion {
    std::string property;  // as written; matched without regard to case
    Op op = Op::eq;
    std::string value;     // may hold wildcards

    Criterion() = default;
    Criterion(std::string property, Op op, std::string value)
        : property(std::move(property)), op(op), value(std::move(value)) {}

    // One criterion text ("radius >= 50", or a bare type word); nothing when invalid.
    static std::optional<Criterion> parse(std::string_view text);
    bool matches(std::int64_t id, const ZorvaDocument& doc) const;

    friend bool operator==(const Criterion&, const Criterion&) = default;
};

struct Filter {
    std::vector<std::vector<Criterion>> groups;  // OR of groups; AND within one

    Filter() = default;
    explicit Filter(std::vector<std::vector<Criterion>> groups) : groups(std::move(groups)) {}

    // Nothing when any piece is invalid or no criterion is left.
    static std::optional<Filter> parse(std::string_view text);
    // As parse, failing with the message that shows the expected form.
    static Filter read(std::string_view text);
    bool matches(std::int64_t id, const ZorvaDocument& doc) const;

    friend bool operator==(const Filter&, const Filter&) = default;
};

inline constexpr std::string_view invalidFilterMessage =
    "Invalid filter expression. Use property op value, e.g. type=circle & radius>=50 | layer=A-*.";

// The object's value against the criterion's: colours when the property is
// "color", then numbers within a relative tolerance, else caseless text with
// wildcards for = and !=.
bool compare(std::string_view objectValue, Op op, std::string_view criterionValue, std::string_view property);

}  // namespace ObjectQuery
}  // namespace zorva
