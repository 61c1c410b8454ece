#include "engine/Commands/PromptHelpers.h"

#include "engine/Commands/InputParser.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextScan.h"

namespace zorva::PromptHelpers {

namespace {

using Kind = InputRequest::Kind;
using Case = CommandInput::Case;

constexpr int kPositiveAttempts = 20;

}  // namespace

InputRequest promptRequest(std::string message, std::set<Kind> kinds, std::vector<std::string> keywords,
                     std::optional<std::string> defaultValue, std::optional<Vec2> base,
                     std::function<std::vector<Geometry>(Vec2)> preview) {
    InputRequest r;
    r.message = std::move(message);
    r.kinds = std::move(kinds);
    r.keywords = std::move(keywords);
    r.defaultValue = std::move(defaultValue);
    r.base = base;
    r.preview = std::move(preview);
    r.allowEmpty = true;
    return r;
}

namespace {

std::string joinIds(const std::vector<std::int64_t>& ids) {
    std::string out;
    for (std::int64_t id : ids) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

}  // namespace

Task<std::optional<std::string>> getWord(Editor& editor, std::string prompt, std::optional<std::string> defaultValue,
                                         std::vector<std::string> keywords) {
    InputRequest request = promptRequest(std::move(prompt), {Kind::keyword, Kind::string}, keywords, defaultValue);
    const CommandInput answer = co_await editor.ask(std::move(request));
    switch (answer.kind()) {
    case Case::point: {
        const Vec2 p = *answer.asPoint();
        co_return fmt(p.x, 4) + "," + fmt(p.y, 4);
    }
    case Case::number: co_return fmt(*answer.asNumber(), 4);
    case Case::text: {
        const std::string word(trimBlanks(*answer.asText()));
        if (word.empty()) co_return defaultValue;
        if (keywords.empty()) co_return word;
        co_return InputParser::matchKeyword(word, keywords).value_or(word);
    }
    case Case::keyword: co_return *answer.asKeyword();
    case Case::selection: co_return joinIds(*answer.asSelection());
    case Case::enter: co_return defaultValue;
    case Case::cancel: break;
    }
    throw CommandError::cancelled();
}

Task<Editor::NumberAnswer> getReal(Editor& editor, std::string prompt, std::optional<double> defaultValue,
                                   std::vector<std::string> keywords) {
    std::set<Kind> kinds{Kind::distance};
    if (!keywords.empty()) kinds.insert(Kind::keyword);
    std::optional<std::string> shown;
    if (defaultValue) shown = fmt(*defaultValue, 4);
    InputRequest request = promptRequest(std::move(prompt), std::move(kinds), std::move(keywords), std::move(shown));
    const CommandInput answer = co_await editor.ask(std::move(request));
    if (answer.is(Case::cancel)) throw CommandError::cancelled();
    if (const double* v = answer.asNumber()) co_return Editor::NumberAnswer::ofValue(*v);
    if (const std::string* k = answer.asKeyword()) co_return Editor::NumberAnswer::ofKeyword(*k);
    if (defaultValue) co_return Editor::NumberAnswer::ofValue(*defaultValue);
    co_return Editor::NumberAnswer::none();
}

Task<bool> getYesNo(Editor& editor, std::string prompt, bool defaultValue) {
    const std::string fallback = defaultValue ? "Yes" : "No";
    Task<std::optional<std::string>> question = editor.getKeyword(std::move(prompt), {"Yes", "No"}, fallback);
    const std::optional<std::string> word = co_await std::move(question);
    co_return word.value_or(fallback) == "Yes";
}

Task<double> getPositive(Editor& editor, std::string prompt, std::optional<Vec2> base, double defaultValue,
                         bool allowZero) {
    for (int attempt = 1;; ++attempt) {
        InputRequest request =
            promptRequest(prompt, {Kind::distance, Kind::point}, {}, fmt(defaultValue, 4), base);
        const CommandInput answer = co_await editor.ask(std::move(request));
        double value = defaultValue;
        if (answer.is(Case::cancel)) throw CommandError::cancelled();
        if (const Vec2* p = answer.asPoint()) {
            if (base) {
                value = base->distance(*p);
            } else {
                const Vec2 first = *p;
                Task<Editor::PointAnswer> second = editor.getPoint("Specify second point", first, {}, nullptr);
                const Editor::PointAnswer to = co_await std::move(second);
                if (!to.point()) throw CommandError::cancelled();
                value = first.distance(*to.point());
            }
        } else if (const double* v = answer.asNumber()) {
            value = *v;
        }
        // NaN fails both tests.
        if (value > 0 || (allowZero && value == 0)) co_return value;
        editor.print(allowZero ? "Value must be zero or positive." : "Value must be positive.");
        if (attempt >= kPositiveAttempts) co_return defaultValue;
    }
}

}  // namespace zorva::PromptHelpers
