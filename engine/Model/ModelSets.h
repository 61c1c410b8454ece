#pragma once
// Worksets, design options and the model filters built on them.
//
// None of these has a table of its own: an object's workset, design option and
// system are entries of its `props`, and the document-wide choices (declared
// and hidden worksets, option sets, displayed options, shown systems) are
// document variables. The filters decide from those whether an object belongs
// to the visible, schedule or export model and make reduced copies of the
// document; they never change the document they are given.

#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zorva {

struct ZorvaDocument;
struct BIMElement;

// The attribute map every entity and building element carries.
using Props = std::map<std::string, std::string>;

// ---- worksets ------------------------------------------------------------------

namespace Worksets {

inline constexpr std::string_view prop = "workset";
inline constexpr std::string_view currentVariable = "WORKSET";
inline constexpr std::string_view listVariable = "WORKSETS";
inline constexpr std::string_view hiddenVariable = "WORKSETSHIDDEN";
inline constexpr std::string_view defaultName = "Workset1";

// A "|"-joined list variable: items trimmed of spaces and tabs, empty ones dropped.
std::vector<std::string> split(const std::optional<std::string>& text);
// Items joined by "|" alone.
std::string join(const std::vector<std::string>& items);

// The "workset" prop when non-empty, else the default workset.
std::string name(const Props& props);
// The default workset, the declared ones, then those of the elements; each
// name once, ignoring case.
std::vector<std::string> all(const ZorvaDocument& doc);
// Elements per workset name exactly as stored.
std::map<std::string, std::int64_t> counts(const ZorvaDocument& doc);
// Appends to WORKSETS unless known (the default workset never is appended);
// always rewrites the variable normalised.
void declare(std::string_view name, ZorvaDocument& doc);
// Lower-cased names in WORKSETSHIDDEN.
std::set<std::string> hidden(const ZorvaDocument& doc);
// Hiding appends the name (moving it to the end); showing drops it.
void setHidden(std::string_view name, bool hide, ZorvaDocument& doc);
bool isShown(const Props& props, const ZorvaDocument& doc);

}  // namespace Worksets

// ---- design options ------------------------------------------------------------

struct DesignOptionSet {
    std::string name;
    std::vector<std::string> options;
    std::string primary;

    friend bool operator==(const DesignOptionSet&, const DesignOptionSet&) = default;
};

void hashAppend(Hasher& h, const DesignOptionSet& v);
// All three keys required.
boost::json::value toJson(const DesignOptionSet& v);
void fromJson(const boost::json::value& j, DesignOptionSet& v);

// A parsed option reference "set:option".
struct OptionRef {
    std::string set;
    std::string option;

    friend bool operator==(const OptionRef&, const OptionRef&) = default;
};

namespace DesignOptions {

inline constexpr std::string_view prop = "designOption";
inline constexpr std::string_view setsVariable = "DESIGNOPTIONSETS";
inline constexpr std::string_view viewVariable = "DESIGNOPTIONVIEW";
inline constexpr std::string_view editingVariable = "DESIGNOPTIONEDIT";

// Split at the first ":", both parts trimmed and non-empty; else nothing.
std::optional<OptionRef> parse(const std::optional<std::string>& text);
// The stored sets; none at all when the variable is absent or unreadable.
std::vector<DesignOptionSet> sets(const ZorvaDocument& doc);
// An empty list removes the variable.
void save(const std::vector<DesignOptionSet>& sets, ZorvaDocument& doc);
// Lower-cased set name to the option shown: the primary, unless the view
// variable names another (later items win).
std::map<std::string, std::string> displayed(const ZorvaDocument& doc);
bool isShown(const Props& props, const ZorvaDocument& doc);

struct AcceptResult {
    std::int64_t kept = 0;     // elements that joined the main model
    std::int64_t removed = 0;  // distinct elements of other options deleted

