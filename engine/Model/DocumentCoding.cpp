// The document's fields described once: JSON coding, equality, hashing and
// the change test all walk the same table, in declaration order.

#include "engine/Model/Document.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Families.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/ModelGroups.h"
#include "engine/Model/NamedViews.h"
#include "engine/Model/OpeningTypes.h"
#include "engine/Model/ProjectViews.h"
#include "engine/Model/PropertySets.h"
#include "engine/Model/Schedules.h"
#include "engine/Model/StairTypes.h"

#include <limits>
#include <tuple>

namespace zorva {

namespace {

template <class Member>
struct Field {
    const char* key;
    Member ZorvaDocument::*member;
};
template <class Member>
Field(const char*, Member ZorvaDocument::*) -> Field<Member>;

// The 35 fields in declaration order; the keys are the field names.
const auto kFields = std::make_tuple(
    Field{"formatVersion", &ZorvaDocument::formatVersion}, Field{"info", &ZorvaDocument::info},
    Field{"units", &ZorvaDocument::units}, Field{"layers", &ZorvaDocument::layers},
    Field{"currentLayer", &ZorvaDocument::currentLayer}, Field{"linetypes", &ZorvaDocument::linetypes},
    Field{"textStyles", &ZorvaDocument::textStyles}, Field{"dimStyles", &ZorvaDocument::dimStyles},
    Field{"currentDimStyle", &ZorvaDocument::currentDimStyle}, Field{"blocks", &ZorvaDocument::blocks},
    Field{"entities", &ZorvaDocument::entities}, Field{"elements", &ZorvaDocument::elements},
    Field{"levels", &ZorvaDocument::levels}, Field{"currentLevel", &ZorvaDocument::currentLevel},
    Field{"materials", &ZorvaDocument::materials}, Field{"wallTypes", &ZorvaDocument::wallTypes},
    Field{"layouts", &ZorvaDocument::layouts}, Field{"namedViews", &ZorvaDocument::namedViews},
    Field{"variables", &ZorvaDocument::variables}, Field{"nextID", &ZorvaDocument::nextID},
    Field{"openingTypes", &ZorvaDocument::openingTypes}, Field{"phases", &ZorvaDocument::phases},
    Field{"keynotes", &ZorvaDocument::keynotes}, Field{"families", &ZorvaDocument::families},
    Field{"slabTypes", &ZorvaDocument::slabTypes}, Field{"viewTemplates", &ZorvaDocument::viewTemplates},
    Field{"modelGroups", &ZorvaDocument::modelGroups}, Field{"globalParameters", &ZorvaDocument::globalParameters},
    Field{"psetTemplates", &ZorvaDocument::psetTemplates}, Field{"schedules", &ZorvaDocument::schedules},
    Field{"projectParameters", &ZorvaDocument::projectParameters}, Field{"views", &ZorvaDocument::views},
    Field{"scopeBoxes", &ZorvaDocument::scopeBoxes}, Field{"stairTypes", &ZorvaDocument::stairTypes},
    Field{"railingTypes", &ZorvaDocument::railingTypes});

template <class F>
void forEachField(F&& f) {
    std::apply([&](const auto&... field) { (f(field), ...); }, kFields);
}

template <class F>
bool allFields(F&& f) {
    return std::apply([&](const auto&... field) { return (f(field) && ...); }, kFields);
}

// Values compared by their JSON text: a stored NaN equals itself, which the
// change test needs (a NaN must not turn every command into an undo step).
template <class T>
bool sameText(const T& a, const T& b) {
    return Json::write(toJson(a)) == Json::write(toJson(b));
}

template <class T>
bool sameValue(const T& a, const T& b) {
    return sameText(a, b);
}
template <class T>
bool sameValue(const Indirect<T>& a, const Indirect<T>& b) {
    return a.sharesStorageWith(b) || sameText(*a, *b);
}
template <class T>
bool sameValue(const SharedList<T>& a, const SharedList<T>& b) {
    return a.sameAs(b, [](const T& x, const T& y) { return sameText(x, y); });
}

std::int64_t largestId(const auto& objects, std::int64_t start) {
    for (const auto& o : objects) start = std::max(start, o.id);
    return start;
}

}  // namespace

bool operator==(const ZorvaDocument& a, const ZorvaDocument& b) {
    return allFields([&](const auto& field) { return a.*field.member == b.*field.member; });
}

bool ZorvaDocument::sameContent(const ZorvaDocument& other) const {
    return allFields([&](const auto& field) { return sameValue(this->*field.member, other.*field.member); });
}

void hashAppend(Hasher& h, const ZorvaDocument& doc) {
    forEachField([&](const auto& field) { hashAppend(h, doc.*field.member); });
}

boost::json::value toJson(const ZorvaDocument& doc) {
    Json::ObjectWriter w;
    forEachField([&](const auto& field) { w.set(field.key, doc.*field.member); });
    return w.take();
}

void fromJson(const boost::json::value& j, ZorvaDocument& out) {
    Json::ObjectReader r(j);
    ZorvaDocument doc;
    forEachField([&](const auto& field) { r.ifPresent(field.key, doc.*field.member); });

    // Entities on sheets share the id space with model space, so they count too.
    std::int64_t largest = largestId(doc.entities, 0);
    largest = largestId(doc.elements, largest);
    for (const auto& layout : doc.layouts) largest = largestId(layout.entities, largest);
    if (largest >= doc.nextID) {
        if (largest == std::numeric_limits<std::int64_t>::max())
            throw JsonError(JsonError::Kind::dataCorrupted,
                            "object id " + std::to_string(largest) + " leaves no id for new objects", "nextID");
        doc.nextID = largest + 1;
    }
    out = std::move(doc);
}

// ---------------------------------------------------------------------------
// Undo history

void UndoHistory::record(std::string label, ZorvaDocument before) {
    undoStack.push_back({std::move(label), std::move(before)});
    auto keep = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    if (undoStack.size() > keep)
        undoStack.erase(undoStack.begin(), undoStack.begin() + static_cast<std::ptrdiff_t>(undoStack.size() - keep));
    redoStack.clear();
}

std::optional<UndoHistory::Step> UndoHistory::undo(ZorvaDocument current) {
    if (undoStack.empty()) return std::nullopt;
    Entry entry = std::move(undoStack.back());
    undoStack.pop_back();
    redoStack.push_back({entry.label, std::move(current)});
    return Step{std::move(entry.doc), std::move(entry.label)};
}

std::optional<UndoHistory::Step> UndoHistory::redo(ZorvaDocument current) {
    if (redoStack.empty()) return std::nullopt;
    Entry entry = std::move(redoStack.back());
    redoStack.pop_back();
    undoStack.push_back({entry.label, std::move(current)});
    return Step{std::move(entry.doc), std::move(entry.label)};
}

std::optional<std::string> UndoHistory::undoLabel() const {
    if (undoStack.empty()) return std::nullopt;
    return undoStack.back().label;
}

std::optional<std::string> UndoHistory::redoLabel() const {
    if (redoStack.empty()) return std::nullopt;
    return redoStack.back().label;
}

}  // namespace zorva
