#pragma once
// Spell checking of annotation: the words of texts, dimension overrides,
// attribute values, leaders and table cells (formulas skipped), cleaned of
// formatting codes; the drawing's accepted words in SPELLDICT ("a|b", lower
// case, sorted); whole-word replacement inside one entity. The dictionary
// itself belongs to the host, which installs `checker` and `suggester`.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace SpellCheck {

struct Word {
    std::int64_t entity = 0;
    std::string word;
    std::string field;  // "text", "override", "attribute <TAG>" or a cell name

    friend bool operator==(const Word&, const Word&) = default;
};

using Checker = std::function<bool(const std::string& word)>;
using Suggester = std::function<std::vector<std::string>(const std::string& word)>;
// Installed by a host; nothing in the engine sets them.
Checker& checker();
Suggester& suggester();

std::string plain(std::string_view text);
std::vector<std::string> words(std::string_view text);
std::vector<Word> words(const ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& ids);
std::set<std::string> customWords(const ZorvaDocument& doc);
std::vector<Word> misspelled(const ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& ids,
                             const Checker& isCorrect);
void addWord(std::string_view word, ZorvaDocument& doc);
// Whole-word, case-sensitive; true when the entity changed.
bool replace(std::string_view word, std::string_view replacement, std::int64_t id, ZorvaDocument& doc);

}  // namespace SpellCheck
}  // namespace zorva
