#include "cli/McpAnalysisTools.h"

#include "cli/McpServer.h"

#include <boost/json.hpp>

#include <cctype>
#include <stdexcept>
#include <string_view>

namespace zorva::McpAnalysisTools {
namespace json = boost::json;

namespace {

// The analysis engines live in later areas of the engine; a tool whose engine
// is not part of the build says so as a tool error, after its own argument
// checks, so an agent learns about bad arguments either way.
[[noreturn]] void unavailable(const std::string& tool, const std::string& engine) {
    throw std::runtime_error(tool + " is not available: the " + engine + " is not part of this build");
}

McpToolHandler notBuilt(std::string tool, std::string engine) {
    return [tool = std::move(tool), engine = std::move(engine)](const json::object&, McpServer&) -> json::value {
        unavailable(tool, engine);
    };
}

json::value sunPosition(const json::object& args, McpServer&) {
    const json::value* when = args.if_contains("datetime");
    if (!when || !when->is_string()) throw std::runtime_error("missing 'datetime'");
    if (!parseIsoDateTime(std::string(when->get_string())))
        throw std::runtime_error("datetime must be ISO 8601, e.g. 2025-06-21T14:30:00+03:00");
    unavailable("sun_position", "solar calculator");
}

json::value runBatch(const json::object& args, McpServer&) {
    const json::value* path = args.if_contains("path");
    if (!(path && path->is_string()) && !args.contains("jobs")) throw std::runtime_error("pass 'path' or 'jobs'");
    unavailable("run_batch", "batch runner");
}

// Reads `count` digits at `at`; nothing when any is missing.
std::optional<int> digits(std::string_view s, std::size_t& at, int count) {
    if (at + std::size_t(count) > s.size()) return std::nullopt;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[at + std::size_t(i)];
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    at += std::size_t(count);
    return v;
}

bool take(std::string_view s, std::size_t& at, char c) {
    if (at < s.size() && s[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

std::optional<std::int64_t> parseIsoDateTime(const std::string& text) {
    const std::string_view s = text;
    std::size_t at = 0;
    const auto year = digits(s, at, 4);
    if (!year || !take(s, at, '-')) return std::nullopt;
    const auto month = digits(s, at, 2);
    if (!month || !take(s, at, '-')) return std::nullopt;
    const auto day = digits(s, at, 2);
    if (!day || !(take(s, at, 'T') || take(s, at, 't'))) return std::nullopt;
    const auto hour = digits(s, at, 2);
    if (!hour || !take(s, at, ':')) return std::nullopt;
    const auto minute = digits(s, at, 2);
    if (!minute || !take(s, at, ':')) return std::nullopt;
    const auto second = digits(s, at, 2);
    if (!second) return std::nullopt;
    if (take(s, at, '.')) {
        const std::size_t start = at;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
        if (at == start) return std::nullopt;
    }
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 ||
        *second > 60)
        return std::nullopt;
    int offsetMinutes = 0;
    if (take(s, at, 'Z') || take(s, at, 'z')) {
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        const int sign = s[at] == '-' ? -1 : 1;
        ++at;
        const auto oh = digits(s, at, 2);
        take(s, at, ':');
        const auto om = digits(s, at, 2);
        if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
        offsetMinutes = sign * (*oh * 60 + *om);
    }
    if (at != s.size()) return std::nullopt;
    // A leap second reads as the first second of the next minute.
    const std::int64_t days = daysFromCivil(*year, *month, *day);
    return days * 86400 + *hour * 3600 + *minute * 60 + *second - std::int64_t(offsetMinutes) * 60;
}

std::vector<McpToolRow> rows() {
    std::vector<McpToolRow> rows;
    rows.push_back({"takeoff", notBuilt("takeoff", "quantity take-off engine")});
    rows.push_back({"cost_estimate", notBuilt("cost_estimate", "cost estimating engine")});
    rows.push_back({"room_schedule", notBuilt("room_schedule", "room schedule engine")});
    rows.push_back({"clash", notBuilt("clash", "clash detector")});
    rows.push_back({"check_model", notBuilt("check_model", "model checker")});
    rows.push_back({"sun_position", sunPosition});
    rows.push_back({"run_batch", runBatch});
    return rows;
}

json::value fallback(const std::string& name, const json::object&, McpServer&) {
    // The agent toolkit's read-only and document-changing tools are handed
    // over here once that toolkit is part of the engine.
    throw std::runtime_error("unknown tool " + name);
}

}  // namespace zorva::McpAnalysisTools
