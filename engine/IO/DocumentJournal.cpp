// The recovery journal: a snapshot line, then one change record a line.

#include "engine/IO/DocumentHistory.h"

#include "engine/Math/AtomicWrite.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/FormatDetection.h"
#include "engine/Math/PathSupport.h"
#include "engine/IO/Signatures.h"
#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/BIMElement.h"

#include <boost/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace zorva {

namespace fs = std::filesystem;

// ---- records -----------------------------------------------------------------

namespace {

template <class T>
boost::json::array journalArray(const std::vector<T>& items) {
    boost::json::array out(Json::storage());
    out.reserve(items.size());
    for (const T& item : items) {
        if constexpr (std::is_same_v<T, std::int64_t>) out.emplace_back(item);
        else out.push_back(toJson(item));
    }
    return out;
}

template <class T>
std::optional<std::vector<T>> journalList(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = o.if_contains(key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_array()) throw JsonError(JsonError::Kind::typeMismatch, "expected an array", std::string(key));
    std::vector<T> out;
    out.reserve(v->as_array().size());
    std::size_t i = 0;
    for (const auto& item : v->as_array()) {
        std::string where = std::string(key) + "[" + std::to_string(i++) + "]";
        if constexpr (std::is_same_v<T, std::int64_t>) {
            if (!item.is_int64()) throw JsonError(JsonError::Kind::typeMismatch, "expected an integer id", where);
            out.push_back(item.get_int64());
        } else {
            T value;
            try {
                fromJson(item, value);
            } catch (const JsonError& e) {
                throw e.within(where);
            }
            out.push_back(std::move(value));
        }
    }
    return out;
}

std::optional<ZorvaDocument> journalDocument(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = o.if_contains(key);
    if (!v || v->is_null()) return std::nullopt;
    ZorvaDocument doc;
    try {
        fromJson(*v, doc);
    } catch (const JsonError& e) {
        throw e.within(key);
    }
    return doc;
}

std::string journalNow() { return FileSignature::isoTime(std::chrono::system_clock::now()); }

ZorvaDocument journalMetaOf(const ZorvaDocument& doc) {
    ZorvaDocument meta = doc;
    meta.entities = {};
    meta.elements = {};
    return meta;
}

// Appends the bytes to an existing file; a write that fails part of the way
// is cut back to the old end so that no broken line stays between records.
void journalAppend(const fs::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path.string());
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        throw std::system_error(err, std::generic_category(), path.string());
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            if (::ftruncate(fd, st.st_size) != 0) {
                // The tail stays broken; replay stops before it.
            }
            ::close(fd);
            throw std::system_error(err, std::generic_category(), path.string());
        }
        done += std::size_t(n);
    }
    ::close(fd);  // an error while closing is not the record's
}

// Old and new lists as the change record holds them.
template <class T>
struct JournalDelta {
    std::vector<T> upsert;
    std::vector<std::int64_t> remove;
    std::optional<std::vector<std::int64_t>> order;
};

template <class T>
JournalDelta<T> journalDelta(const SharedList<T>& old, const SharedList<T>& now) {
    JournalDelta<T> d;
    if (old.sharesStorageWith(now)) return d;
    // The usual edit changes objects in place: same length, same ids at the
    // same places; unchanged objects share storage, so they cost one pointer
    // comparison each.
    if (old.size() == now.size()) {
        bool sameIds = true;
        std::vector<const T*> changed;
        auto a = old.begin();
        for (auto b = now.begin(); b != now.end(); ++a, ++b) {
            if (&*a == &*b) continue;
            if (a->id != b->id) {
                sameIds = false;
                break;
            }
            if (!(*a == *b)) changed.push_back(&*b);
        }
        if (sameIds) {
            for (const T* t : changed) d.upsert.push_back(*t);
            return d;
        }
    }
    std::unordered_map<std::int64_t, const T*> oldById;
    oldById.reserve(old.size());
    for (const T& t : old) oldById[t.id] = &t;
    std::unordered_set<std::int64_t> newIds;
    newIds.reserve(now.size());
    for (const T& t : now) {
        newIds.insert(t.id);
        auto it = oldById.find(t.id);
        if (it == oldById.end() || (it->second != &t && !(*it->second == t))) d.upsert.push_back(t);
    }
    std::vector<std::int64_t> oldOrder;
    for (const T& t : old) {
        if (newIds.count(t.id)) oldOrder.push_back(t.id);
        else d.remove.push_back(t.id);
    }
    std::vector<std::int64_t> newOrder;
    std::vector<std::int64_t> all;
    all.reserve(now.size());
    for (const T& t : now) {
        all.push_back(t.id);
        if (oldById.count(t.id)) newOrder.push_back(t.id);
    }
    if (oldOrder != newOrder) d.order = std::move(all);
    return d;
}

