#include "engine/Drafting/UCSFrame.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace zorva::UCSFrameOps {

namespace {

constexpr double fullTurn = 2 * std::numbers::pi;

// The angle reduced into [0, 2π); the remainder keeps the angle's sign first.
double reduced(double angle) {
    double a = std::fmod(angle, fullTurn);
    if (a < 0) a += fullTurn;
    return a;
}

// The non-empty pieces of a text between separators.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string pointText(Vec2 p) { return fmt(p.x, 8) + "," + fmt(p.y, 8); }

}  // namespace

void apply(const UCSFrame& frame, ZorvaDocument& doc, bool remember) {
    if (remember) {
        std::vector<std::string> entries;
        if (auto previous = doc.variable("UCSPREV"))
            for (std::string_view entry : pieces(*previous, ';')) entries.emplace_back(entry);
        entries.push_back(text(UCSFrame::current(doc)));
        if (entries.size() > historyLength) entries.erase(entries.begin(), entries.end() - historyLength);
        std::string joined;
        for (const std::string& entry : entries) joined += (joined.empty() ? "" : ";") + entry;
        doc.setVariable("UCSPREV", joined);
    }
    doc.setVariable("UCSORG", pointText(frame.origin));
    doc.setVariable("UCSANG", fmt(reduced(frame.angle) * 180 / std::numbers::pi, 10));
}

std::string text(const UCSFrame& frame) {
    return pointText(frame.origin) + "," + fmt(frame.angle * 180 / std::numbers::pi, 10);
}

std::optional<UCSFrame> fromText(std::string_view text) {
    std::vector<double> numbers;
    for (std::string_view piece : pieces(text, ','))
        if (auto v = InputParser::readDecimal(trimBlanks(piece))) numbers.push_back(*v);
    if (numbers.size() != 3) return std::nullopt;
    return UCSFrame{{numbers[0], numbers[1]}, numbers[2] * std::numbers::pi / 180};
}

bool isWorld(const UCSFrame& frame) {
    const double a = reduced(frame.angle);
    return std::abs(frame.origin.x) <= 1e-12 && std::abs(frame.origin.y) <= 1e-12 && std::min(a, fullTurn - a) < 1e-12;
}

Vec2 toWorld(const UCSFrame& frame, Vec2 local) { return frame.origin + vectorToWorld(frame, local); }

Vec2 fromWorld(const UCSFrame& frame, Vec2 world) {
    const double c = std::cos(frame.angle), s = std::sin(frame.angle);
    const Vec2 d = world - frame.origin;
    return {c * d.x + s * d.y, c * d.y - s * d.x};
}

Vec2 vectorToWorld(const UCSFrame& frame, Vec2 local) {
    const double c = std::cos(frame.angle), s = std::sin(frame.angle);
    return {c * local.x - s * local.y, s * local.x + c * local.y};
}

}  // namespace zorva::UCSFrameOps
