#include "engine/Drafting/DraftProps.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextScan.h"

#include <cmath>
#include <optional>

namespace zorva::DraftProps {

namespace {

std::optional<Vec2> readPoint(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto x = InputParser::readDecimal(trimBlanks(text.substr(0, comma)));
    const auto y = InputParser::readDecimal(trimBlanks(text.substr(comma + 1)));
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

}  // namespace

void transform(std::map<std::string, std::string>& props, const Transform2D& t) {
    if (auto it = props.find("hatchOrigin"); it != props.end())
        if (auto p = readPoint(it->second)) {
            const Vec2 q = t.apply(*p);
            it->second = fmt(q.x, 9) + "," + fmt(q.y, 9);
        }
    if (auto it = props.find("gradientAngle"); it != props.end())
        if (auto degrees = InputParser::readDecimal(trimBlanks(it->second))) {
            const double a = *degrees * kPi / 180;
            const Vec2 d = t.applyVector({std::cos(a), std::sin(a)});
            if (d.length() > 0) {
                double out = std::fmod(std::atan2(d.y, d.x) * 180 / kPi, 360.0);
                if (out < 0) out += 360;
                if (out >= 360) out -= 360;
                it->second = fmt(out, 9);
            }
        }
}

}  // namespace zorva::DraftProps
