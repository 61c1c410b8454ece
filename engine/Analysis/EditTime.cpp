#include "engine/Analysis/EditTime.h"

#include "engine/Commands/Editor.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace zorva::EditTime {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kUnixEpochJulian = 2440587.5;  // Julian date of 1970-01-01 00:00 UTC

double julianOf(double seconds) { return seconds / kSecondsPerDay + kUnixEpochJulian; }
double secondsOfJulian(double julian) { return (julian - kUnixEpochJulian) * kSecondsPerDay; }

std::optional<double> storedNumber(const ZorvaDocument& doc, std::string_view key) {
    return TextValues::number(doc.variable(key));
}

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Medium date and time in the local zone, as "Dec 18, 2026 at 2:05:09 AM".
std::string mediumDateTime(double seconds) {
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    if (!localtime_r(&t, &local)) return "\u2014";
    char buffer[64] = {};
    std::strftime(buffer, sizeof buffer, "%b %-d, %Y at %-I:%M:%S %p", &local);
    return buffer;
}

std::string dateOrDash(const std::optional<double>& seconds) {
    return seconds && std::isfinite(*seconds) && std::abs(*seconds) < 1e15 ? mediumDateTime(*seconds) : "\u2014";
}

Task<void> timeCommand(Editor& ed) {
    ZorvaDocument copy = ed.doc();
    touch(copy, secondsNow());
    std::string prompt = "Option";
    Task<std::optional<std::string>> optionAsk = ed.getKeyword(prompt, {"Display", "ON", "OFF", "Reset"}, "Display");
    std::optional<std::string> option = co_await std::move(optionAsk);
    const std::string choice = option.value_or("Display");
    if (choice == "ON") setTimer(copy, true);
    else if (choice == "OFF") setTimer(copy, false);
    else if (choice == "Reset") resetTimer(copy);
    ed.setDoc(std::move(copy));
    const Report r = report(ed.doc());
    ed.print("Current time:             " + mediumDateTime(secondsNow()));
    ed.print("Created:                  " + dateOrDash(r.created));
    ed.print("Last updated:             " + dateOrDash(r.updated));
    ed.print("Total editing time:       " + format(r.editing));
    ed.print(std::string("Elapsed timer (") + (r.timerOn ? "on" : "off") + "):     " + format(r.userTimer));
}

}  // namespace

double& idleLimit() {
    static double limit = 300;
    return limit;
}

void touch(ZorvaDocument& doc, double now) {
    if (!doc.variable("TDCREATE")) doc.setVariable("TDCREATE", fmt(julianOf(now), 8));
    const std::optional<double> last = storedNumber(doc, "EDITTIMELAST");
    if (last && now > *last && now - *last <= idleLimit()) {
        const double days = (now - *last) / kSecondsPerDay;
        doc.setVariable("TDINDWG", fmt(storedNumber(doc, "TDINDWG").value_or(0) + days, 10));
        if (doc.variable("USRTIMER") != std::optional<std::string>("0"))
            doc.setVariable("TDUSRTIMER", fmt(days + storedNumber(doc, "TDUSRTIMER").value_or(0), 10));
    }
    doc.setVariable("EDITTIMELAST", fmt(now, 3));
    doc.setVariable("TDUPDATE", fmt(julianOf(now), 8));
}

Report report(const ZorvaDocument& doc) {
    Report r;
    if (auto created = storedNumber(doc, "TDCREATE")) r.created = secondsOfJulian(*created);
    if (auto updated = storedNumber(doc, "TDUPDATE")) r.updated = secondsOfJulian(*updated);
    r.editing = storedNumber(doc, "TDINDWG").value_or(0) * kSecondsPerDay;
    r.userTimer = storedNumber(doc, "TDUSRTIMER").value_or(0) * kSecondsPerDay;
    r.timerOn = doc.variable("USRTIMER") != std::optional<std::string>("0");
    return r;
}

void setTimer(ZorvaDocument& doc, bool on) { doc.setVariable("USRTIMER", on ? "1" : "0"); }

void resetTimer(ZorvaDocument& doc) { doc.setVariable("TDUSRTIMER", "0"); }

std::string format(double seconds) {
    if (!std::isfinite(seconds)) return "\u2014";
    // Hand-edited variables can hold any number: cap where 64 bits end.
    constexpr double kLimit = 9.2e18;
    const auto s = static_cast<std::int64_t>(std::round(std::clamp(seconds, -kLimit, kLimit)));
    std::string text;
    if (s >= 86400) text = std::to_string(s / 86400) + " days ";
    const std::int64_t rest = s % 86400;
    char clock[64];
    std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest % 3600 / 60), static_cast<long long>(rest % 60));
    return text + clock;
}

CommandDef command() {
    return CommandDef("TIME", {"EDITTIME", "DRAWINGTIME"}, "Inquiry",
                      "Shows the drawing's creation and last-update dates, total editing time (idle gaps over 5 "
                      "minutes excluded) and the user elapsed timer; ON/OFF/Reset control the timer.",
                      false, timeCommand);
}

}  // namespace zorva::EditTime
