#include "engine/Commands/DynamicInput.h"

#include "engine/Drafting/CoordinateFrames.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Geometry/Snap3D.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace zorva::DynamicInput {

namespace {

using Kind = InputRequest::Kind;

// An optional sign and decimal digits only, within 64 bits.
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

// Trimmed of blanks and tabs; none when nothing is left.
std::optional<std::string> field(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto first = text->find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    return text->substr(first, text->find_last_not_of(" \t") - first + 1);
}

double degreesOf(Vec2 d) {
    double a = deg(std::atan2(d.y, d.x));
    if (a < 0) a += 360;
    // -1e-17 turns into 360 after the addition; the field never shows 360.
    return a >= 360 ? 0 : a;
}

DynamicInputFields measured(Vec2 p, std::optional<Vec2> reference, bool relative, bool onFace) {
    DynamicInputFields f;
    f.x = p.x;
    f.y = p.y;
    f.onFace = onFace;
    if (!reference) return f;
    const Vec2 d = p - *reference;
    f.length = d.length();
    f.angle = degreesOf(d);
    if (relative) {
        f.x = d.x;
        f.y = d.y;
        f.relative = true;
    }
    return f;
}

}  // namespace

std::vector<KeywordSpan> keywordSpans(const InputRequest& request) {
    std::vector<KeywordSpan> spans;
    const std::string text = request.promptText();
    const std::size_t bracket = text.rfind('[');
    if (request.keywords.empty() || bracket == std::string::npos) return spans;
    std::size_t from = bracket + 1;
    for (const std::string& keyword : request.keywords) {
        if (keyword.empty()) continue;
        const std::size_t at = text.find(keyword, from);
        if (at == std::string::npos) continue;
        spans.push_back({keyword, at, keyword.size()});
        from = at + keyword.size();
    }
    return spans;
}

int mode(const Editor& editor) {
    if (!editor.settings.dynamicInput) return 0;
    const auto text = editor.doc().variable("DYNMODE");
    const auto value = text ? wholeNumber(*text) : std::nullopt;
    // Only -3..3 are modes; a larger magnitude is no DYNMODE value either.
    if (!value || *value < -3 || *value > 3) return 3;
    return static_cast<int>(*value < 0 ? -*value : *value);
}

std::optional<DynamicInputFields> fields(const Editor& editor, Vec2 cursor) {
    if (!editor.request) return std::nullopt;
    const InputRequest& req = *editor.request;
    if (!req.accepts(Kind::point) && !req.accepts(Kind::distance)) return std::nullopt;
    if (mode(editor) == 0) return std::nullopt;

    std::optional<Vec2> reference = req.base;
    if (!reference && !req.accepts(Kind::point)) reference = editor.lastPoint();

    const auto coords = editor.doc().variable("DYNPICOORDS");
    const auto coordsValue = coords ? wholeNumber(*coords) : std::nullopt;
    const bool relative = !coordsValue || *coordsValue == 0;

    if (const auto& face = editor.dynamicFace;
        face && face->normal.z <= 0.999999999 && std::fabs(face->normal.z) > 1e-9) {
        // The cursor dropped vertically onto the face's plane, in face axes.
        const Vec3 x = face->xAxis, y = face->yAxis(), n = face->normal;
        const auto onFace = [&](Vec2 p) {
            const double dx = p.x - face->origin.x, dy = p.y - face->origin.y;
            const Vec3 d{dx, dy, -(dx * n.x + dy * n.y) / n.z};
            return Vec2{d.dot(x), d.dot(y)};
        };
        std::optional<Vec2> ref;
        if (reference) ref = onFace(*reference);
        return measured(onFace(cursor), ref, relative, true);
    }
    const UCSFrame frame = UCSFrame::current(editor.doc());
    const auto inFrame = [&](Vec2 p) { return (p - frame.origin).rotated(-frame.angle); };
    std::optional<Vec2> ref;
    if (reference) ref = inFrame(*reference);
    return measured(inFrame(cursor), ref, relative, false);
}

std::optional<std::string> token(const Editor& editor, std::optional<std::string> length,
                                 std::optional<std::string> angle, std::optional<std::string> x,
                                 std::optional<std::string> y, bool relative) {
    length = field(length);
    angle = field(angle);
    x = field(x);
    y = field(y);
    if (length) {
        if (!InputParser::parseNumber(*length)) return std::nullopt;
        if (!angle) return *length;
        if (!InputParser::parseAngleDegrees(*angle)) return std::nullopt;
        return "@" + *length + "<" + *angle;
    }
    if (!x || !y || !InputParser::parseNumber(*x) || !InputParser::parseNumber(*y)) return std::nullopt;
    const bool fromBase = relative && editor.request && editor.request->base;
    return (fromBase ? "@" : "#") + *x + "," + *y;
}

}  // namespace zorva::DynamicInput
