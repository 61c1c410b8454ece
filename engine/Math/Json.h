#pragma once
// JSON text in and out, and the error every JSON reader throws.
//
// Boost.JSON holds the values; the text is written by our own writer so the
// engine controls number forms and key order everywhere (whole doubles have no
// exponent and no ".0"; non-finite doubles become the strings "inf", "-inf"
// and "nan", which every double reader accepts back).
//
// Record coding lives in JsonCoding.h, which only .cpp files include.

#include <boost/json/fwd.hpp>

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorva {

// A JSON value that could not be read as the record asked for. `path` is the
// dotted place of the failure inside the text being read ("entities[3].p.x").
class JsonError : public std::runtime_error {
public:
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted };

    JsonError(Kind kind, std::string detail, std::string path = {});

    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    const std::string& path() const { return path_; }

    // The same error seen from the enclosing value: `segment` is a key
    // ("geometry") or an index ("[3]").
    JsonError within(std::string_view segment) const;

private:
    Kind kind_;
    std::string detail_;
    std::string path_;
};

namespace Json {

struct WriteOptions {
    bool pretty = false;    // two-space indentation, one member per line
    bool sortKeys = false;  // object keys in byte order instead of insertion order
    // Writes "/" as "\/": the form of structured values kept in drawing
    // variables, which older files and peers compare as text.
    bool escapeSlashes = false;
    // Refuses a non-finite double (JsonError dataCorrupted) instead of writing
    // it as a string: for files other programs read, where JSON has no form
    // for NaN or infinity.
    bool finiteOnly = false;
};

// Writes a value as JSON text. Doubles: whole values in plain digits, others in
// the shortest text that reads back to the same double; NaN and infinities as
// the strings "nan", "inf" and "-inf" (refused with finiteOnly). Slashes are
// escaped only when asked.
std::string write(const boost::json::value& value, WriteOptions options = {});

// Appends the text of a value that sits `depth` levels deep in the text being
// written (what sets the indentation of pretty text): pieces of one document
// written separately, e.g. on several threads, join into the text write()
// would give for the whole.
void append(std::string& out, const boost::json::value& value, WriteOptions options, int depth);

// Text already written for one value of a tree, to be used in its place.
struct Prewritten {
    const boost::json::value* at = nullptr;  // found by address, not by content
    std::span<const std::string> pieces;     // the value's text, in order
};

// write(), taking the text of the prewritten values as it stands.
std::string write(const boost::json::value& value, WriteOptions options, std::span<const Prewritten> prewritten);

// Deepest nesting of arrays and objects a parsed text may have; deeper text is
// refused so that reading recursive records cannot exhaust the stack.
inline constexpr int kMaxDepth = 200;

// Parses JSON text; a syntax error, invalid UTF-8 or nesting past kMaxDepth
// throws JsonError (dataCorrupted) with the position of the fault.
boost::json::value parse(std::string_view text);
// The same, with the values allocated from `storage` (an arena when many
// texts are read into one tree).
boost::json::value parse(std::string_view text, const boost::json::storage_ptr& storage);

}  // namespace Json
}  // namespace zorva
