#pragma once
// New-layer notification. The drawing keeps a baseline of reconciled
// (accepted) layer names; every layer outside it is unreconciled. While the
// switch is on, a command that leaves newly unreconciled layers behind gets a
// notice. The whole state lives in two document variables; names compare
// lower-cased on both sides.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace LayerNotify {

// The switch: a decimal integer, any value but 0 meaning on.
inline constexpr std::string_view enabledVar = "LAYERNOTIFY";
// The baseline: layer names as the table writes them, in table order,
// joined by `sep`; absent means no baseline (nothing is unreconciled).
inline constexpr std::string_view listVar = "LAYRECONCILED";
inline constexpr std::string_view sep = "\x1f";

bool isOn(const ZorvaDocument& doc);
// Writes "1" or "0"; turning on without a baseline reconciles every layer.
void setOn(bool on, ZorvaDocument& doc);

// The lower-cased baseline names, or nothing without a baseline.
std::optional<std::set<std::string>> reconciled(const ZorvaDocument& doc);
// Layers outside the baseline, in table order, as written; empty without one.
std::vector<std::string> unreconciled(const ZorvaDocument& doc);
// Adds the names (all layers when none are given) to the baseline and
// rewrites it from the layer table, so names of missing layers drop out.
void reconcile(const std::optional<std::vector<std::string>>& names, ZorvaDocument& doc);

// The notice for layers unreconciled after a command but not before it, or
// nothing when the switch is off or no such layer exists.
std::optional<std::string> message(const ZorvaDocument& before, const ZorvaDocument& after);

}  // namespace LayerNotify
}  // namespace zorva
