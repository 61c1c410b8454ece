#include "engine/Drafting/CalculatorPoints.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Calculator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace zorva::CalcFunctions {

namespace {

// "[0,0],[3,4]" or "0,0;3,4" as the texts of the single points.
std::vector<std::string> pieces(std::string_view text) {
    std::vector<std::string> out;
    if (text.find('[') != std::string_view::npos) {
        int depth = 0;
        std::string current;
        for (char c : text) {
            if (c == '[') {
                ++depth;
                current.clear();
            } else if (c == ']') {
                --depth;
                out.push_back(current);
            } else if (depth > 0) {
                current += c;
            }
        }
        return out;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Puts the parser's context back when the reading ends, also by an exception.
class ContextGuard {
public:
    ContextGuard() : saved_(InputParser::context) {}
    ~ContextGuard() { InputParser::context = saved_; }
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;

private:
    ParseContext saved_;
};

std::string asciiLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

}  // namespace

std::optional<std::vector<Vec2>> points(std::string_view arguments, const PointReader& readPoint) {
    const std::vector<std::string> texts = pieces(arguments);
    std::vector<Vec2> out;
    {
        ContextGuard guard;
        InputParser::context.ucs = UCSFrame::world;
        for (const std::string& text : texts)
            if (auto p = readPoint(trimBlanks(text))) out.push_back(*p);
    }
    if (out.size() < texts.size()) return std::nullopt;
    return out;
}

std::optional<double> evaluate(std::string_view input, const PointReader& readPoint) {
    std::string text;
    std::copy_if(input.begin(), input.end(), std::back_inserter(text), [](char c) { return c != ' '; });

    for (int calls = 0; calls < maxCalls; ++calls) {
        // Letters are lowered byte for byte, so positions match the text.
        const std::string lowered = asciiLower(text);
        const std::size_t dist = lowered.find("dist("), ang = lowered.find("ang(");
        if (dist == std::string::npos && ang == std::string::npos) break;
        const bool isDist = dist < ang;  // npos is the largest position
        const std::size_t start = isDist ? dist : ang;
        const std::size_t open = start + (isDist ? 4 : 3);

        std::size_t close = std::string::npos;
        int depth = 1;
        for (std::size_t i = open + 1; i < text.size(); ++i) {
            if (text[i] == '(') ++depth;
            else if (text[i] == ')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close == std::string::npos) return std::nullopt;

        const auto p = points(std::string_view(text).substr(open + 1, close - open - 1), readPoint);
        if (!p || p->size() != 2) return std::nullopt;
        const Vec2 d = (*p)[1] - (*p)[0];
        double value = 0;
        if (isDist) {
            value = std::hypot(d.x, d.y);
        } else {
            value = std::fmod(std::atan2(d.y, d.x), 2 * std::numbers::pi);
            if (value < 0) value += 2 * std::numbers::pi;
            value *= 180 / std::numbers::pi;
        }
        text.replace(start, close - start + 1, "(" + fmt(value, 12) + ")");
    }
    if (auto v = CommandHelpers::evaluate(text)) return v;
    return InputParser::parseNumber(text);
}

}  // namespace zorva::CalcFunctions
