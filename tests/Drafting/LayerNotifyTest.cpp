#include "engine/Drafting/LayerNotify.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorva {
namespace {

ZorvaDocument withLayers(const std::vector<std::string>& names) {
    ZorvaDocument doc;
    doc.layers.mut().clear();
    for (const std::string& name : names) {
        Layer layer;
        layer.name = name;
        doc.layers.mut().push_back(layer);
    }
    return doc;
}

void addLayer(ZorvaDocument& doc, const std::string& name) {
    Layer layer;
    layer.name = name;
    doc.layers.mut().push_back(layer);
}

TEST(LayerNotifyTest, ReadingTheSwitch) {
    struct Case {
        std::optional<std::string> value;
        bool on;
    };
    const Case cases[] = {
        {std::nullopt, false}, {"0", false},  {"1", true},   {"2", true},    {"-1", true},   {"+3", true},
        {"-0", false},         {"00", false}, {"yes", false}, {" 1", false}, {"1 ", false},  {"", false},
        {"+", false},          {"1.0", false}, {"99999999999999999999999", true},
    };
    for (const Case& c : cases) {
        ZorvaDocument doc;
        if (c.value) doc.setVariable("LAYERNOTIFY", *c.value);
        EXPECT_EQ(LayerNotify::isOn(doc), c.on) << c.value.value_or("<absent>");
    }
}

TEST(LayerNotifyTest, TurningOnReconcilesEveryLayerOnce) {
    ZorvaDocument doc = withLayers({"0", "Walls"});
    EXPECT_FALSE(LayerNotify::reconciled(doc));
    EXPECT_TRUE(LayerNotify::unreconciled(doc).empty());

    LayerNotify::setOn(true, doc);
    EXPECT_EQ(doc.variable("LAYERNOTIFY"), "1");
    EXPECT_EQ(doc.variable("LAYRECONCILED"), std::string("0\x1fWalls"));
    EXPECT_EQ(LayerNotify::reconciled(doc), (std::set<std::string>{"0", "walls"}));

    // Turning on again keeps the existing baseline.
    addLayer(doc, "NOTES");
    LayerNotify::setOn(false, doc);
    EXPECT_EQ(doc.variable("LAYERNOTIFY"), "0");
    LayerNotify::setOn(true, doc);
    EXPECT_EQ(LayerNotify::unreconciled(doc), std::vector<std::string>{"NOTES"});
}

TEST(LayerNotifyTest, ReconcilingKeepsOnlyExistingLayers) {
    ZorvaDocument doc = withLayers({"A", "b", "C"});
    doc.setVariable("LAYRECONCILED", std::string("\x1f") + "gone\x1f\x1f" + "a");
    EXPECT_EQ(LayerNotify::reconciled(doc), (std::set<std::string>{"gone", "a"}));
    EXPECT_EQ(LayerNotify::unreconciled(doc), (std::vector<std::string>{"b", "C"}));

    LayerNotify::reconcile(std::vector<std::string>{"c", "Missing"}, doc);
    EXPECT_EQ(doc.variable("LAYRECONCILED"), std::string("A\x1f") + "C");
    EXPECT_EQ(LayerNotify::unreconciled(doc), std::vector<std::string>{"b"});

    LayerNotify::reconcile(std::vector<std::string>{}, doc);
    EXPECT_EQ(LayerNotify::unreconciled(doc), std::vector<std::string>{"b"});
    LayerNotify::reconcile(std::nullopt, doc);
    EXPECT_TRUE(LayerNotify::unreconciled(doc).empty());

    // With no layers the baseline is empty yet present: every new layer is unreconciled.
    ZorvaDocument empty = withLayers({});
    LayerNotify::reconcile(std::vector<std::string>{"X"}, empty);
    EXPECT_EQ(empty.variable("LAYRECONCILED"), "");
    addLayer(empty, "X");
    EXPECT_EQ(LayerNotify::unreconciled(empty), std::vector<std::string>{"X"});
}

TEST(LayerNotifyTest, NoticeNamesOnlyNewlyUnreconciledLayers) {
    ZorvaDocument start = withLayers({"0", "Walls"});
    LayerNotify::setOn(true, start);

    struct Case {
        const char* what;
        std::vector<std::string> layersAfter;
        std::optional<std::string> notice;
    };
    const Case cases[] = {
        {"nothing new", {"0", "Walls"}, std::nullopt},
        {"one new layer", {"0", "Walls", "NOTES"}, "Unreconciled new layer: NOTES (LAYRECONCILE to accept)."},
        {"two new layers", {"0", "X", "Walls", "Y"}, "Unreconciled new layers: X, Y (LAYRECONCILE to accept)."},
        {"renamed", {"0", "Partitions"}, "Unreconciled new layer: Partitions (LAYRECONCILE to accept)."},
        {"other letter case", {"0", "WALLS"}, std::nullopt},
    };
    for (const Case& c : cases) {
        ZorvaDocument after = start;
        after.layers.mut().clear();
        for (const std::string& name : c.layersAfter) addLayer(after, name);
        EXPECT_EQ(LayerNotify::message(start, after), c.notice) << c.what;
    }
}

TEST(LayerNotifyTest, NoticeFollowsTheSwitchAndTheBaseline) {
    ZorvaDocument doc = withLayers({"0"});
    LayerNotify::setOn(true, doc);
    LayerNotify::setOn(false, doc);

    // Created while off: listed as unreconciled, but never announced later.
    ZorvaDocument before = doc;
    addLayer(doc, "Quiet");
    EXPECT_EQ(LayerNotify::message(before, doc), std::nullopt);
    LayerNotify::setOn(true, doc);
    before = doc;
    addLayer(doc, "Loud");
    EXPECT_EQ(LayerNotify::unreconciled(doc), (std::vector<std::string>{"Quiet", "Loud"}));
    EXPECT_EQ(LayerNotify::message(before, doc), "Unreconciled new layer: Loud (LAYRECONCILE to accept).");

    // A colour change adds no name.
    before = doc;
    doc.layers.mut()[1].color = RGBA{1, 0, 0, 1};
    EXPECT_EQ(LayerNotify::message(before, doc), std::nullopt);

    // Switched on directly with no baseline: nothing counts as unreconciled.
    ZorvaDocument bare = withLayers({"0"});
    bare.setVariable("LAYERNOTIFY", "1");
    ZorvaDocument grown = bare;
    addLayer(grown, "New");
    EXPECT_EQ(LayerNotify::message(bare, grown), std::nullopt);
}

}  // namespace
}  // namespace zorva
