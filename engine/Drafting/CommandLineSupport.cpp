#include "engine/Drafting/CommandLineSupport.h"

#include "engine/Math/PathSupport.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <utility>
#include <variant>

namespace zorva {

namespace fs = std::filesystem;

namespace {

// The user-perceived characters of a UTF-8 text, each as its UTF-8 bytes.
// Invalid bytes become U+FFFD, one character each.
std::vector<std::string> graphemes(std::string_view text) {
    std::vector<std::string> out;
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '\r';
    });
    if (ascii) {  // the common case: every byte is a character
        for (char c : text) out.emplace_back(1, c);
        return out;
    }
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {  // no break data: fall back to code points
        for (int32_t i = 0; i < u.length();) {
            const int32_t next = u.moveIndex32(i, 1);
            std::string piece;
            u.tempSubStringBetween(i, next).toUTF8String(piece);
            out.push_back(std::move(piece));
            i = next;
        }
        return out;
    }
    it->setText(u);
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE;
         start = end, end = it->next()) {
        std::string piece;
        u.tempSubStringBetween(start, end).toUTF8String(piece);
        out.push_back(std::move(piece));
    }
    return out;
}

// A name character: a letter or number by its first code point (so a letter
// with combining marks passes), or one of - _ . $.
bool isNameCharacter(const std::string& character) {
    if (character.size() == 1 && std::string_view("-_.$").find(character[0]) != std::string_view::npos) return true;
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(character.data(), i, static_cast<int32_t>(character.size()), c);
    if (c < 0) return false;
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isValidUtf8(std::string_view text) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    if (static_cast<std::size_t>(length) != text.size()) return false;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// One line of an alias file read as an entry, or why it is not one. Blank
// lines and comments give neither.
struct PGPLine {
    std::optional<std::pair<std::string, std::string>> entry;
    std::string problem;
};

PGPLine readPGPLine(std::string_view raw) {
    const std::string_view line = trimBlanks(raw);
    if (line.empty() || line.starts_with(';')) return {};
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return {std::nullopt, "no comma between alias name and command"};
    std::string name = TextCase::upper(trimBlanks(line.substr(0, comma)));
    std::string_view expansion = trimBlanks(line.substr(comma + 1));
    if (expansion.starts_with('*')) expansion.remove_prefix(1);
    if (!UserAliases::isValidName(name))
        return {std::nullopt, "the alias name \"" + name + "\" uses other characters than letters, digits and - _ . $"};
    if (expansion.empty()) return {std::nullopt, "the alias " + name + " has no command"};
    return {std::pair{std::move(name), std::string(expansion)}, {}};
}

struct GlobalState {
    UserAliases::Table table;
    bool loadedDefault = false;  // set before the read, so a failed read is never retried
    std::optional<std::string> loadMessage;
};

GlobalState& state() {
    static GlobalState s;  // process-wide; the editor's thread only
    return s;
}

}  // namespace

// ---- Command suggestions ----

