#pragma once
// A drawing's time bookkeeping, kept as text in its own variables so it
// travels with the file and with undo: TDCREATE and TDUPDATE (Julian dates,
// days), TDINDWG and TDUSRTIMER (durations, days), USRTIMER ("0" stops the
// user timer) and EDITTIMELAST (seconds since 1970, the previous touch).
//
// Editing time is the sum of the gaps between consecutive changes that lie at
// most `idleLimit` apart: the first change after a pause only restarts the
// count. The editor touches the document after every modifying command that
// changed it; the TIME command reports and switches the user timer.

#include "engine/Commands/CommandDef.h"

#include <optional>
#include <string>

namespace zorva {

struct ZorvaDocument;

namespace EditTime {

struct Report {
    std::optional<double> created;  // seconds since 1970-01-01 00:00 UTC
    std::optional<double> updated;
    double editing = 0;    // seconds
    double userTimer = 0;  // seconds
    bool timerOn = true;

    friend bool operator==(const Report&, const Report&) = default;
};

// Seconds; gaps longer than this add nothing. Process-wide, main thread only.
double& idleLimit();

// `now` in seconds since 1970-01-01 00:00 UTC.
void touch(ZorvaDocument& doc, double now);
Report report(const ZorvaDocument& doc);
void setTimer(ZorvaDocument& doc, bool on);
void resetTimer(ZorvaDocument& doc);
// "01:02:05", "1 days 00:00:00"; seconds rounded half away from zero. A
// value that is not finite reads "—"; a huge one is capped.
std::string format(double seconds);

// TIME (EDITTIME, DRAWINGTIME).
CommandDef command();

}  // namespace EditTime
}  // namespace zorva