template <class T>
void journalApply(SharedList<T>& list, const std::optional<std::vector<T>>& upsert,
                  const std::optional<std::vector<std::int64_t>>& remove,
                  const std::optional<std::vector<std::int64_t>>& order) {
    if (remove && !remove->empty()) {
        std::unordered_set<std::int64_t> gone(remove->begin(), remove->end());
        list.eraseIf([&](const T& t) { return gone.count(t.id) > 0; });
    }
    if (upsert && !upsert->empty()) {
        std::unordered_map<std::int64_t, std::size_t> at;
        std::size_t i = 0;
        for (const T& t : list) at[t.id] = i++;
        for (const T& t : *upsert) {
            auto it = at.find(t.id);
            if (it != at.end()) {
                list.set(it->second, t);
            } else {
                at[t.id] = list.size();
                list.push_back(t);
            }
        }
    }
    if (order) {
        std::unordered_map<std::int64_t, const T*> byId;
        for (const T& t : list) byId[t.id] = &t;
        std::vector<T> out;
        out.reserve(list.size());
        std::unordered_set<std::int64_t> named(order->begin(), order->end());
        for (std::int64_t id : *order)
            if (auto it = byId.find(id); it != byId.end()) out.push_back(*it->second);
        for (const T& t : list)
            if (!named.count(t.id)) out.push_back(t);
        list = SharedList<T>(std::move(out));
    }
}

}  // namespace

std::string encodeJournalRecord(const JournalRecord& r) {
    Json::ArenaScope arena;
    boost::json::object o(Json::storage());
    o["t"] = r.t;
    o["date"] = r.date;
    if (r.label) o["label"] = *r.label;
    if (r.doc) o["doc"] = toJson(*r.doc);
    if (r.meta) o["meta"] = toJson(*r.meta);
    if (r.upsertEntities) o["upsertEntities"] = journalArray(*r.upsertEntities);
    if (r.removeEntities) o["removeEntities"] = journalArray(*r.removeEntities);
    if (r.entityOrder) o["entityOrder"] = journalArray(*r.entityOrder);
    if (r.upsertElements) o["upsertElements"] = journalArray(*r.upsertElements);
    if (r.removeElements) o["removeElements"] = journalArray(*r.removeElements);
    if (r.elementOrder) o["elementOrder"] = journalArray(*r.elementOrder);
    return Json::write(o);
}

JournalRecord decodeJournalRecord(std::string_view line) {
    boost::json::value v = Json::parse(line);
    if (!v.is_object()) throw JsonError(JsonError::Kind::typeMismatch, "expected a journal record");
    const boost::json::object& o = v.as_object();
    JournalRecord r;
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        const boost::json::value* t = o.if_contains(key);
        if (!t || t->is_null()) return std::nullopt;
        if (!t->is_string()) throw JsonError(JsonError::Kind::typeMismatch, "expected a string", std::string(key));
        return std::string(t->as_string());
    };
    auto t = text("t");
    auto date = text("date");
    if (!t) throw JsonError(JsonError::Kind::keyNotFound, "missing key 't'", "t");
    if (!date) throw JsonError(JsonError::Kind::keyNotFound, "missing key 'date'", "date");
    r.t = *t;
    r.date = *date;
    r.label = text("label");
    r.doc = journalDocument(o, "doc");
    r.meta = journalDocument(o, "meta");
    r.upsertEntities = journalList<Entity>(o, "upsertEntities");
    r.removeEntities = journalList<std::int64_t>(o, "removeEntities");
    r.entityOrder = journalList<std::int64_t>(o, "entityOrder");
    r.upsertElements = journalList<BIMElement>(o, "upsertElements");
    r.removeElements = journalList<std::int64_t>(o, "removeElements");
    r.elementOrder = journalList<std::int64_t>(o, "elementOrder");
    return r;
}

