#include "engine/Drafting/SpellCheck.h"

#include "engine/Drafting/TableFormulas.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <unicode/uchar.h>

namespace zorva::SpellCheck {

namespace {

bool isSpellLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }
bool isSpellDigit(char32_t c) {
    const auto type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE);
    return type != U_NT_NONE;
}

// The texts of an entity with their field names.
std::vector<std::pair<std::string, std::string>> entityTexts(const Entity& e) {
    std::vector<std::pair<std::string, std::string>> out;
    const Geometry& g = e.geometry;
    if (const auto* t = g.as<TextGeom>()) out.emplace_back(t->content, "text");
    else if (const auto* d = g.as<DimensionGeom>()) {
        if (d->textOverride) out.emplace_back(*d->textOverride, "override");
    } else if (const auto* insert = g.as<InsertGeom>()) {
        for (const auto& [tag, value] : insert->attributes) out.emplace_back(value, "attribute " + tag);
    } else if (const auto* l = g.as<LeaderGeom>()) {
        out.emplace_back(l->text, "text");
    } else if (const auto* table = g.as<TableGeom>()) {
        for (std::size_t r = 0; r < table->cells.size(); ++r)
            for (std::size_t c = 0; c < table->cells[r].size(); ++c) {
                const std::string& cell = table->cells[r][c];
                if (!cell.empty() && cell.front() == '=') continue;
                out.emplace_back(cell, TableFormulas::cellName(static_cast<int>(r), static_cast<int>(c)));
            }
    }
    return out;
}

std::string replacedWholeWords(const std::string& text, std::string_view word, std::string_view replacement) {
    if (word.empty()) return text;
    std::string out;
    std::size_t at = 0;
    for (std::size_t found = text.find(word); found != std::string::npos; found = text.find(word, found + 1)) {
        if (found < at) continue;
        const std::u32string before = Utf8::codePoints(std::string_view(text).substr(0, found));
        const std::u32string after = Utf8::codePoints(std::string_view(text).substr(found + word.size(), 4));
        const bool letterBefore = !before.empty() && isSpellLetter(before.back());
        const bool letterAfter = !after.empty() && isSpellLetter(after.front());
        if (letterBefore || letterAfter) continue;
        out.append(text, at, found - at);
        out += replacement;
        at = found + word.size();
    }
    out.append(text, at, std::string::npos);
    return out;
}

}  // namespace

Checker& checker() {
    static Checker c;
    return c;
}

Suggester& suggester() {
    static Suggester s;
    return s;
}

std::string plain(std::string_view input) {
    std::string text(input);
    for (std::size_t at = text.find("\\P"); at != std::string::npos; at = text.find("\\P", at + 1))
        text.replace(at, 2, " ");
    // \X...; codes: a backslash, a letter, a run without ; \ { } or blank, then ;
    std::string step;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\' && i + 1 < text.size() &&
            ((text[i + 1] >= 'A' && text[i + 1] <= 'Z') || (text[i + 1] >= 'a' && text[i + 1] <= 'z'))) {
            std::size_t end = i + 2;
            while (end < text.size() && text[end] != ';' && text[end] != '\\' && text[end] != '{' &&
                   text[end] != '}' && text[end] != ' ')
                ++end;
            if (end < text.size() && text[end] == ';') {
                step += ' ';
                i = end + 1;
                continue;
            }
        }
        step += text[i++];
    }
    // %<...>% fields: no ">" inside.
    std::string fieldsGone;
    for (std::size_t i = 0; i < step.size();) {
        if (step.compare(i, 2, "%<") == 0) {
            std::size_t end = i + 2;
            while (end < step.size() && step[end] != '>') ++end;
            if (end + 1 < step.size() && step[end + 1] == '%') {
                fieldsGone += ' ';
                i = end + 2;
                continue;
            }
        }
        fieldsGone += step[i++];
    }
    std::erase(fieldsGone, '{');
    std::erase(fieldsGone, '}');
    return fieldsGone;
}

std::vector<std::string> words(std::string_view text) {
    const std::u32string chars = Utf8::codePoints(plain(text));
    std::vector<std::string> out;
    std::u32string word;
    bool mixed = false;
    const auto finish = [&] {
        if (!mixed && word.size() >= 2) out.push_back(Utf8::fromCodePoints(word));
        word.clear();
        mixed = false;
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (isSpellLetter(c)) {
            word += c;
        } else if ((c == '\'' || c == 0x2019 || c == '-') && !word.empty() && i + 1 < chars.size() &&
                   isSpellLetter(chars[i + 1])) {
            word += c;
        } else if (isSpellDigit(c)) {
            if (!word.empty()) {
                mixed = true;
                word += c;
            }
        } else {
            finish();
        }
    }
    finish();
    return out;
}

std::vector<Word> words(const ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& ids) {
    std::vector<Word> out;
    for (const Entity& e : doc.entities) {
        if (ids && !ids->count(e.id)) continue;
        for (const auto& [text, field] : entityTexts(e))
            for (std::string& w : words(text)) out.push_back({e.id, std::move(w), field});
    }
    return out;
}

std::set<std::string> customWords(const ZorvaDocument& doc) {
    std::set<std::string> out;
    const auto text = doc.variable("SPELLDICT");
    if (!text) return out;
    for (std::size_t start = 0; start <= text->size();) {
        auto end = text->find('|', start);
        if (end == std::string::npos) end = text->size();
        if (end > start) out.insert(TextCase::lower(std::string_view(*text).substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

std::vector<Word> misspelled(const ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& ids,
                             const Checker& isCorrect) {
    std::vector<Word> out;
    if (!isCorrect) return out;
    const std::set<std::string> custom = customWords(doc);
    for (Word& w : words(doc, ids)) {
        if (TextCase::upper(w.word) == w.word) continue;
        if (custom.count(TextCase::lower(w.word))) continue;
        if (!isCorrect(w.word)) out.push_back(std::move(w));
    }
    return out;
}

void addWord(std::string_view word, ZorvaDocument& doc) {
    std::set<std::string> custom = customWords(doc);
    custom.insert(TextCase::lower(word));
    std::string text;
    for (const std::string& w : custom) text += (text.empty() ? "" : "|") + w;
    doc.setVariable("SPELLDICT", text);
}

bool replace(std::string_view word, std::string_view replacement, std::int64_t id, ZorvaDocument& doc) {
    const auto index = doc.entityIndex(id);
    if (!index) return false;
    Geometry g = doc.entities[*index].geometry;
    const auto apply = [&](std::string& text) { text = replacedWholeWords(text, word, replacement); };
    if (auto* t = g.mut<TextGeom>()) apply(t->content);
    else if (auto* d = g.mut<DimensionGeom>()) {
        if (d->textOverride) apply(*d->textOverride);
    } else if (auto* insert = g.mut<InsertGeom>()) {
        for (auto& [tag, value] : insert->attributes) apply(value);
    } else if (auto* l = g.mut<LeaderGeom>()) {
        apply(l->text);
    } else if (auto* table = g.mut<TableGeom>()) {
        for (auto& row : table->cells)
            for (auto& cell : row)
                if (cell.empty() || cell.front() != '=') apply(cell);
    } else {
        return false;
    }
    if (g == doc.entities[*index].geometry) return false;
    doc.entities.mut(*index).geometry = std::move(g);
    return true;
}

}  // namespace zorva::SpellCheck
