#pragma once
// Family files (.zorvafam): one family carried between drawings together
// with the nested families its forms place and the materials it and they
// name. The file is one JSON object, pretty, keys in code-point order, with
// "/" written as "\/" (both forms read back) and no text for non-finite
// numbers; the main family goes without its `source`.
//
// A family file is outside input: whatever is wrong with it (not JSON, too
// deep, too large, a member missing or of the wrong kind, a record that does
// not decode) is the one error `notAFamily`, and the document is untouched.
// Values of URL parameters are carried as text and never fetched.

#include "engine/Model/Families.h"
#include "engine/Model/Materials.h"

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace FamilyFiles {

inline constexpr std::string_view fileExtension = "zorvafam";
// Larger files are refused unread.
inline constexpr std::size_t kMaxFileBytes = 64u << 20;

class FamilyFileError : public std::runtime_error {
public:
    enum class Kind { notAFamily };
    explicit FamilyFileError(Kind kind = Kind::notAFamily);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

struct Decoded {
    FamilyDefinition family;
    std::vector<FamilyDefinition> nested;
    std::vector<Material> materials;
};

enum class LoadResult { added, replaced, kept };

// The file of a family of the document. Throws JsonError when a number to
// write is not finite.
std::string encode(const FamilyDefinition& family, const ZorvaDocument& doc);
// Throws FamilyFileError for anything that is not a family file.
Decoded decode(std::string_view bytes);
// Materials and nested families the document lacks are added; the main
// family is added or replaces the one of its name (keeping the drawing's
// parameter values and types unless overwriteValues). Throws what decode
// throws, before any change.
std::pair<std::string, LoadResult> load(std::string_view bytes, const std::optional<std::string>& source,
                                        ZorvaDocument& doc, bool overwriteValues);
// The nested families a family places, depth first, each once; `seen`
// holds lower-cased names already listed (or excluded).
std::vector<FamilyDefinition> dependencies(const FamilyDefinition& family, const ZorvaDocument& doc,
                                           std::set<std::string>& seen);

}  // namespace FamilyFiles
}  // namespace zorva