// ---- the journal ---------------------------------------------------------------

namespace {

std::string journalSnapshotLine(const ZorvaDocument& doc) {
    JournalRecord r;
    r.t = "base";
    r.date = journalNow();
    r.doc = doc;
    return encodeJournalRecord(r) + "\n";
}

}  // namespace

DocumentJournal::DocumentJournal(fs::path url, const ZorvaDocument& base)
    : url_(std::move(url)), last_(base), lastMeta_(journalMetaOf(base)) {
    if (url_.has_parent_path()) fs::create_directories(url_.parent_path());
    AtomicWrite::writeFile(url_, journalSnapshotLine(base));
}

bool DocumentJournal::record(const ZorvaDocument& doc, const std::optional<std::string>& label) {
    if (doc.sameContent(last_)) return false;
    JournalRecord r;
    r.t = "delta";
    r.date = journalNow();
    r.label = label;
    auto entities = journalDelta(last_.entities, doc.entities);
    if (!entities.upsert.empty()) r.upsertEntities = std::move(entities.upsert);
    if (!entities.remove.empty()) r.removeEntities = std::move(entities.remove);
    r.entityOrder = std::move(entities.order);
    auto elements = journalDelta(last_.elements, doc.elements);
    if (!elements.upsert.empty()) r.upsertElements = std::move(elements.upsert);
    if (!elements.remove.empty()) r.removeElements = std::move(elements.remove);
    r.elementOrder = std::move(elements.order);
    ZorvaDocument meta = journalMetaOf(doc);
    bool metaChanged = !meta.sameContent(lastMeta_);
    if (metaChanged) r.meta = meta;
    journalAppend(url_, encodeJournalRecord(r) + "\n");
    last_ = doc;
    if (metaChanged) lastMeta_ = std::move(meta);
    ++recordCount_;
    return true;
}

void DocumentJournal::compact() {
    AtomicWrite::writeFile(url_, journalSnapshotLine(last_));
    recordCount_ = 0;
}

void DocumentJournal::discard() {
    std::error_code ec;
    fs::remove(url_, ec);
}

DocumentJournal::Replay DocumentJournal::recover(const fs::path& url) {
    std::string bytes = FileImport::readBytes(url);
    std::optional<ZorvaDocument> doc;
    Replay out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        JournalRecord r;
        try {
            r = decodeJournalRecord(line);
        } catch (...) {
            out.damagedTail = true;
            break;
        }
        out.date = r.date;
        if (r.t == "base" && r.doc) {
            doc = std::move(*r.doc);
            out.applied = 0;
            continue;
        }
        if (!doc) continue;
        if (r.meta) {
            ZorvaDocument next = std::move(*r.meta);
            next.entities = doc->entities;
            next.elements = doc->elements;
            doc = std::move(next);
        }
        journalApply(doc->entities, r.upsertEntities, r.removeEntities, r.entityOrder);
        journalApply(doc->elements, r.upsertElements, r.removeElements, r.elementOrder);
        std::int64_t largest = 0;
        for (const Entity& e : doc->entities) largest = std::max(largest, e.id);
        for (const BIMElement& e : doc->elements) largest = std::max(largest, e.id);
        if (largest >= doc->nextID) {
            if (largest == std::numeric_limits<std::int64_t>::max())
                throw DocumentIO::IOError("the journal holds an object id with no id left above it");
            doc->nextID = largest + 1;
        }
        ++out.applied;
    }
    if (!doc) throw DocumentIO::IOError("the journal has no readable snapshot");
    out.doc = std::move(*doc);
    return out;
}

fs::path DocumentJournal::defaultFolder() {
    if (auto data = PathSupport::applicationDataFolder()) return *data / "Recovery";
    return fs::temp_directory_path() / "Velquara Zorva Tool" / "Recovery";
}

}  // namespace zorva
