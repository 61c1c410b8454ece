// Text masks to and from DXF background-fill groups and wipeout entities.

#include "engine/Model/Document.h"
#include "engine/Render/TextMaskExchange.h"
#include "engine/Render/TextRendering.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using Groups = std::vector<TextMaskExchange::Group>;
using Props = std::map<std::string, std::string>;

TEST(TextMaskExchange, PropsFromGroups) {
    EXPECT_EQ(TextMaskExchange::props({{90, "1"}, {63, "5"}, {45, "1.25"}}),
              (Props{{"textMask", "1.25"}, {"maskColor", "5"}}));
    EXPECT_EQ(TextMaskExchange::props({{90, "3"}, {63, "256"}}), (Props{{"textMask", "1.5"}, {"maskColor", "background"}}));
    EXPECT_TRUE(TextMaskExchange::props({{90, "0"}}).empty());
    EXPECT_TRUE(TextMaskExchange::props({}).empty());
    EXPECT_EQ(TextMaskExchange::props({{90, "1"}, {421, std::to_string(255 * 65536 + 255)}}).at("maskColor"), "#FF00FF");
    EXPECT_EQ(TextMaskExchange::props({{90, "1"}, {63, "0"}}).at("maskColor"), "background");
    EXPECT_EQ(TextMaskExchange::props({{90, "0"}, {90, "1"}}).size(), 2u);  // the last 90 counts
}

TEST(TextMaskExchange, GroupsFromProps) {
    EXPECT_EQ(TextMaskExchange::mtextGroups({{"textMask", "1.5"}, {"maskColor", "#FF8000"}}),
              (Groups{{90, "1"}, {63, "7"}, {421, std::to_string(0xFF8000)}, {45, "1.5"}, {441, "0"}}));
    EXPECT_EQ(TextMaskExchange::mtextGroups({{"textMask", "2"}, {"maskColor", "BACKGROUND"}}),
              (Groups{{90, "3"}, {63, "256"}, {45, "2"}, {441, "0"}}));
    EXPECT_EQ(TextMaskExchange::mtextGroups({{"textMask", "abc"}, {"maskColor", "3"}}),
              (Groups{{90, "1"}, {63, "3"}, {45, "1.5"}, {441, "0"}}));
    EXPECT_TRUE(TextMaskExchange::mtextGroups({{"maskColor", "3"}}).empty());
}

// A horizontal text of height 2.5 and the rectangle that masks it with a
// border of half a height, shifted by `dx`.
struct MaskedText {
    ZorvaDocument doc;
    std::int64_t wipeout = 0, text = 0;

    explicit MaskedText(double dx, Props wipeoutProps = {{"wipeout", "1"}}, Props textProps = {}, double height = 2.5) {
        doc.entities.clear();
        const TextGeom t{{0, 0}, height, 0, "Room", "Standard", HAlign::left, VAlign::baseline, 0};
        std::vector<Vec2> box = DraftRendering::textBox(t, doc, 1.5);
        for (Vec2& p : box) p.x += dx;
        Entity w;
        w.layer = "0";
        w.geometry = PolylineGeom::fromPoints(box, true);
        w.props = std::move(wipeoutProps);
        wipeout = doc.add(w);
        Entity e;
        e.layer = "0";
        e.geometry = t;
        e.props = std::move(textProps);
        text = doc.add(e);
    }
};

TEST(TextMaskExchange, AbsorbsWipeoutsThatFrameTheNextText) {
    MaskedText fits(0);
    EXPECT_EQ(TextMaskExchange::absorbWipeouts(fits.doc, 0.05), 1);
    ASSERT_EQ(fits.doc.entities.size(), 1u);
    EXPECT_EQ(fits.doc.entities[0].props.at("textMask"), "1.5");
    EXPECT_EQ(fits.doc.entities[0].props.at("maskColor"), "background");

    MaskedText away(1);
    EXPECT_EQ(TextMaskExchange::absorbWipeouts(away.doc, 0.05), 0);
    EXPECT_EQ(away.doc.entities.size(), 2u);

    MaskedText masked(0, {{"wipeout", "1"}}, {{"textMask", "2"}});
    EXPECT_EQ(TextMaskExchange::absorbWipeouts(masked.doc, 0.05), 0);
    MaskedText flat(0, {{"wipeout", "1"}}, {}, 0);
    EXPECT_EQ(TextMaskExchange::absorbWipeouts(flat.doc, 0.05), 0);

    MaskedText colored(0, {{"wipeout", "1"}, {"maskColor", "2"}}, {{"maskColor", "5"}});
    EXPECT_EQ(TextMaskExchange::absorbWipeouts(colored.doc, 0.05), 1);
    EXPECT_EQ(colored.doc.entities[0].props.at("maskColor"), "2");

    // Two wipeouts in a row before one text: the first that fits goes, the other stays.
    MaskedText twice(0);
    Entity copy = *twice.doc.entity(twice.wipeout);
    copy.id = twice.doc.allocateID();
    twice.doc.entities.insert(1, copy);
    EXPECT_EQ(TextMaskExchange::absorbWipeouts(twice.doc, 0.05), 1);
    EXPECT_EQ(twice.doc.entities.size(), 2u);
}

TEST(TextMaskExchange, WipeoutsForWriting) {
    MaskedText fits(0, {{"wipeout", "1"}}, {{"textMask", "1.5"}, {"maskColor", "3"}});
    const auto written = TextMaskExchange::wipeouts(fits.doc);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].before, fits.text);
    EXPECT_EQ(written[0].wipeout.props.at("maskFor"), std::to_string(fits.text));
    EXPECT_EQ(written[0].wipeout.props.at("maskColor"), "3");
    // Written back in front of a text without its mask, it is absorbed as the same mask.
    ZorvaDocument round;
    round.entities.clear();
    Entity text = *fits.doc.entity(fits.text);
    text.props.clear();
    round.add(written[0].wipeout);
    round.add(text);
    EXPECT_EQ(TextMaskExchange::absorbWipeouts(round, 0.05), 1);
    EXPECT_EQ(round.entities[0].props.at("textMask"), "1.5");
    EXPECT_EQ(round.entities[0].props.at("maskColor"), "3");
    EXPECT_FALSE(TextMaskExchange::boundary(*fits.doc.entity(fits.wipeout), fits.doc));
}

}  // namespace
}  // namespace zorva
