#include "engine/Model/Phasing.h"

#include "engine/Model/Document.h"
#include "engine/Model/ModelSets.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using Phasing::Filter;
using Phasing::Status;

ZorvaDocument phased(std::vector<std::string> phases) {
    ZorvaDocument doc;
    doc.phases.mut() = std::move(phases);
    return doc;
}

TEST(Phasing, PhaseReferences) {
    auto doc = phased({"Existing", "Demolition", "New"});
    struct Case {
        std::optional<std::string> reference;
        std::optional<std::int64_t> index;
    };
    for (const auto& c : std::vector<Case>{
             {"demolition", 1},
             {"1", 1},
             {"+0", 0},
             {"3", std::nullopt},
             {"-1", std::nullopt},
             {" 1", std::nullopt},
             {"", std::nullopt},
             {std::nullopt, std::nullopt},
             {"99999999999999999999", std::nullopt},
             {"1.0", std::nullopt},
             {"+", std::nullopt},
         })
        EXPECT_EQ(Phasing::phaseIndex(c.reference, doc), c.index) << c.reference.value_or("<none>");
    EXPECT_EQ(Phasing::phaseIndex("2", phased({"2", "A", "B"})), 0);
}

TEST(Phasing, CurrentPhase) {
    auto doc = phased({"Existing", "Demolition", "New"});
    EXPECT_EQ(Phasing::currentPhase(doc), 2);
    doc.setVariable("PHASE", "existing");
    EXPECT_EQ(Phasing::currentPhase(doc), 0);
    doc.setVariable("PHASE", "Later");
    EXPECT_EQ(Phasing::currentPhase(doc), 2);
    EXPECT_EQ(Phasing::currentPhase(phased({})), 0);
}

TEST(Phasing, StatusAtAPhase) {
    auto doc = phased({"Existing", "Demolition", "New"});
    struct Case {
        Props props;
        Status status;
    };
    for (const auto& c : std::vector<Case>{
             {{{"phaseCreated", "0"}, {"phaseDemolished", "1"}}, Status::demolished},
             {{{"phaseCreated", "0"}, {"phaseDemolished", "0"}}, Status::gone},
             {{{"phaseCreated", "2"}}, Status::future},
             {{{"phaseCreated", "0"}}, Status::existing},
             {{{"phaseCreated", "0"}, {"phaseDemolished", "New"}}, Status::existing},
             {{{"phaseCreated", "1"}}, Status::new_},
             {{}, Status::new_},
             {{{"phaseCreated", "Unknown"}}, Status::new_},
             {{{"phaseDemolished", "Existing"}}, Status::gone},
             {{{"phaseDemolished", "demolition"}}, Status::demolished},
         })
        EXPECT_EQ(Phasing::status(c.props, doc, 1), c.status);
    // Without a phase argument the current phase (the last) judges.
    EXPECT_EQ(Phasing::status({{"phaseCreated", "0"}}, doc), Status::existing);
    EXPECT_EQ(Phasing::status({}, doc, 0), Status::new_);
}

TEST(Phasing, ActiveWhenAnElementCarriesPhaseData) {
    auto doc = phased({"A"});
    EXPECT_FALSE(Phasing::isActive(doc));
    Entity line;
    line.geometry = LineGeom{{0, 0}, {1, 0}};
    line.props["phaseCreated"] = "A";
    doc.add(line);
    EXPECT_FALSE(Phasing::isActive(doc));
    WallGeom wall;
    std::int64_t id = doc.addElement(wall);
    doc.elements.mut(*doc.elementIndex(id)).props["phaseCreated"] = "";
    EXPECT_TRUE(Phasing::isActive(doc));
}

TEST(Phasing, FilterVisibilityAndStyle) {
    ZorvaDocument doc;
    EXPECT_EQ(Phasing::filter(doc), Filter::all);
    doc.setVariable("PHASEFILTER", "Demolition");
    EXPECT_EQ(Phasing::filter(doc), Filter::demolition);
    doc.setVariable("PHASEFILTER", "demolish");
    EXPECT_EQ(Phasing::filter(doc), Filter::all);
    EXPECT_EQ(parseEnum<Filter>("New"), std::nullopt);
    EXPECT_EQ(parseEnum<Filter>("new"), Filter::new_);

    // Rows: existing, new, demolished, future, gone; columns: all, complete, new, demolition, none.
    const bool drawn[5][5] = {
        {true, true, false, true, true},
        {true, true, true, false, true},
        {true, false, false, true, true},
        {false, false, false, false, false},
        {false, false, false, false, false},
    };
    const Status statuses[] = {Status::existing, Status::new_, Status::demolished, Status::future, Status::gone};
    const Filter filters[] = {Filter::all, Filter::complete, Filter::new_, Filter::demolition, Filter::none};
    for (int s = 0; s < 5; ++s)
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(Phasing::visible(statuses[s], filters[f]), drawn[s][f]) << s << "," << f;

    EXPECT_EQ(Phasing::style(Status::existing, Filter::all), (Phasing::Style{true, false, std::nullopt}));
    EXPECT_EQ(Phasing::style(Status::existing, Filter::demolition).halftone, true);
    EXPECT_EQ(Phasing::style(Status::existing, Filter::complete), Phasing::Style{});
    EXPECT_EQ(Phasing::style(Status::demolished, Filter::complete), (Phasing::Style{false, true, RGBA{0.85, 0.3, 0.25, 1}}));
    EXPECT_EQ(Phasing::style(Status::demolished, Filter::none), Phasing::Style{});
    EXPECT_EQ(Phasing::style(Status::new_, Filter::all), Phasing::Style{});
}

}  // namespace
}  // namespace zorva
