// Prompts and answers: the pending request, answering from queued tokens,
// parking the body until feed() answers, and the typed prompt functions.

#include <cmath>
#include <limits>

#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

namespace zorva {

namespace {

using Kind = InputRequest::Kind;

bool isPointModifierAnswer(const CommandInput& answer) {
    const std::string* k = answer.asKeyword();
    return k && !k->empty() && k->front() == kPointModifierMark;
}

const std::string kPause(1, kPauseMark);

}  // namespace

ParseResult Editor::parse(const std::string& text, const InputRequest& req) const {
    try {
        return editorServices().parse(text, req, doc_, lastPoint(), cursor, settings.ortho);
    } catch (const std::exception&) {
        // A parser fault must not end the command: the token is just refused.
        return InputParser::ParseFailure{"Invalid input."};
    }
}

Task<CommandInput> Editor::askRaw(InputRequest req) {
    auto& services = editorServices();
    request = req;
    std::uint64_t serial = ++promptSerial_;
    services.setSnapTrackingActive(req.accepts(Kind::point));
    if (onPromptChange) onPromptChange();

    std::string line = req.promptText();
    bool wait = false, paused = false;
    std::optional<CommandInput> answer;
    if (queuedInputs.empty()) {
        print(line);
        wait = true;
    } else if (queuedInputs.front() == kPause) {
        queuedInputs.pop_front();
        pausedForUser = paused = true;
        print(line);
        wait = true;
    }
    while (!wait && !answer) {
        std::string token = std::move(queuedInputs.front());
        queuedInputs.pop_front();
        bool literal = !token.empty() && token.front() == kLiteralMark;
        if (literal) token.erase(0, 1);
        if (!literal && token == ";") token.clear();
        bool stringOnly = req.acceptsOnly(Kind::string);
        if (stringOnly && !token.empty() && !literal && !queuedInputs.empty()) {
            // A text answer runs on to the next Enter: TEXT Hello world ; gives "Hello world".
            while (!queuedInputs.empty() && !queuedInputs.front().empty() && queuedInputs.front() != ";" &&
                   queuedInputs.front() != kPause) {
                std::string next = std::move(queuedInputs.front());
                queuedInputs.pop_front();
                if (!next.empty() && next.front() == kLiteralMark) next.erase(0, 1);
                token += ' ';
                token += next;
            }
        }
        print(line + " " + Utf8::clipped(token));
        if (stringOnly) {
            answer = token.empty() ? CommandInput::enter() : CommandInput::text(token);
            break;
        }
        if (token.empty()) {
            answer = CommandInput::enter();
            break;
        }
        if (req.accepts(Kind::point)) {
            if (auto modifier = services.pointModifier(token)) {
                bool isKeyword = false;
                for (const auto& k : req.keywords) isKeyword = isKeyword || TextCase::equalIgnoringCase(k, token);
                if (!isKeyword) {
                    answer = CommandInput::keyword(kPointModifierMark + *modifier);
                    break;
                }
            }
            if (auto code = services.snapOverride(token, req.keywords)) {
                answer = CommandInput::keyword(kPointModifierMark + std::string("SNAP:") + *code);
                break;
            }
        }
        ParseResult result = parse(token, req);
        if (auto* input = std::get_if<CommandInput>(&result)) {
            if (const Vec2* p = input->asPoint()) storedLastPoint = *p;
            answer = std::move(*input);
            break;
        }
        print("Invalid input \"" + Utf8::clipped(token) + "\".");
        if (queuedInputs.empty()) {
            print(line);
            wait = true;
        } else if (queuedInputs.front() == kPause) {
            wait = true;
        }
    }
    if (!answer) {
        // One prompt waits at a time; a prompt still parked in the slot (a
        // second task asking meanwhile) is ended rather than lost.
        if (continuation) {
            Continuation<CommandInput> displaced = std::move(continuation);
            continuation = {};
            displaced.resume(CommandInput::cancel());
        }
        CommandInput fed = co_await Continuation<CommandInput>::park(continuation);
        answer = std::move(fed);
    }
    if (promptSerial_ == serial) request.reset();
    if (paused) pausedForUser = false;
    co_return std::move(*answer);
}

Task<CommandInput> Editor::resolveModifier(CommandInput answer, InputRequest req) {
    if (!isPointModifierAnswer(answer)) co_return answer;
    std::string modifier = answer.asKeyword()->substr(1);
    Task<CommandInput> resolved = editorServices().resolvePointModifier(*this, std::move(modifier), std::move(req));
    co_return co_await std::move(resolved);
}

Task<CommandInput> Editor::ask(InputRequest req) {
    CommandInput answer = co_await askRaw(req);
    if (!isPointModifierAnswer(answer)) co_return answer;
    co_return co_await resolveModifier(std::move(answer), std::move(req));
}

Task<std::optional<std::string>> Editor::getString(std::string message, std::optional<std::string> defaultValue) {
    InputRequest req = PromptHelpers::promptRequest(std::move(message), {Kind::string}, {}, defaultValue);
    CommandInput answer = co_await ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const std::string* t = answer.asText()) co_return *t;
    if (const std::string* k = answer.asKeyword()) co_return *k;
    co_return defaultValue;
}