namespace CommandSuggestions {

namespace {

std::size_t distance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.empty()) return b.size();
    if (b.empty()) return a.size();
    std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
    std::iota(previous.begin(), previous.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min(
                {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}  // namespace

std::size_t levenshtein(std::string_view a, std::string_view b) { return distance(graphemes(a), graphemes(b)); }

std::vector<std::string> suggest(std::string_view word, const std::vector<CommandNames>& commands, std::size_t limit) {
    const std::string typed = TextCase::upper(word);
    const std::vector<std::string> typedChars = graphemes(typed);
    if (typedChars.size() < 2 || limit == 0) return {};
    const std::size_t accepted = typedChars.size() > 4 ? 2 : 1;

    std::vector<std::pair<std::size_t, std::string>> scored;
    for (const CommandNames& command : commands) {
        std::size_t best = SIZE_MAX;
        auto consider = [&](const std::string& candidate) {
            if (candidate.starts_with(typed)) {
                best = std::min<std::size_t>(best, candidate == typed ? 0 : 1);
                return;
            }
            // The distance is at least the difference in length; skipping the
            // far ones keeps a pasted paragraph from costing length x length.
            const std::vector<std::string> chars = graphemes(candidate);
            const std::size_t gap =
                std::max(chars.size(), typedChars.size()) - std::min(chars.size(), typedChars.size());
            if (gap <= accepted) best = std::min(best, distance(typedChars, chars));
        };
        consider(command.name);
        for (const std::string& alias : command.aliases) consider(alias);
        if (best <= accepted) scored.emplace_back(best, command.name);
    }
    std::stable_sort(scored.begin(), scored.end());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < scored.size() && i < limit; ++i) out.push_back(scored[i].second);
    return out;
}

}  // namespace CommandSuggestions

// ---- User aliases ----

namespace UserAliases {

bool isValidName(std::string_view name) {
    // Refuse absurdly long texts before splitting them: 64 characters do not
    // take 4 KiB unless stacked with combining marks no name needs.
    if (name.empty() || name.size() > 64 * 64) return false;
    const std::vector<std::string> characters = graphemes(name);
    if (characters.empty() || characters.size() > 64) return false;
    return std::all_of(characters.begin(), characters.end(), isNameCharacter);
}

Table& global() { return state().table; }

void resetGlobal() {
    state().table.clear();
    state().loadedDefault = false;
    state().loadMessage.reset();
}

std::optional<fs::path> defaultFile() {
    auto folder = PathSupport::applicationDataFolder();
    if (!folder) return std::nullopt;
    return *folder / "aliases.pgp";
}

namespace {

// The alias file's entries, or the message why the file is refused; no
// entries when there is no file to read.
std::variant<Table, std::string> readDefaultFile() {
    const auto path = defaultFile();
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) return Table{};
    // A hand-kept alias file is a few kilobytes; anything this big is not one.
    constexpr std::uintmax_t maxBytes = 4 << 20;
    const std::string refused = "The alias file \"" + path->string() + "\" was not loaded: ";
    if (const auto size = fs::file_size(*path, ec); !ec && size > maxBytes) return refused + "it is larger than 4 MB.";
    std::ifstream in(*path, std::ios::binary);
    if (!in) return Table{};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (!isValidUtf8(text)) return refused + "it is not UTF-8 text.";
    if (const auto problems = problemsOfPGP(text); !problems.empty()) {
        std::string message = refused;
        for (std::size_t i = 0; i < problems.size(); ++i) message += (i ? "; " : "") + problems[i];
        return message + ".";
    }
    return parsePGP(text);
}

}  // namespace

void loadDefaultIfNeeded() {
    GlobalState& s = state();
    if (s.loadedDefault) return;
    s.loadedDefault = true;
    auto read = readDefaultFile();
    if (auto* message = std::get_if<std::string>(&read)) {
        s.loadMessage = std::move(*message);
        return;
    }
    for (auto& [name, expansion] : std::get<Table>(read)) s.table.try_emplace(name, expansion);
}

std::optional<std::string> takeLoadMessage() { return std::exchange(state().loadMessage, std::nullopt); }

std::optional<std::string> expansion(std::string_view word, const ZorvaDocument& doc) {
    const std::string name = TextCase::upper(word);
    if (!isValidName(name)) return std::nullopt;
    if (auto fromDrawing = doc.variable("ALIAS:" + name)) return fromDrawing;
    loadDefaultIfNeeded();
    const Table& table = global();
    if (auto it = table.find(name); it != table.end()) return it->second;
    return std::nullopt;
}

Table documentAliases(const ZorvaDocument& doc) {
    constexpr std::string_view prefix = "ALIAS:";
    Table out;
    for (auto it = doc.variables->lower_bound(std::string(prefix)); it != doc.variables->end(); ++it) {
        if (!it->first.starts_with(prefix)) break;  // the map is sorted, so the prefixed names are adjacent
        out.emplace(it->first.substr(prefix.size()), it->second);
    }
    return out;
}

Table parsePGP(std::string_view text) {
    Table out;
    for (std::string_view line : Utf8::lines(text))
        if (auto read = readPGPLine(line); read.entry) out.insert_or_assign(read.entry->first, read.entry->second);
    return out;
}

std::vector<std::string> problemsOfPGP(std::string_view text) {
    // Reported lines are capped so that a binary file gives a readable message.
    constexpr std::size_t maxReported = 10;
    std::vector<std::string> out;
    std::size_t number = 0, skipped = 0;
    for (std::string_view line : Utf8::lines(text)) {
        ++number;
        const PGPLine read = readPGPLine(line);
        if (read.problem.empty()) continue;
        if (out.size() < maxReported) out.push_back("line " + std::to_string(number) + ": " + read.problem);
        else ++skipped;
    }
    if (skipped) out.push_back(std::to_string(skipped) + " more bad lines");
    return out;
}

std::string formatPGP(const Table& table) {
    std::string out;
    for (const auto& [name, expansion] : table) {  // std::map is already in plain string order
        const std::size_t length = graphemes(name).size();
        out += name + ",";
        out.append(length < 7 ? 8 - length : 1, ' ');
        if (expansion.find_first_of(" ;") == std::string::npos) out += '*';
        out += expansion + "\n";
    }
    return out.empty() ? "\n" : out;
}

std::vector<std::string> macroTokens(std::string_view macro) {
    while (macro.size() >= 2 && macro[0] == '^' && (macro[1] == 'C' || macro[1] == 'c')) macro.remove_prefix(2);

    std::vector<std::string> out;
    std::string current;
    bool quoted = false, inQuotes = false, afterPause = false;
    // Every special character is ASCII, so walking UTF-8 bytes never splits a
    // multi-byte character.
    for (char c : macro) {
        if (c == '"') {
            inQuotes = !inQuotes;
            quoted = true;
        } else if (inQuotes) {
            current += c;
        } else if (c == ' ' || c == ';') {
            if (!current.empty() || quoted) out.push_back(current);
            else if (!afterPause) out.emplace_back();
            current.clear();
            quoted = afterPause = false;
        } else if (c == '\\') {
            if (!current.empty() || quoted) out.push_back(current);
            current.clear();
            out.emplace_back(pauseToken);
            afterPause = true;
            quoted = false;
        } else {
            current += c;
            afterPause = false;
        }
    }
    if (!current.empty() || quoted) out.push_back(current);
    return out;
}

std::optional<Resolution> resolve(std::string_view word, const ZorvaDocument& doc,
                                  const std::function<bool(std::string_view)>& isCommand) {
    Resolution r{std::string(word), {}, false, false};
    for (int depth = 0;; ++depth) {
        if (isCommand(r.word)) return r;
        auto text = expansion(r.word, doc);
        if (!text) return r;  // a system variable or an unknown word: the editor decides
        if (depth == maxChainDepth) return Resolution{std::string(word), {}, true, false};
        r.expanded = true;
        if (isCommand(*text)) {
            r.word = *text;
            return r;
        }
        std::vector<std::string> tokens = macroTokens(*text);
        if (tokens.empty()) return std::nullopt;
        r.word = tokens.front();
        r.queued.insert(r.queued.begin(), tokens.begin() + 1, tokens.end());
    }
}

}  // namespace UserAliases

}  // namespace zorva
