#pragma once
// Small prompts that command bodies use instead of building a request and
// reading the answer cases themselves: a free word or keyword, a real number
// with keywords, a yes-or-no question and a positive distance that may be
// typed or shown with two points. Each suspends at its prompt like every
// editor prompt; cancel throws CommandError::cancelled.

#include "engine/Commands/Editor.h"

#include <optional>
#include <string>
#include <vector>

namespace zorva::PromptHelpers {

// A request that takes Enter (allowEmpty), not rotatable: the one most
// prompts ask.
InputRequest promptRequest(std::string message, std::set<InputRequest::Kind> kinds,
                           std::vector<std::string> keywords = {},
                           std::optional<std::string> defaultValue = std::nullopt,
                           std::optional<Vec2> base = std::nullopt,
                           std::function<std::vector<Geometry>(Vec2)> preview = nullptr);

// The answer as a word: a point as "x,y", a number, typed text trimmed (the
// keyword it abbreviates, when keywords are given), a keyword, selected ids
// joined by ","; Enter or blank text gives the default (possibly none).
Task<std::optional<std::string>> getWord(Editor& editor, std::string prompt, std::optional<std::string> defaultValue,
                                         std::vector<std::string> keywords);

// A typed number or a keyword; anything else gives the default, or none
// without one.
Task<Editor::NumberAnswer> getReal(Editor& editor, std::string prompt, std::optional<double> defaultValue,
                                   std::vector<std::string> keywords);

// "Yes" or "No"; Enter takes the default.
Task<bool> getYesNo(Editor& editor, std::string prompt, bool defaultValue);

// A distance above zero (or zero when allowed), typed or shown by two points
// (the base and one point, or two points). Rejected values are reported and
// asked again; after 20 rejections the default is returned unchecked.
Task<double> getPositive(Editor& editor, std::string prompt, std::optional<Vec2> base, double defaultValue,
                         bool allowZero);

}  // namespace zorva::PromptHelpers
