// Compound DXF objects broken into simple geometry: a multiline into one
// polyline per element line (offset along the miter at every vertex), and a
// multileader into leaders from its context data, or into its text when it
// has no leader line.

#include "engine/IO/DxfReaderState.h"
#include "engine/IO/DxfText.h"

#include <algorithm>
#include <cmath>

namespace zorva::DXFReader {

namespace {

constexpr std::int64_t kMaxMlineElements = 64;

double mlineNumber(const DXFPair& p) { return dxfReal(p.value()).value_or(0.0); }

// A point at `at`: x from `code`, then y from code + 10 and a z at code + 20
// skipped, each only when it is the next pair.
std::optional<Vec2> mlineVec(std::span<const DXFPair> pairs, std::size_t& at, std::int64_t code) {
    if (at >= pairs.size() || pairs[at].code != code) return std::nullopt;
    Vec2 v{mlineNumber(pairs[at++]), 0};
    if (at < pairs.size() && pairs[at].code == code + 10) v.y = mlineNumber(pairs[at++]);
    if (at < pairs.size() && pairs[at].code == code + 20) ++at;
    return v;
}

}  // namespace

std::vector<Geometry> Reader::mline(const DXFRecord& record) {
    const auto pairs = record.pairs;
    std::size_t at = 0;
    while (at < pairs.size() && pairs[at].code != 73) ++at;
    if (at == pairs.size()) return {};
    const std::int64_t elements = std::min(pairs[at].asInt(), kMaxMlineElements);
    if (elements <= 0) return {};
    const bool closed = record.integer(71) & 2;
    std::vector<std::vector<Vec2>> lines(static_cast<std::size_t>(elements));
    ++at;
    while (at < pairs.size() && pairs[at].code != 11) ++at;
    while (at < pairs.size() && pairs[at].code == 11) {
        const Vec2 v = *mlineVec(pairs, at, 11);
        mlineVec(pairs, at, 12);  // the segment direction follows from the vertices
        Vec2 miter = mlineVec(pairs, at, 13).value_or(Vec2{0, 1});
        const double length = std::hypot(miter.x, miter.y);
        miter = length < 1e-9 ? Vec2{0, 0} : miter / length;
        for (auto& line : lines) {
            double offset = 0;
            if (at < pairs.size() && pairs[at].code == 74) {
                const std::int64_t n = pairs[at++].asInt();
                for (std::int64_t k = 0; k < n && at < pairs.size() && pairs[at].code == 41; ++k, ++at)
                    if (k == 0) offset = mlineNumber(pairs[at]);
            }
            if (at < pairs.size() && pairs[at].code == 75) {
                const std::int64_t f = pairs[at++].asInt();
                for (std::int64_t k = 0; k < f && at < pairs.size() && pairs[at].code == 42; ++k) ++at;
            }
            line.push_back(v + miter * offset);
        }
    }
    std::vector<Geometry> out;
    for (const auto& line : lines)
        if (line.size() >= 2) out.push_back(PolylineGeom::fromPoints(line, closed));
    return out;
}

std::vector<Geometry> Reader::mleader(const DXFRecord& record) {
    double x = 0;
    bool xPending = false, inLeader = false;
    std::optional<std::vector<Vec2>> currentLine;
    std::vector<std::vector<Vec2>> lines;
    std::vector<Vec2> landings;
    std::string text;
    std::optional<Vec2> textPosition;
    double textHeight = 0;
    for (const DXFPair& p : record.pairs) {
        switch (p.code) {
        case 10:
        case 12:
            x = mlineNumber(p);
            xPending = true;
            break;
        case 20:
            if (xPending) {
                const Vec2 point{x, mlineNumber(p)};
                if (currentLine)
                    currentLine->push_back(point);
                else if (inLeader)
                    landings.push_back(point);
            }
            x = 0;
            xPending = false;
            break;
        case 22:
            if (xPending && !textPosition) textPosition = Vec2{x, mlineNumber(p)};
            x = 0;
            xPending = false;
            break;
        case 41:
            if (!currentLine && !inLeader && textHeight == 0) textHeight = mlineNumber(p);
            break;
        case 302:
            if (dxfTrim(p.value()) == "LEADER{") inLeader = true;
            break;
        case 303: inLeader = false; break;
        case 304:
            if (dxfTrim(p.value()) == "LEADER_LINE{")
                currentLine.emplace();
            else if (text.empty())
                text = stripMText(p.value());
            break;
        case 305:
            if (currentLine && !currentLine->empty()) lines.push_back(std::move(*currentLine));
            currentLine.reset();
            break;
        default: break;
        }
    }
    const double h = textHeight > 0 ? textHeight : 2.5;
    std::vector<Geometry> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<Vec2> points = lines[i];
        if (landings.size() > i)
            points.push_back(landings[i]);
        else if (!landings.empty())
            points.push_back(landings.front());
        std::vector<Vec2> kept;
        for (const Vec2& q : points)
            if (kept.empty() || std::fabs(q.x - kept.back().x) > 1e-9 || std::fabs(q.y - kept.back().y) > 1e-9)
                kept.push_back(q);
        if (kept.size() >= 2) out.push_back(LeaderGeom{std::move(kept), i == 0 ? text : std::string(), h});
    }
    if (out.empty() && !text.empty() && textPosition)
        out.push_back(TextGeom{*textPosition, h, 0, text, "Standard", HAlign::left, VAlign::top, 0});
    return out;
}

}  // namespace zorva::DXFReader
