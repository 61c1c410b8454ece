// The document's fields described once: JSON coding, equality, hashing and
// the change test all walk the same table, in declaration order.

#include "engine/Model/Document.h"
#include "engine/Model/DocumentEquality.h"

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

#include <algorithm>
#include <limits>
#include <tuple>
#include <unordered_set>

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

}  // namespace

bool operator==(const ZorvaDocument& a, const ZorvaDocument& b) {
    return allFields([&](const auto& field) { return a.*field.member == b.*field.member; });
}

namespace {

template <class T>
bool equalSharingField(const T& a, const T& b) {
    return a == b;
}
template <class T>
bool equalSharingField(const Indirect<T>& a, const Indirect<T>& b) {
    return a.sharesStorageWith(b) || *a == *b;
}
template <class T>
bool equalSharingField(const SharedList<T>& a, const SharedList<T>& b) {
    return a.sameAs(b, [](const T& x, const T& y) { return x == y; });
}

}  // namespace

bool equalSharing(const ZorvaDocument& a, const ZorvaDocument& b) {
    return allFields([&](const auto& field) { return equalSharingField(a.*field.member, b.*field.member); });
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

    settleReadIDs(doc);
    out = std::move(doc);
}

void settleReadIDs(ZorvaDocument& doc) {
    // Entities on sheets share the id space with model space, so they count too.
    std::vector<std::int64_t> ids;
    ids.reserve(doc.entities.size() + doc.elements.size());
    for (const Entity& e : doc.entities) ids.push_back(e.id);
    for (const BIMElement& e : doc.elements) ids.push_back(e.id);
    for (const Layout& layout : doc.layouts)
        for (const Entity& e : layout.entities) ids.push_back(e.id);
    std::sort(ids.begin(), ids.end());
    // Ids start at 1, so a counter at 0 or below is raised even without objects.
    const std::int64_t largest = ids.empty() ? 0 : std::max<std::int64_t>(ids.back(), 0);
    if (largest >= doc.nextID) {
        if (largest == std::numeric_limits<std::int64_t>::max())
            throw JsonError(JsonError::Kind::dataCorrupted,
                            "object id " + std::to_string(largest) + " leaves no id for new objects", "nextID");
        doc.nextID = largest + 1;
    }
    if (std::adjacent_find(ids.begin(), ids.end()) == ids.end()) return;

    // A file written by hand or by a faulty tool: two objects with one id
    // would be picked, changed and erased together.
    std::unordered_set<std::int64_t> held;
    held.reserve(ids.size());
    auto fresh = [&doc]() {
        if (doc.nextID == std::numeric_limits<std::int64_t>::max())
            throw JsonError(JsonError::Kind::dataCorrupted, "no id is left for objects that share one", "nextID");
        return doc.nextID++;
    };
    for (std::size_t i = 0; i < doc.entities.size(); ++i)
        if (!held.insert(doc.entities[i].id).second) doc.entities.mut(i).id = fresh();
    for (std::size_t i = 0; i < doc.elements.size(); ++i)
        if (!held.insert(doc.elements[i].id).second) doc.elements.mut(i).id = fresh();
    for (std::size_t l = 0; l < doc.layouts.size(); ++l)
        for (std::size_t i = 0; i < doc.layouts[l].entities.size(); ++i)
            if (!held.insert(doc.layouts[l].entities[i].id).second) doc.layouts.mut()[l].entities[i].id = fresh();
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
