#pragma once
// Named view templates as views use them: VIEWTEMPLATE names the model
// view's template; a view specification may end in "|template=<name>"; a
// template is applied to a copy for drawing only; saving keeps names unique
// without regard to case.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorva {

struct Layout;
struct ViewTemplate;
struct ZorvaDocument;

namespace ViewTemplates {

inline constexpr std::string_view variable = "VIEWTEMPLATE";

// (spec, template): the text before the first marker, and the text between
// the first and a second marker (none without a marker).
std::pair<std::string, std::optional<std::string>> split(std::string_view text);
// The document with the named template (else VIEWTEMPLATE's) applied; the
// document itself when no template matches.
ZorvaDocument applied(const ZorvaDocument& doc, const std::optional<std::string>& name);
// Replaces the first template of that name (any case) in place, else appends.
void save(const ViewTemplate& view, ZorvaDocument& doc);

}  // namespace ViewTemplates

namespace SheetModelText {

// True when the layout's map holds exactly "1" for the entity.
bool isHidden(std::int64_t id, const Layout& layout);
// Hides or shows a model text on one sheet; std::invalid_argument with
// "Choose a model text object (SHEETTEXT ListModel)." for a bad index, id or
// an entity that is no text (the command reports it as its own error).
void set(ZorvaDocument& doc, std::size_t layoutIndex, std::int64_t id, bool hidden);
// The document without the texts hidden on the named sheet (the first
// layout of that name); the document itself when nothing is hidden there.
ZorvaDocument document(const ZorvaDocument& doc, const std::optional<std::string>& layout);

}  // namespace SheetModelText
}  // namespace zorva
