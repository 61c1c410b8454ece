#pragma once
// ISO 10303-21 (STEP physical file) text read into memory: the header's
// schema name and every DATA instance by id, with one index per entity name
// so readers never rescan the whole file for a type. The IFC import and the
// IDS checker read IFC files through it.
//
// The text comes from outside: list nesting and the instance count are
// capped, numbers that do not fit are syntax errors, and every failure is a
// STEPError carrying the line it happened on.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorva {

// One attribute value.
struct StepValue {
    enum class Kind { ref, integer, real, string, enumeration, list, typed, null, derived };

    Kind kind = Kind::null;
    std::int64_t number = 0;   // ref: the instance id; integer: the value
    double realValue = 0;      // real
    std::string text;          // string (decoded to UTF-8), enumeration name without dots, typed name
    std::vector<StepValue> items;  // list members; typed arguments

    // The instance id of a reference; nothing for any other kind.
    std::optional<std::int64_t> ref() const;
    // The ids of the references among a list's members, in order; empty for
    // anything but a list.
    std::vector<std::int64_t> refs() const;
    // An integer or real as a double; a typed value through its first
    // argument; nothing otherwise.
    std::optional<double> asDouble() const;
    // A string unchanged; a typed value through its first argument; nothing
    // otherwise (an enumeration included).
    std::optional<std::string> asString() const;
    // The display text: integers in decimal, reals with 6 decimals, strings
    // unchanged, T/F/U as "true"/"false"/"unknown", other enumerations by
    // name, typed values by their first argument; nothing for references,
    // lists, $ and *.
    std::optional<std::string> displayText() const;
};

// One instance. A complex instance, #5=(A(...)B(...)), takes the type and
// arguments of its first part and keeps every part in `parts`.
struct StepEntity {
    std::int64_t id = 0;
    std::string type;  // upper case, as in the file
    std::vector<StepValue> args;
    std::map<std::string, std::vector<StepValue>> parts;

    // The attribute at `index`; a position past the end reads as $.
    const StepValue& arg(std::size_t index) const;
};

struct STEPFile {
    std::string schema;  // the first name of FILE_SCHEMA, as written; empty when none
    std::unordered_map<std::int64_t, StepEntity> entities;

    // Every instance of exactly that entity name, ascending by id.
    std::vector<const StepEntity*> all(std::string_view type) const;
    // The instance with that id, or null.
    const StepEntity* find(std::int64_t id) const;
    // Whether some instance has exactly that entity name.
    bool has(std::string_view type) const;

    // Filled by the parser: ids per entity name, ascending.
    std::map<std::string, std::vector<std::int64_t>, std::less<>> byType;
};

class STEPError : public std::runtime_error {
public:
    enum class Case { syntax, notSTEP };
    // "STEP syntax error: " followed by the detail.
    static STEPError syntax(const std::string& detail);
    // "The file is not an ISO 10303-21 (STEP/IFC) file."
    static STEPError notSTEP();

    Case kind() const { return kind_; }

private:
    STEPError(Case kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Case kind_;
};

namespace STEPParser {

// Deepest list nesting read; deeper input is a syntax error.
inline constexpr int kMaxNesting = 64;
// Most instances one file may hold.
inline constexpr std::size_t kMaxInstances = 50'000'000;

// The text (UTF-8) of a whole file. Throws STEPError::notSTEP when it does not
// begin with ISO-10303-21;, STEPError::syntax for anything malformed.
STEPFile parse(std::string_view text);

// The text of a STEP string literal's body (between the quotes, '' already
// meaning one quote) decoded: \X2\, \X4\, \X\hh, \S\c and \\ control
// directives become UTF-8. Malformed directives are kept as written.
std::string decodeString(std::string_view body);

}  // namespace STEPParser
}  // namespace zorva