Task<Editor::PointAnswer> Editor::getPoint(std::string message, std::optional<Vec2> base,
                                           std::vector<std::string> keywords,
                                           std::function<std::vector<Geometry>(Vec2)> preview) {
    std::set<Kind> kinds{Kind::point};
    if (!keywords.empty()) kinds.insert(Kind::keyword);
    InputRequest req = PromptHelpers::promptRequest(std::move(message), std::move(kinds), std::move(keywords),
                                                    std::nullopt, base, std::move(preview));
    CommandInput answer = co_await ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const Vec2* p = answer.asPoint()) co_return PointAnswer::ofPoint(*p);
    if (const std::string* k = answer.asKeyword()) co_return PointAnswer::ofKeyword(*k);
    if (const double* d = answer.asNumber(); d && base) {
        // Direct distance entry: the typed length towards the cursor.
        Vec2 toward = cursor.value_or(Vec2{base->x + 1, base->y});
        Vec2 dir{toward.x - base->x, toward.y - base->y};
        double len = std::hypot(dir.x, dir.y);
        dir = len < 1e-9 || !std::isfinite(len) ? Vec2{1, 0} : Vec2{dir.x / len, dir.y / len};
        co_return PointAnswer::ofPoint(Vec2{base->x + *d * dir.x, base->y + *d * dir.y});
    }
    co_return PointAnswer::none();
}

Task<std::optional<std::int64_t>> Editor::getInteger(std::string message, std::optional<std::int64_t> defaultValue) {
    std::optional<std::string> shown;
    if (defaultValue) shown = std::to_string(*defaultValue);
    InputRequest req = PromptHelpers::promptRequest(std::move(message), {Kind::integer}, {}, shown);
    CommandInput answer = co_await ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const double* d = answer.asNumber()) {
        double t = std::trunc(*d);
        // 2^63 is exact in a double; anything outside the int64 range (or not
        // a number) takes the default.
        if (std::isfinite(t) && t >= -9223372036854775808.0 && t < 9223372036854775808.0)
            co_return static_cast<std::int64_t>(t);
    }
    co_return defaultValue;
}

Task<std::optional<std::string>> Editor::getKeyword(std::string message, std::vector<std::string> keywords,
                                                    std::optional<std::string> defaultValue) {
    InputRequest req = PromptHelpers::promptRequest(std::move(message), {Kind::keyword}, keywords, defaultValue);
    CommandInput answer = co_await ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const std::string* k = answer.asKeyword()) co_return *k;
    if (const std::string* t = answer.asText()) {
        std::string typed = TextCase::lower(*t);
        for (const auto& k : keywords)
            if (TextCase::lower(k).starts_with(typed)) co_return k;
    }
    co_return defaultValue;
}

Task<Vec2> Editor::requirePoint(std::string message, std::optional<Vec2> base,
                                std::function<std::vector<Geometry>(Vec2)> preview) {
    Task<PointAnswer> prompt = getPoint(std::move(message), base, {}, std::move(preview));
    PointAnswer answer = co_await std::move(prompt);
    if (auto p = answer.point()) co_return *p;
    throw CommandError::cancelled();
}

