// The system-variable monitor: the stored list, the comparison and the
// editor's report after a command.

#include "EditorTesting.h"

#include "engine/Commands/SysVarMonitor.h"

#include <algorithm>

namespace zorva::testing {
namespace {

class SysVarMonitorTest : public EditorFixture {};

TEST_F(SysVarMonitorTest, StoredListReadsAndWrites) {
    ZorvaDocument doc;
    doc.setVariable("SYSMONVARS", " orthomode ; ;GRIDMODE");
    EXPECT_EQ(SysVarMonitor::watched(doc), (std::vector<std::string>{"ORTHOMODE", "GRIDMODE"}));
    SysVarMonitor::setWatched({"osmode", "OSMODE", "snapmode"}, doc);
    EXPECT_EQ(doc.variable("SYSMONVARS"), "OSMODE;SNAPMODE");
    SysVarMonitor::setWatched({}, doc);
    EXPECT_FALSE(doc.variable("SYSMONVARS"));
}

TEST_F(SysVarMonitorTest, ChangesCompareTextsAgainstCatalogueDefaults) {
    ZorvaDocument before;
    SysVarMonitor::setWatched({"PLINEWID", "ZZWATCHED"}, before);
    ZorvaDocument after = before;
    after.setVariable("PLINEWID", "0");  // the catalogue default: no change
    EXPECT_TRUE(SysVarMonitor::changes(before, after).empty());
    after.setVariable("PLINEWID", "5");
    after.setVariable("ZZWATCHED", "x");
    after.setVariable("POLYSIDES", "6");
    after.setVariable("SYSMONVARS", "ZZWATCHED;POLYSIDES;PLINEWID");  // watched only afterwards still counts
    EXPECT_EQ(SysVarMonitor::changes(before, after),
              (std::vector<SysVarChange>{{"PLINEWID", "0", "5"}, {"POLYSIDES", "4", "6"}, {"ZZWATCHED", "", "x"}}));
}

TEST_F(SysVarMonitorTest, EditorReportsAfterTheCommand) {
    editorServices().sysVarChanges = [](const ZorvaDocument& a, const ZorvaDocument& b) {
        return SysVarMonitor::changes(a, b);
    };
    ed->editDoc([](ZorvaDocument& doc) { SysVarMonitor::setWatched({"PLINEWID"}, doc); });
    auto out = run("PLINE 0,0 W 5 5 10,0 ");
    EXPECT_EQ(out.back(), "System variable PLINEWID changed: 0 \u2192 5");
    ed->editDoc([](ZorvaDocument& doc) { doc.setVariable("SYSMONNOTIFY", "0"); });
    out = run("PLINE 0,0 W 7 7 10,0 ");
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.starts_with("System variable"); }),
              0);
}

}  // namespace
}  // namespace zorva::testing
