#include "engine/Commands/InputParser.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <numbers>

namespace zorva::InputParser {

double lastZ = 0;
std::optional<double> lastParsedZ;
std::optional<TypedLocal> lastTypedLocal;

namespace {

using Kind = InputRequest::Kind;

std::string_view trimmed(std::string_view s, std::string_view blanks = " \t") {
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string_view> split(std::string_view s, char separator, bool keepEmpty) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        const auto piece = s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (keepEmpty || !piece.empty()) parts.push_back(piece);
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A whole number: optional sign and decimal digits, within 64 bits.
std::optional<std::int64_t> wholeNumber(std::string_view s) {
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.starts_with('-')) return std::nullopt;
    }
    std::int64_t v = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Invalid UTF-8 is echoed as U+FFFD so the log stays valid text.
std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            out += "\uFFFD";
        else
            out.append(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

// The keyword's capitals in order, or its first character when it has none.
std::string abbreviation(std::string_view keyword) {
    std::string capitals;
    const auto* bytes = reinterpret_cast<const uint8_t*>(keyword.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(keyword.size(), INT32_MAX));
    std::string first;
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        const auto character = keyword.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
        if (start == 0) first = character;
        if (c >= 0 && u_isupper(c)) capitals += character;
    }
    return capitals.empty() ? first : capitals;
}

// "_" and "'" mark a word as the system's own, whatever the local command names.
std::string modifierWord(std::string_view text) {
    std::string word = TextCase::upper(text);
    const auto first = word.find_first_not_of("_'");
    if (first == std::string::npos) return {};
    return word.substr(first, word.find_last_not_of("_'") - first + 1);
}

Vec2 directDistanceDirection(Vec2 base, std::optional<Vec2> cursor, bool ortho) {
    Vec2 d = cursor.value_or(base + Vec2{1, 0}) - base;
    if (ortho) {
        if (std::fabs(d.x) >= std::fabs(d.y))
            d = d.x >= 0 ? Vec2{1, 0} : Vec2{-1, 0};
        else
            d = d.y >= 0 ? Vec2{0, 1} : Vec2{0, -1};
    }
    const double length = d.length();
    if (!(length >= 1e-9)) return {1, 0};
    const Vec2 unit = d / length;
    return unit == Vec2{0, 0} ? Vec2{1, 0} : unit;
}

bool acceptsNumber(const InputRequest& request) {
    return request.accepts(Kind::distance) || request.accepts(Kind::angle) || request.accepts(Kind::integer);
}

std::optional<double> finiteNumber(std::string_view text) {
    auto v = parseNumber(text);
    return v && std::isfinite(*v) ? v : std::nullopt;
}

// Step 3: ids typed at a selection prompt.
std::optional<CommandInput> selectionAnswer(std::string_view t, const InputRequest& request) {
    if (!request.accepts(Kind::selection) && !request.accepts(Kind::entity)) return std::nullopt;
    const std::string lower = TextCase::lower(t);
    if ((lower == "all" || lower == "a") &&
        std::find(request.keywords.begin(), request.keywords.end(), "All") != request.keywords.end())
        return CommandInput::keyword("All");
    std::vector<std::int64_t> ids;
    for (std::string_view piece : split(t, ',', false))
        if (auto id = wholeNumber(trimmed(piece, "# "))) ids.push_back(*id);
    if (!ids.empty() && (t.find('#') != std::string_view::npos || !request.accepts(Kind::point)))
        return CommandInput::selection(std::move(ids));
    return std::nullopt;
}

// Step 4: a point, a number at a prompt that also takes numbers, or a direct distance.
std::optional<CommandInput> pointAnswer(std::string_view t, const InputRequest& request,
                                        std::optional<Vec2> lastPoint, std::optional<Vec2> cursor, bool ortho) {
    if (!request.accepts(Kind::point)) return std::nullopt;
    std::optional<Vec3> base;
    if (auto b = lastPoint ? lastPoint : request.base) base = Vec3{b->x, b->y, lastZ};
    if (auto p = parsePoint3(t, base)) {
        lastZ = p->z;
        lastParsedZ = p->z;
        return CommandInput::point(p->xy());
    }
    auto number = finiteNumber(t);
    if (!number) return std::nullopt;
    if (acceptsNumber(request)) return CommandInput::number(*number);
    auto origin = request.base ? request.base : lastPoint;
    if (!origin) return std::nullopt;
    const Vec2 target = *origin + directDistanceDirection(*origin, cursor, ortho) * *number;
    if (!std::isfinite(target.x) || !std::isfinite(target.y)) return std::nullopt;
    return CommandInput::point(target);
}

// Step 5: numbers, angles and text.
std::optional<CommandInput> otherAnswer(std::string_view text, std::string_view t, const InputRequest& request) {
    if (request.accepts(Kind::distance) || request.accepts(Kind::integer))
        if (auto v = finiteNumber(t)) return CommandInput::number(*v);
    if (request.accepts(Kind::angle))
        if (auto v = parseAngleDegrees(t); v && std::isfinite(*v)) return CommandInput::number(*v);
    if (request.accepts(Kind::string)) return CommandInput::text(std::string(text));
    if (request.accepts(Kind::keyword) && request.keywords.empty()) return CommandInput::text(std::string(t));
    return std::nullopt;
}

// The coordinates of the point grammar (step 7): a plane vector and an optional z.
struct Coordinates {
    Vec2 v;
    std::optional<double> z;
};

std::optional<Coordinates> coordinates(std::string_view s) {
    const auto lt = s.find('<');
    if (lt == std::string_view::npos) {
        const auto fields = split(s, ',', true);
        if (fields.size() != 2 && fields.size() != 3) return std::nullopt;
        auto x = parseNumber(fields[0]), y = parseNumber(fields[1]);
        if (!x || !y) return std::nullopt;
        Coordinates c{{*x, *y}, std::nullopt};
        if (fields.size() == 3) {
            c.z = parseNumber(fields[2]);
            if (!c.z) return std::nullopt;
        }
        return c;
    }
    const auto d = parseNumber(s.substr(0, lt));
    if (!d) return std::nullopt;
    const std::string_view r = s.substr(lt + 1);
    const auto lt2 = r.find('<');
    if (lt2 != std::string_view::npos) {
        auto a = parseAngleDegrees(r.substr(0, lt2)), e = parseAngleDegrees(r.substr(lt2 + 1));
        if (!a || !e) return std::nullopt;
        const double planar = *d * std::cos(radians(*e));
        return Coordinates{Vec2::polar(planar, radians(*a)), *d * std::sin(radians(*e))};
    }
    const auto comma = r.find(',');
    auto a = parseAngleDegrees(r.substr(0, comma));
    if (!a) return std::nullopt;
    Coordinates c{Vec2::polar(*d, radians(*a)), std::nullopt};
    if (comma != std::string_view::npos) {
        c.z = parseNumber(r.substr(comma + 1));
        if (!c.z) return std::nullopt;
    }
    return c;
}

std::optional<Vec3> sharedPoint(std::string_view rest) {
    const auto pieces = split(rest, ',', false);
    if (pieces.size() != 2 && pieces.size() != 3) return std::nullopt;
    std::vector<double> v;
    for (auto piece : pieces) {
        auto n = parseNumber(piece);
        if (!n) return std::nullopt;
        v.push_back(*n);
    }
    const SharedCoordinates& shared = context.shared;
    const double dE = v[0] - shared.easting, dN = v[1] - shared.northing;
    const double a = radians(shared.northAngle);
    return Vec3{shared.basePoint.x + dE * std::cos(a) - dN * std::sin(a),
                shared.basePoint.y + dE * std::sin(a) + dN * std::cos(a),
                (v.size() == 3 ? v[2] : 0) - shared.elevation};
}

}  // namespace

const std::vector<std::string>& pointModifiers() {
    static const std::vector<std::string> words = {"FROM", "FRO", "M2P", "MTP", "TT",    ".X", ".Y",
                                                   ".XY",  ".XZ", ".YZ", ".Z",  "INTOF", "RH", "RV"};
    return words;
}

const std::map<std::string, std::string>& snapOverrides() {
    static const std::map<std::string, std::string> words = [] {
        const std::pair<const char*, std::vector<const char*>> codes[] = {
            {"END", {"END", "ENDP", "ENDPOINT"}},    {"MID", {"MID", "MIDPOINT"}},
            {"CEN", {"CEN", "CENTER", "CENTRE"}},    {"GCEN", {"GCE", "GCEN"}},
            {"NOD", {"NOD", "NODE"}},                {"QUA", {"QUA", "QUAD", "QUADRANT"}},
            {"INT", {"INT", "INTERSECTION"}},        {"EXT", {"EXT", "EXTENSION"}},
            {"INS", {"INS", "INSERT"}},              {"PER", {"PER", "PERP", "PERPENDICULAR"}},
            {"TAN", {"TAN", "TANGENT"}},             {"NEA", {"NEA", "NEAR", "NEAREST"}},
            {"PAR", {"PAR", "PARALLEL"}},            {"NON", {"NON", "NONE"}},
            {"APP", {"APP", "APPINT", "APPARENT"}},
        };
        std::map<std::string, std::string> m;
        for (const auto& [code, list] : codes)
            for (const char* word : list) m.emplace(word, code);
        return m;
    }();
    return words;
}

ParseResult parse(std::string_view text, const InputRequest& request, std::optional<Vec2> lastPoint,
                  std::optional<Vec2> cursor, bool ortho) {
    const std::string_view t = trimmed(text);
    if (t.empty()) return CommandInput::enter();
    if (!request.keywords.empty())
        if (auto k = matchKeyword(t, request.keywords)) return CommandInput::keyword(*k);
    if (auto answer = selectionAnswer(t, request)) return *answer;
    if (auto answer = pointAnswer(t, request, lastPoint, cursor, ortho)) return *answer;
    if (auto answer = otherAnswer(text, t, request)) return *answer;
    return ParseFailure{"Invalid input \"" + printable(Utf8::clipped(t)) + "\". " + expectation(request.kinds)};
}

std::optional<Vec3> parsePoint3(std::string_view text, std::optional<Vec3> last) {
    lastTypedLocal.reset();
    std::string tabForm;
    std::string_view s = text;
    if (s.find('\t') != std::string_view::npos) {
        const auto fields = split(s, '\t', true);
        if (fields.size() != 2) return std::nullopt;
        const auto distance = trimmed(fields[0]), angle = trimmed(fields[1]);
        if (distance.starts_with('@')) return std::nullopt;
        tabForm = "@" + std::string(distance) + "<" + std::string(angle);
        s = tabForm;
    }
    if (s.size() > 2 && (s[0] == 'S' || s[0] == 's') && s[1] == ':') {
        auto p = sharedPoint(s.substr(2));
        return p && p->isFinite() ? p : std::nullopt;
    }
    const bool relative = s.starts_with('@');
    if (relative) {
        s.remove_prefix(1);
        if (s.empty()) return last;
    }
    UCSFrame frame = context.ucs;
    if (s.starts_with('*')) {
        s.remove_prefix(1);
        frame = UCSFrame::world;
    }
    if (s.starts_with('#')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    auto c = coordinates(s);
    if (!c) return std::nullopt;

    const double z = c->z.value_or(0);
    const Vec2 w = c->v.rotated(frame.angle);
    const Vec3 base = last.value_or(Vec3{});
    const Vec3 p = relative ? Vec3{base.x + w.x, base.y + w.y, base.z + z} : Vec3{frame.origin.x + w.x, frame.origin.y + w.y, z};
    // A point that is not finite would corrupt whatever the command builds from it.
    if (!p.isFinite()) return std::nullopt;
    if (frame == context.ucs) lastTypedLocal = TypedLocal{{c->v.x, c->v.y, z}, relative};
    return p;
}

std::optional<Vec2> parsePoint(std::string_view text, std::optional<Vec2> last) {
    std::optional<Vec3> base;
    if (last) base = Vec3{last->x, last->y, lastZ};
    auto p = parsePoint3(text, base);
    if (!p) return std::nullopt;
    lastZ = p->z;
    lastParsedZ = p->z;
    return p->xy();
}

std::optional<std::string> matchKeyword(std::string_view text, const std::vector<std::string>& keywords) {
    const std::string t = TextCase::lower(text);
    std::vector<std::string> lowered;
    lowered.reserve(keywords.size());
    for (const auto& k : keywords) lowered.push_back(TextCase::lower(k));
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (lowered[i] == t) return keywords[i];
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (TextCase::lower(abbreviation(keywords[i])) == t) return keywords[i];
    std::optional<std::string> only;
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        if (!lowered[i].starts_with(t)) continue;
        if (only) return std::nullopt;
        only = keywords[i];
    }
    return only;
}

std::optional<std::string> pointModifier(std::string_view text) {
    const std::string word = modifierWord(text);
    const auto& words = pointModifiers();
    if (std::find(words.begin(), words.end(), word) == words.end()) return std::nullopt;
    if (word == "FRO") return "FROM";
    if (word == "MTP") return "M2P";
    return word;
}

std::optional<std::string> snapOverride(std::string_view text, const std::vector<std::string>& keywords) {
    const auto& words = snapOverrides();
    auto it = words.find(modifierWord(text));
    if (it == words.end() || matchKeyword(text, keywords)) return std::nullopt;
    return it->second;
}

std::optional<SnapKind> snapKind(std::string_view code) {
    static constexpr std::pair<std::string_view, SnapKind> kinds[] = {
        {"END", SnapKind::endpoint},       {"MID", SnapKind::midpoint},      {"CEN", SnapKind::center},
        {"NOD", SnapKind::node},           {"QUA", SnapKind::quadrant},      {"INT", SnapKind::intersection},
        {"EXT", SnapKind::extension},      {"INS", SnapKind::insertion},     {"PER", SnapKind::perpendicular},
        {"TAN", SnapKind::tangent},        {"NEA", SnapKind::nearest},       {"PAR", SnapKind::parallel},
    };
    for (const auto& [c, kind] : kinds)
        if (c == code) return kind;
    return std::nullopt;
}

std::string expectation(const std::set<InputRequest::Kind>& kinds) {
    if (kinds.count(Kind::point)) return "Enter a point as x,y  @dx,dy  or  @distance<angle.";
    if (kinds.count(Kind::distance)) return "Enter a distance.";
    if (kinds.count(Kind::angle)) return "Enter an angle in degrees.";
    if (kinds.count(Kind::integer)) return "Enter a whole number.";
    return "Try again.";
}

void installEditorServices() {
    EditorServices& services = editorServices();
    services.parse = [](const std::string& text, const InputRequest& request, const ZorvaDocument& doc,
                        std::optional<Vec2> lastPoint, std::optional<Vec2> cursor, bool ortho) {
        context = ParseContext{doc.units, UCSFrame::current(doc), SharedCoordinates::current(doc)};
        return parse(text, request, lastPoint, cursor, ortho);
    };
    services.pointModifier = [](const std::string& text) { return pointModifier(text); };
    services.snapOverride = [](const std::string& text, const std::vector<std::string>& keywords) {
        return snapOverride(text, keywords);
    };
    services.ucsFrame = [](const ZorvaDocument& doc) {
        const UCSFrame frame = UCSFrame::current(doc);
        return UcsFrameValue{frame.origin, frame.angle};
    };
}

namespace {
// Any program that links the parser gets it in the editor.
[[maybe_unused]] const bool installed = (installEditorServices(), true);
}  // namespace

}  // namespace zorva::InputParser
