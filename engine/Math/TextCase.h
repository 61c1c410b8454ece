#pragma once
// Letter case of user-visible names (layers, styles, blocks, commands) with full
// Unicode case mapping, so a layer named "Straße" or "ΣΟΦΊΑ" matches as a
// user expects. Texts are UTF-8; invalid sequences are kept byte for byte.

#include <string>
#include <string_view>

namespace zorva::TextCase {

std::string upper(std::string_view text);
std::string lower(std::string_view text);
// Caseless comparison by full case folding ("STRASSE" equals "straße").
bool equalIgnoringCase(std::string_view a, std::string_view b);
// The folded form used by equalIgnoringCase, for keys of caseless lookups.
std::string folded(std::string_view text);

}  // namespace zorva::TextCase