    friend bool operator==(const AcceptResult&, const AcceptResult&) = default;
};

// Keeps the primary option of the named set as main model and deletes the
// other options' elements (with the openings they host); nothing, and no
// change, when no set has that name.
std::optional<AcceptResult> acceptPrimary(std::string_view setName, ZorvaDocument& doc);

}  // namespace DesignOptions

// ---- model filters -------------------------------------------------------------

struct ModelFilter {
    // Which design-option objects pass; objects of no option always pass.
    struct Options {
        enum class Case { document, primary, all, mainModelOnly, options };
        struct Document {
            friend bool operator==(const Document&, const Document&) = default;
        };
        struct Primary {
            friend bool operator==(const Primary&, const Primary&) = default;
        };
        struct All {
            friend bool operator==(const All&, const All&) = default;
        };
        struct MainModelOnly {
            friend bool operator==(const MainModelOnly&, const MainModelOnly&) = default;
        };
        // Set name to option name; sets not named follow the document.
        struct Chosen {
            std::map<std::string, std::string> choices;
            friend bool operator==(const Chosen&, const Chosen&) = default;
        };

        std::variant<Document, Primary, All, MainModelOnly, Chosen> value = Document{};

        Case kind() const { return static_cast<Case>(value.index()); }

        friend bool operator==(const Options&, const Options&) = default;
    };

    // Present: only these worksets (an empty set hides everything).
    std::optional<std::set<std::string>> worksets;
    // Used when `worksets` is absent; both absent: the document's hidden worksets.
    std::optional<std::set<std::string>> hiddenWorksets;
    Options designOptions;
    // Present and non-empty: only these systems; present and empty: no system
    // filtering; absent: the document's MEPSYSTEMSHOW.
    std::optional<std::set<std::string>> systems;
    bool respectPhase = false;
    // Phase name or index text; absent or unknown: the current phase.
    std::optional<std::string> phase;

    // Follows every visibility setting of the document.
    static const ModelFilter document;
    // Ignores hidden worksets and the system filter; primary options only.
    static const ModelFilter primaryModel;
    // Keeps every object.
    static const ModelFilter everything;

    // "document", "view", "views", "primary", "main", "all", "everything" in
    // any case, not trimmed.
    static std::optional<ModelFilter> named(const std::optional<std::string>& name);

    friend bool operator==(const ModelFilter&, const ModelFilter&) = default;
};

void hashAppend(Hasher& h, const ModelFilter::Options& v);
void hashAppend(Hasher& h, const ModelFilter& v);

namespace MEPSystemFilter {

inline constexpr std::string_view variable = "MEPSYSTEMSHOW";

// Upper-cased names listed in MEPSYSTEMSHOW, or nothing when it lists none.
std::optional<std::set<std::string>> shown(const ZorvaDocument& doc);
bool isShown(const Props& props, const ZorvaDocument& doc);

}  // namespace MEPSystemFilter

namespace ModelSets {

inline constexpr std::string_view scheduleFilterVariable = "SCHEDULEFILTER";
inline constexpr std::string_view exportFilterVariable = "EXPORTFILTER";

bool isShown(const Props& props, const ZorvaDocument& doc, const ModelFilter& filter);
// The document's own settings: hidden worksets, displayed options, shown
// systems; no phase step.
bool isShown(const Props& props, const ZorvaDocument& doc);
// Any document visibility setting in force.
bool active(const ZorvaDocument& doc);
// A copy without the elements and entities that fail the filter, and without
// openings whose host element did not survive.
ZorvaDocument filtered(const ZorvaDocument& doc, const ModelFilter& filter);
// Elements that pass, in document order.
std::vector<BIMElement> elements(const ZorvaDocument& doc, const ModelFilter& filter);
// The document itself when no setting is active; hosted openings are kept.
ZorvaDocument visibleModel(const ZorvaDocument& doc);
ZorvaDocument scheduleModel(const ZorvaDocument& doc);
ZorvaDocument exportModel(const ZorvaDocument& doc);

}  // namespace ModelSets

}  // namespace zorva
