#include "Commands/EditorTesting.h"

#include "engine/Analysis/EditTime.h"
#include "engine/Commands/EngineStartup.h"

namespace zorva::testing {
namespace {

constexpr double kEditStart = 1'800'000'000;  // a Friday in 2027, seconds since 1970

std::string editVar(const ZorvaDocument& doc, const char* key) { return doc.variable(key).value_or("<absent>"); }

TEST(EditTimeTest, TouchCountsGapsUpToTheIdleLimit) {
    ZorvaDocument doc;
    EditTime::touch(doc, kEditStart);
    EXPECT_EQ(editVar(doc, "TDCREATE"), "2461420.83333333");
    EXPECT_EQ(editVar(doc, "TDUPDATE"), editVar(doc, "TDCREATE"));
    EXPECT_EQ(editVar(doc, "EDITTIMELAST"), "1800000000");
    EXPECT_EQ(editVar(doc, "TDINDWG"), "<absent>");

    EditTime::touch(doc, kEditStart + 300);  // exactly the limit counts
    EXPECT_EQ(editVar(doc, "TDINDWG"), "0.0034722222");
    EXPECT_EQ(editVar(doc, "TDUSRTIMER"), "0.0034722222");
    EXPECT_EQ(editVar(doc, "TDCREATE"), "2461420.83333333");
    EditTime::touch(doc, kEditStart + 601);  // one second too long: nothing, not capped
    EXPECT_EQ(editVar(doc, "TDINDWG"), "0.0034722222");
    EditTime::touch(doc, kEditStart + 500);  // the clock went back
    EXPECT_EQ(editVar(doc, "TDINDWG"), "0.0034722222");
    EXPECT_EQ(editVar(doc, "EDITTIMELAST"), "1800000500");

    struct Case {
        const char* timer;
        bool userTimerGrows;
    };
    for (const Case& c : {Case{"0", false}, Case{"off", true}}) {
        ZorvaDocument d = doc;
        d.setVariable("USRTIMER", c.timer);
        EditTime::touch(d, kEditStart + 560.5);
        EXPECT_EQ(editVar(d, "TDINDWG"), "0.0041724537") << c.timer;
        EXPECT_EQ(editVar(d, "TDUSRTIMER"), c.userTimerGrows ? "0.0041724537" : "0.0034722222") << c.timer;
        EXPECT_EQ(EditTime::report(d).timerOn, c.userTimerGrows);
    }

    // Text that is not a number counts as absent; a bad TDCREATE stays.
    ZorvaDocument odd;
    odd.setVariable("TDCREATE", "yesterday");
    odd.setVariable("EDITTIMELAST", "soon");
    EditTime::touch(odd, kEditStart);
    EXPECT_EQ(editVar(odd, "TDCREATE"), "yesterday");
    EXPECT_EQ(editVar(odd, "EDITTIMELAST"), "1800000000");
    EXPECT_FALSE(EditTime::report(odd).created);
    EXPECT_EQ(EditTime::report(odd).editing, 0);
}

TEST(EditTimeTest, DurationsReadAsClockTimes) {
    const std::pair<double, std::string> cases[] = {
        {0, "00:00:00"},
        {3725, "01:02:05"},
        {59.5, "00:01:00"},
        {86400, "1 days 00:00:00"},
        {90061, "1 days 01:01:01"},
        {std::numeric_limits<double>::quiet_NaN(), "\u2014"},
        {std::numeric_limits<double>::infinity(), "\u2014"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(EditTime::format(seconds), text) << seconds;
    EXPECT_FALSE(EditTime::format(1e300).empty());
    EXPECT_FALSE(EditTime::format(-1e300).empty());
}

TEST(EditTimeTest, StartUpHandsTheEditorItsTouch) {
    EngineStartup::install();
    ZorvaDocument doc;
    editorServices().touchEditTime(doc);
    EXPECT_TRUE(doc.variable("TDCREATE"));
    EXPECT_TRUE(doc.variable("EDITTIMELAST"));
}

class TimeCommandTest : public EditorFixture {};

TEST_F(TimeCommandTest, ReportsAndSwitchesTheUserTimer) {
    Lines shown = run("TIME");
    ASSERT_GE(shown.size(), 5u);
    shown.erase(shown.begin(), shown.end() - 5);  // the echo and prompt before the report
    EXPECT_TRUE(shown[0].starts_with("Current time:             "));
    EXPECT_TRUE(shown[1].starts_with("Created:                  ")) << shown[1];
    EXPECT_NE(shown[1], "Created:                  \u2014");
    EXPECT_NE(shown[2], "Last updated:             \u2014");
    EXPECT_EQ(shown[3], "Total editing time:       00:00:00");
    EXPECT_EQ(shown[4], "Elapsed timer (on):     00:00:00");
    EXPECT_TRUE(ed->doc().variable("TDCREATE"));
    EXPECT_FALSE(ed->isDirty) << "TIME changes no drawing content the user made";

    ed->editDoc([](ZorvaDocument& d) { d.setVariable("TDUSRTIMER", "0.5"); });
    EXPECT_EQ(run("TIME OF").back(), "Elapsed timer (off):     12:00:00");
    EXPECT_EQ(run("TIME Reset").back(), "Elapsed timer (off):     00:00:00");
    EXPECT_EQ(run("TIME ON").back(), "Elapsed timer (on):     00:00:00");
    EXPECT_NE(registry.lookup("DRAWINGTIME"), nullptr);
}

}  // namespace
}  // namespace zorva::testing
