#include "engine/Commands/Markups.h"

#include "engine/Commands/SysVarCatalog.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace zorva::Markups {

std::string author(const ZorvaDocument& doc) {
    if (auto name = doc.variable("USERNAME"); name && !name->empty()) return *name;
    if (!doc.info.author.empty()) return doc.info.author;
    return SysVarCatalog::loginName();
}

std::string now() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

PolylineGeom cloud(Vec2 a, Vec2 b, double arc) {
    arc = std::max(arc, 1e-9);
    const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    const Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    PolylineGeom out;
    out.closed = true;
    for (int side = 0; side < 4; ++side) {
        const Vec2 from = corners[side], to = corners[(side + 1) % 4];
        // Capped so a huge rectangle with a tiny arc cannot ask for billions of vertices.
        const double parts = std::clamp(std::round(from.distance(to) / arc), 1.0, 100000.0);
        const int n = std::isnan(parts) ? 1 : int(parts);
        for (int i = 0; i < n; ++i) out.vertices.push_back({from + (to - from) * (double(i) / n), -0.6});
    }
    return out;
}

std::string noteText(const std::map<std::string, std::string>& props) {
    auto get = [&](const std::string& key) {
        auto it = props.find(key);
        return it == props.end() ? std::string() : it->second;
    };
    std::string out;
    if (get("status") == "resolved") out += "\u2713 ";
    if (const auto title = get("title"); !title.empty()) out += title + ": ";
    out += get("comment");
    out += "\n\u2014 " + get("author") + " " + get("date").substr(0, 10);
    for (int i = 1;; ++i) {
        auto it = props.find("reply" + std::to_string(i));
        if (it == props.end()) break;
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t p; (p = it->second.find('\x1f', start)) != std::string::npos; start = p + 1)
            parts.push_back(it->second.substr(start, p - start));
        parts.push_back(it->second.substr(start));
        if (parts.size() != 3) break;
        out += "\n\u21b3 " + parts[0] + ": " + parts[2];
    }
    return out;
}

}  // namespace zorva::Markups
