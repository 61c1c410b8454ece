#include "engine/Commands/EditorServices.h"

#include "engine/Math/TextCase.h"

#include <charconv>
#include <cmath>

namespace zorva {

namespace {

std::optional<double> readFiniteDecimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<Vec2> readPair(std::string_view s) {
    auto comma = s.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto x = readFiniteDecimal(s.substr(0, comma));
    auto y = readFiniteDecimal(s.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

// The keyword a text names: equal, then equal to its abbreviation (its
// capitals: "BEgin" is "BE"), then the one keyword it begins.
std::optional<std::string> matchKeyword(const std::string& text, const std::vector<std::string>& keywords) {
    std::string typed = TextCase::lower(text);
    for (const auto& k : keywords)
        if (TextCase::lower(k) == typed) return k;
    for (const auto& k : keywords) {
        std::string abbreviation;
        for (char c : k)
            if (c >= 'A' && c <= 'Z') abbreviation += c;
        if (abbreviation.empty() && !k.empty()) abbreviation = k.substr(0, 1);
        if (TextCase::lower(abbreviation) == typed) return k;
    }
    std::optional<std::string> only;
    for (const auto& k : keywords)
        if (TextCase::lower(k).starts_with(typed)) {
            if (only) return std::nullopt;
            only = k;
        }
    return only;
}

// The plainest reading of a typed answer, good enough to drive commands
// before the full input parser is installed.
ParseResult fallbackParse(const std::string& text, const InputRequest& request, std::optional<Vec2> lastPoint) {
    using Kind = InputRequest::Kind;
    if (text.empty()) return CommandInput::enter();
    if (auto k = matchKeyword(text, request.keywords)) return CommandInput::keyword(*k);
    if (request.accepts(Kind::point) || request.accepts(Kind::entity) || request.accepts(Kind::selection)) {
        std::string_view s = text;
        if (s.starts_with('@')) {
            Vec2 base = lastPoint.value_or(Vec2{});
            if (s.size() == 1) return CommandInput::point(base);
            if (auto d = readPair(s.substr(1))) return CommandInput::point(Vec2{base.x + d->x, base.y + d->y});
        } else if (auto p = readPair(s)) {
            return CommandInput::point(*p);
        }
    }
    if (request.accepts(Kind::distance) || request.accepts(Kind::angle) || request.accepts(Kind::integer) ||
        request.accepts(Kind::point))
        if (auto v = readFiniteDecimal(text)) return CommandInput::number(*v);
    if (request.accepts(Kind::string)) return CommandInput::text(text);
    return InputParser::ParseFailure{"Invalid input."};
}

std::vector<std::string> fallbackMacroTokens(const std::string& macro) {
    std::string_view s = macro;
    while (s.size() >= 2 && s[0] == '^' && (s[1] == 'C' || s[1] == 'c')) s.remove_prefix(2);
    std::vector<std::string> out;
    std::string current;
    for (char c : s) {
        if (c == ' ' || c == ';') {
            out.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

Task<CommandInput> askAgain(Editor& editor, std::string, InputRequest request) {
    co_return co_await editor.askRaw(std::move(request));
}

}  // namespace

EditorServices fallbackEditorServices() {
    EditorServices s;
    s.parse = [](const std::string& text, const InputRequest& request, const ZorvaDocument&,
                 std::optional<Vec2> lastPoint, std::optional<Vec2>, bool) {
        return fallbackParse(text, request, lastPoint);
    };
    s.pointModifier = [](const std::string&) { return std::optional<std::string>(); };
    s.snapOverride = [](const std::string&, const std::vector<std::string>&) { return std::optional<std::string>(); };
    s.isSystemVariable = [](const std::string&) { return false; };
    s.resolvePointModifier = askAgain;
    s.pick = [](Editor&, Vec2, double) { return std::optional<std::int64_t>(); };
    s.isSelectable = [](Editor& editor, std::int64_t id) { return editor.doc().contains(id); };
    s.suggest = [](const std::string&, const CommandRegistry&, std::size_t) { return std::vector<std::string>(); };
    s.aliasExpansion = [](const std::string& name, const ZorvaDocument& doc) {
        return doc.variable("ALIAS:" + TextCase::upper(name));
    };
    s.macroTokens = fallbackMacroTokens;
    s.recordLine = [](ScriptRecorder&, const std::string&) {};
    s.recordAnswer = [](ScriptRecorder&, const CommandInput&, bool) {};
    s.ucsFrame = [](const ZorvaDocument&) { return UcsFrameValue{}; };
    s.appendHistory = [](const std::string&, const std::string&) {};
    s.setSnapTrackingActive = [](bool) {};
    s.forgetSnapTracking = [] {};
    s.inferConstraints = [](Editor&, const std::set<std::int64_t>&) {};
    s.layerNotice = [](const ZorvaDocument&, const ZorvaDocument&) { return std::optional<std::string>(); };
    s.anyAnnotativeStyle = [](const ZorvaDocument&) { return false; };
    s.applyAnnotativeToNew = [](ZorvaDocument&, const ZorvaDocument&) { return std::int64_t(0); };
    s.associateDimension = [](Entity&, const ZorvaDocument&, double) { return std::int64_t(0); };
    s.associateLeader = [](Entity&, const ZorvaDocument&, double) { return false; };
    s.runUpdaters = [](ZorvaDocument&) { return false; };
    s.touchEditTime = [](ZorvaDocument&) {};
    s.sysVarChanges = [](const ZorvaDocument&, const ZorvaDocument&) { return std::vector<SysVarChange>(); };
    return s;
}

EditorServices& editorServices() {
    static EditorServices services = fallbackEditorServices();
    return services;
}

}  // namespace zorva
