#pragma once
// Construction phases. The document keeps an ordered list of phase names,
// earliest first; an element names the phase it is created in and the phase
// it is demolished in through its "phaseCreated" and "phaseDemolished" props.
// Judged at one phase, every element then has a status, and the phase filter
// of the view decides which statuses are drawn and how.
//
// A phase reference is a phase name (any letter case) or a 0-based index
// written as a decimal integer; a name wins over an index ("2" finds a phase
// named "2" before the third phase).

#include "engine/Math/EnumTable.h"
#include "engine/Model/Color.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorva {

struct ZorvaDocument;

namespace Phasing {

enum class Status { existing, new_, demolished, future, gone };

enum class Filter { all, complete, new_, demolition, none };

inline constexpr std::string_view createdProp = "phaseCreated";
inline constexpr std::string_view demolishedProp = "phaseDemolished";
inline constexpr std::string_view phaseVariable = "PHASE";
inline constexpr std::string_view filterVariable = "PHASEFILTER";

struct Style {
    bool halftone = false;
    bool dashed = false;
    std::optional<RGBA> tint;

    friend bool operator==(const Style&, const Style&) = default;
};

// Index of the first phase named so (ignoring case), else the decimal index
// when it is in range; nothing for no or empty text.
std::optional<std::int64_t> phaseIndex(const std::optional<std::string>& reference, const ZorvaDocument& doc);
// PHASE when it names a phase, else the last phase (0 without phases).
std::int64_t currentPhase(const ZorvaDocument& doc);
// Some building element has a "phaseCreated" or "phaseDemolished" key.
bool isActive(const ZorvaDocument& doc);
// The element's status at the phase (the current phase when absent). Without
// a usable creation phase an element counts as created in the phase judged.
Status status(const std::map<std::string, std::string>& props, const ZorvaDocument& doc,
              std::optional<std::int64_t> phase = std::nullopt);
// PHASEFILTER lower-cased; `all` when absent or unknown.
Filter filter(const ZorvaDocument& doc);
bool visible(Status status, Filter filter);
Style style(Status status, Filter filter);

}  // namespace Phasing

template <>
struct EnumTable<Phasing::Status> {
    static constexpr std::pair<Phasing::Status, std::string_view> entries[] = {
        {Phasing::Status::existing, "existing"},     {Phasing::Status::new_, "new"},
        {Phasing::Status::demolished, "demolished"}, {Phasing::Status::future, "future"},
        {Phasing::Status::gone, "gone"},
    };
};

template <>
struct EnumTable<Phasing::Filter> {
    static constexpr std::pair<Phasing::Filter, std::string_view> entries[] = {
        {Phasing::Filter::all, "all"},           {Phasing::Filter::complete, "complete"},
        {Phasing::Filter::new_, "new"},          {Phasing::Filter::demolition, "demolition"},
        {Phasing::Filter::none, "none"},
    };
};

}  // namespace zorva
