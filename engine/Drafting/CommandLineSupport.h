#pragma once
// Command-line conveniences below the editor: close command names for a
// mistyped word, user aliases (from the drawing and from the user's alias
// file) and the splitting of a macro into queued answers.
//
// The editor passes what it knows of its registry as plain values, so this
// library never depends on the editor.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

// One registered command as the suggestions see it: its upper-case name and
// its upper-case aliases.
struct CommandNames {
    std::string name;
    std::vector<std::string> aliases;

    friend bool operator==(const CommandNames&, const CommandNames&) = default;
};

namespace CommandSuggestions {

// Levenshtein distance with unit costs over user-perceived characters
// (grapheme clusters), case-sensitive.
std::size_t levenshtein(std::string_view a, std::string_view b);

// Up to `limit` command names close to the typed word, best first: the word
// is upper-cased; a name or alias it begins counts as distance 1; words of 2
// to 4 characters accept distance 1, longer words distance 2; ties go by name.
// Words of fewer than two characters get no suggestions.
std::vector<std::string> suggest(std::string_view word, const std::vector<CommandNames>& commands,
                                 std::size_t limit);

}  // namespace CommandSuggestions

namespace UserAliases {

using Table = std::map<std::string, std::string>;  // upper-case name -> expansion

// The pause token of a macro: the editor stops taking queued answers until
// the user has answered the prompt.
inline constexpr std::string_view pauseToken = "\x03";

// An alias expanding to an alias expanding to ... is followed this deep; a
// longer chain is taken to loop back on itself.
inline constexpr int maxChainDepth = 16;

// 1 to 64 characters, each a letter, a digit or one of - _ . $.
bool isValidName(std::string_view name);

// The expansion of a typed word: the drawing's variable "ALIAS:" + NAME
// first, then the user's table (loaded on first use). Nothing for a word that
// breaks the name rule.
std::optional<std::string> expansion(std::string_view word, const ZorvaDocument& doc);

// The user's process-wide alias table. Starts empty.
Table& global();

// Reads the alias file into global() once per process; entries already in
// the table win over the file's. A missing file is silently no aliases. A
// file that is not UTF-8 or holds a malformed line adds nothing at all and
// leaves a message saying why for takeLoadMessage.
void loadDefaultIfNeeded();
// The message of a refused alias file, once: the editor prints it after the
// lookup or listing that read the file.
std::optional<std::string> takeLoadMessage();

// Empties global() and lets the next loadDefaultIfNeeded read the file again.
void resetGlobal();

// "<data folder>/Velquara Zorva Tool/aliases.pgp", the data folder being
// XDG_DATA_HOME (when absolute) or else ~/.local/share. Never a shared
// temporary folder, where another user could plant a file that changes what
// typed words run: nothing when there is no home folder.
std::optional<std::filesystem::path> defaultFile();

// The drawing's aliases: every variable "ALIAS:" + NAME.
Table documentAliases(const ZorvaDocument& doc);

// The entries of an alias file ("L, *LINE" per line, ";" comments). Lines
// that do not make an entry are skipped; a later line of a name wins.
Table parsePGP(std::string_view text);
// One message per line that parsePGP would skip although it is neither blank
// nor a comment ("line 3: no comma"), in line order; empty for a sound file.
std::vector<std::string> problemsOfPGP(std::string_view text);
// The table as alias-file text, names sorted, expansions from column 9.
std::string formatPGP(const Table& table);

// A macro split into queued answers: a blank or ";" ends an answer (an empty
// one is Enter), a backslash pauses (pauseToken), double quotes protect
// blanks, leading "^C" pairs are dropped.
std::vector<std::string> macroTokens(std::string_view macro);

// What the editor starts for a command word the registry does not know,
// following aliases whose first token is again an alias. `isCommand` answers
// for the registry (names and command aliases), which always wins over a
// drawing's or the user's alias.
struct Resolution {
    std::string word;                 // the command word to start
    std::vector<std::string> queued;  // answers to queue ahead of the typed line's remaining inputs
    bool circular = false;  // the chain exceeded maxChainDepth: report `word` as an unknown command
    bool expanded = false;  // at least one alias was expanded

    friend bool operator==(const Resolution&, const Resolution&) = default;
};
// Nothing when an expansion splits into no token (the typed line's queued
// inputs are dropped and nothing starts). A word that is neither a command
// nor an alias comes back unexpanded, for the system variables and the
// suggestions to deal with.
std::optional<Resolution> resolve(std::string_view word, const ZorvaDocument& doc,
                                  const std::function<bool(std::string_view)>& isCommand);

}  // namespace UserAliases

}  // namespace zorva
