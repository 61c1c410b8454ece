#pragma once
// The number texts of a request line that the agent server sends back as they
// were written: the request's `id` and the progress token of a tool call.
//
// A parsed number has lost its spelling: -9223372036854775809 and
// 12345678901234567890123 become doubles that print differently, 1e400
// becomes infinity and -0 becomes 0. A client matches replies to its requests
// by id, so the reply must carry the id's own text. The line has already
// parsed as JSON; this only skims it again for those two members.

#include <boost/json/fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::McpRequestNumbers {

// The raw texts of one message's echoed numbers; absent when the member is
// missing or is not a number.
struct Echoed {
    std::optional<std::string> id;             // the message's "id"
    std::optional<std::string> progressToken;  // params._meta.progressToken
};

// Whether `message` (a parsed line) holds an echoed number that may print
// differently from its text, so that scan() is worth its pass over the line.
// Whole numbers that fit 64 bits print as sent, except -0.
bool needsScan(const boost::json::value& message);

// For a line that parsed as `message`: one entry for an object, one per
// element for an array (empty entries for elements that are not objects).
// Where the same key appears twice, the last one counts, as in the parse.
std::vector<Echoed> scan(std::string_view line);

}  // namespace zorva::McpRequestNumbers