Task<std::optional<std::int64_t>> Editor::getEntity(std::string message) {
    auto& services = editorServices();
    for (;;) {
        InputRequest req = PromptHelpers::promptRequest(message, {Kind::entity, Kind::selection});
        CommandInput answer = co_await askRaw(req);
        if (isPointModifierAnswer(answer)) {
            CommandInput resolved = co_await resolveModifier(std::move(answer), std::move(req));
            answer = std::move(resolved);
        }
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const Vec2* p = answer.asPoint()) {
            if (auto id = services.pick(*this, *p, pickTolerance)) co_return id;
            print("Nothing found.");
            continue;
        }
        if (const auto* ids = answer.asSelection()) {
            for (std::int64_t id : *ids)
                if (services.isSelectable(*this, id)) co_return id;
            continue;
        }
        co_return std::nullopt;
    }
}

Task<Editor::NumberAnswer> Editor::getDistance(std::string message, std::optional<Vec2> base,
                                               std::optional<double> defaultValue, std::vector<std::string> keywords,
                                               std::function<std::vector<Geometry>(Vec2)> preview) {
    std::set<Kind> kinds{Kind::distance, Kind::point};
    if (!keywords.empty()) kinds.insert(Kind::keyword);
    std::optional<std::string> shown;
    if (defaultValue) shown = fmt(*defaultValue, 4);
    InputRequest req = PromptHelpers::promptRequest(std::move(message), std::move(kinds), std::move(keywords), shown,
                                                    base, std::move(preview));
    CommandInput answer = co_await ask(std::move(req));
    switch (answer.kind()) {
    case CommandInput::Case::cancel: throw CommandError::cancelled();
    case CommandInput::Case::number: co_return NumberAnswer::ofValue(*answer.asNumber());
    case CommandInput::Case::point: {
        Vec2 p = *answer.asPoint();
        if (base) co_return NumberAnswer::ofValue(std::hypot(p.x - base->x, p.y - base->y));
        Task<PointAnswer> secondPrompt = getPoint("Specify second point", p, {}, nullptr);
        PointAnswer second = co_await std::move(secondPrompt);
        auto q = second.point();
        if (!q) throw CommandError::cancelled();
        co_return NumberAnswer::ofValue(std::hypot(q->x - p.x, q->y - p.y));
    }
    case CommandInput::Case::keyword: co_return NumberAnswer::ofKeyword(*answer.asKeyword());
    case CommandInput::Case::enter:
        if (defaultValue) co_return NumberAnswer::ofValue(*defaultValue);
        co_return NumberAnswer::none();
    default: co_return NumberAnswer::none();
    }
}

Task<Editor::NumberAnswer> Editor::getAngle(std::string message, std::optional<Vec2> base,
                                            std::optional<double> defaultValue, std::vector<std::string> keywords,
                                            std::function<std::vector<Geometry>(Vec2)> preview) {
    std::set<Kind> kinds{Kind::angle, Kind::point};
    if (!keywords.empty()) kinds.insert(Kind::keyword);
    std::optional<std::string> shown;
    if (defaultValue) shown = fmt(*defaultValue * 180 / kPi, 4);
    // The stored last point moves with every point answer, so it is read now.
    Vec2 reference = base.value_or(lastPoint().value_or(Vec2{}));
    InputRequest req = PromptHelpers::promptRequest(std::move(message), std::move(kinds), std::move(keywords), shown,
                                                    base, std::move(preview));
    CommandInput answer = co_await ask(std::move(req));
    switch (answer.kind()) {
    case CommandInput::Case::cancel: throw CommandError::cancelled();
    case CommandInput::Case::number: co_return NumberAnswer::ofValue(*answer.asNumber() * kPi / 180);
    case CommandInput::Case::point: {
        Vec2 p = *answer.asPoint();
        co_return NumberAnswer::ofValue(std::atan2(p.y - reference.y, p.x - reference.x));
    }
    case CommandInput::Case::keyword: co_return NumberAnswer::ofKeyword(*answer.asKeyword());
    case CommandInput::Case::enter:
        if (defaultValue) co_return NumberAnswer::ofValue(*defaultValue);
        co_return NumberAnswer::none();
    default: co_return NumberAnswer::none();
    }
}

}  // namespace zorva
