#pragma once
// Formatted-text codes. Multiline text in exchange files carries its
// formatting inline (paragraph breaks, font/height/width/slant/colour
// switches, stacked fractions, list paragraphs, escapes); the drawing keeps
// plain lines instead. `MTextCodes::decode` turns coded content into plain
// content and `encode` turns plain content back into codes.
//
// Plain content: lines separated by line feeds; a stacked fraction stays as
// the stack code "\S" upper, separator ("/", "#" or "^"), lower, ";"; a list
// item is a line starting with its marker and one space ("• x", "1. x",
// "a. x"); every other character stands for itself.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zorva {

namespace TextStacks {

// A piece of a text: plain characters, or a stacked fraction.
struct Run {
    struct Plain {
        std::string text;
        friend bool operator==(const Plain&, const Plain&) = default;
    };
    struct Stack {
        std::string upper;
        std::string lower;
        char separator = '/';  // '/', '#' or '^'
        friend bool operator==(const Stack&, const Stack&) = default;
    };
    std::variant<Plain, Stack> value;

    const Plain* asPlain() const { return std::get_if<Plain>(&value); }
    const Stack* asStack() const { return std::get_if<Stack>(&value); }
    friend bool operator==(const Run&, const Run&) = default;
};

// The runs of a text in order: each "\S...;" whose content holds "/", "#" or
// "^" becomes a stack split at the first of them; everything else (stack
// codes without ";" or without a separator included) stays plain. Escapes are
// not interpreted.
std::vector<Run> runs(std::string_view text);

// Every typed fraction, whole digit runs round one of "/", "#" and "^" (as
// "1/2", "3#4", "1^2"), turned into its stack code "\S1/2;". A fraction
// counts only when the character before it is no backslash, word character,
// "/", ".", "#" or "^" and the one after it no word character, "/", "#" or
// "^"; characters outside ASCII count as word characters.
std::string autoStack(std::string_view text);
// Every stack code back to its typed form; a "\S" that starts no complete
// code stays as it is.
std::string unstack(std::string_view text);

}  // namespace TextStacks

namespace MTextCodes {

// Coded content to plain content; never fails.
std::string decode(std::string_view content);
// Plain content to coded content; list items are grouped into list
// paragraphs indented by `listIndent`.
std::string encode(std::string_view content, double listIndent);
// One plain line as codes: stacks rewritten, all other text escaped.
std::string encodeRuns(std::string_view line);
std::string escape(std::string_view text);
std::string escapeStackPart(std::string_view part);
// "\pxi-3,l3,t3;" for an indent of 3.
std::string listParagraphCode(double indent);
// (marker, body) when the line starts with a list marker and a space or tab.
std::optional<std::pair<std::string, std::string>> listItem(std::string_view line);
// The lines of a text: CR LF and "\P" count as line feeds.
std::vector<std::string> paragraphs(std::string_view text);
// A number for codes and column data: whole values without decimals, others
// with at most six, trailing zeros dropped.
std::string num(double value);

}  // namespace MTextCodes
}  // namespace zorva
