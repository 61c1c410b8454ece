#pragma once
// Annotative scaling: annotations that keep their size on paper. An object
// with props annotative="1" and paperHeight=<mm> gets the model height
// paper × scale ÷ (mm per drawing unit) for the current annotation scale
// CANNOSCALE ("1:50" is 50) after every edit. Texts, leaders and tables
// qualify; a table's columns and rows scale with its text height. Text
// styles marked by TEXTSTYLEANNO:<STYLE>="1" make their new texts annotative.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct Entity;
struct ZorvaDocument;

namespace Annotative {

inline constexpr std::array<std::string_view, 15> defaultScales = {
    "1:1", "1:2", "1:5", "1:10", "1:20", "1:25", "1:50", "1:100", "1:200", "1:250", "1:500", "1:1000", "2:1", "5:1", "10:1",
};

// Model ÷ paper of a scale text; nothing for one without a factor.
std::optional<double> factor(std::string_view scale);
// The factor of CANNOSCALE, or 1.
double currentScale(const ZorvaDocument& doc);
double modelHeight(double paper, const ZorvaDocument& doc);
// Texts, leaders and tables: marks the entity with its current height as
// the model height at the current scale.
bool makeAnnotative(Entity& entity, const ZorvaDocument& doc);
std::vector<std::string> scaleList(const ZorvaDocument& doc);
// True when any object was resized. A table of text height 0 has no ratio
// to scale its cells by and is left as it is.
bool updateAll(ZorvaDocument& doc);

}  // namespace Annotative

namespace AnnotativeText {

std::string key(std::string_view style);
bool isAnnotative(std::string_view style, const ZorvaDocument& doc);
void set(std::string_view style, bool annotative, ZorvaDocument& doc);
bool anyStyle(const ZorvaDocument& doc);
// Texts not in `old` of annotative styles become annotative; the count.
std::int64_t applyToNew(ZorvaDocument& doc, const std::set<std::int64_t>& old);

}  // namespace AnnotativeText
}  // namespace zorva
