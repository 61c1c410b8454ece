#pragma once
// Names inside formula text, as the type formulas and the dimensional
// constraints substitute them.

#include <string>
#include <string_view>

namespace zorva::Constraints {

// The UTF-8 text with every whole-word occurrence of identifier replaced,
// comparing letter case insensitively on user-visible characters (grapheme
// clusters). An occurrence is whole when the characters on both sides are
// not letters, digits (any script) or "_"; one followed by "(" is a function
// call and stays as it is.
std::string replaceIdentifier(std::string_view text, std::string_view identifier, std::string_view replacement);

}  // namespace zorva::Constraints
