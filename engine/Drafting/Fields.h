#pragma once
// Field texts: codes between "%<" and ">%" inside a text or leader that show
// a current value: a measure of an object (%<area(#12):m2:2>%), a property,
// a variable, project data, a count, a date, sheet data or an arithmetic
// expression of these (%<expr({area(#3)}/1000000):2>%).
//
// The text as typed (the template) stays in the entity's "field" prop; the
// shown text is the template with every code replaced. A code that does not
// resolve shows "####". Date codes have a value only in a volatile
// evaluation (an explicit update); an ordinary refresh of a text holding an
// unresolved date code keeps the whole shown text as it was, so a date shown
// once stays until the next explicit update.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zorva {

struct ZorvaDocument;

namespace Fields {

inline constexpr std::string_view placeholder = "####";
inline constexpr std::string_view templateKey = "field";
// Codes nest through braces inside expressions ({expr(...)} and so on); text
// nesting deeper than this does not resolve instead of exhausting the stack.
inline constexpr int maxNesting = 16;

// Refreshes the field texts of the document's entity list (texts and
// leaders) and of every layout's entity list (texts), restricted to the ids
// when a set is given. Every code reads the document as it was when the call
// began. True when a shown text changed. Never throws.
bool updateAll(ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& ids, bool isVolatile);

// The template with every code replaced; `previous` is the text shown so far.
std::string expand(std::string_view templ, const ZorvaDocument& doc, const std::optional<std::string>& previous,
                   bool isVolatile, std::optional<std::size_t> layout = std::nullopt);

// One code (the text between the markers); nothing when it does not resolve.
std::optional<std::string> evaluate(std::string_view code, const ZorvaDocument& doc, bool isVolatile,
                                    std::optional<std::size_t> layout = std::nullopt);

// The value of the text inside "expr(...)".
std::optional<double> expression(std::string_view text, const ZorvaDocument& doc, bool isVolatile,
                                 std::optional<std::size_t> layout = std::nullopt);

// The local date and time of now in a Unicode date pattern ("yyyy-MM-dd
// HH:mm"): letters y M d H h m s S a E are fields, text in single quotes is
// literal, other letters are kept as written.
std::string formatDate(std::string_view pattern);

}  // namespace Fields
}  // namespace zorva
