#include "engine/Model/Schedules.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

namespace {

// A required key; a JSON null counts as missing.
template <class T>
void need(const Json::ObjectReader& r, std::string_view key, T& out) {
    const auto* v = r.find(key);
    if (!v || v->is_null()) Json::ObjectReader::throwMissing(key);
    r.required(key, out);
}

}  // namespace

// ---- hashing -----------------------------------------------------------------

void hashAppend(Hasher& h, const ScheduleField& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.heading);
    hashAppend(h, v.formula);
    hashAppend(h, v.percentOf);
    hashAppend(h, v.total);
    hashAppend(h, v.decimals);
}

void hashAppend(Hasher& h, const ScheduleFilter& v) {
    hashAppend(h, v.field);
    hashAppend(h, v.op);
    hashAppend(h, v.value);
}

void hashAppend(Hasher& h, const ScheduleSort& v) {
    hashAppend(h, v.field);
    hashAppend(h, v.descending);
}

void hashAppend(Hasher& h, const ScheduleHighlight& v) {
    hashAppend(h, v.field);
    hashAppend(h, v.op);
    hashAppend(h, v.value);
    hashAppend(h, v.color);
    hashAppend(h, v.cellOnly);
}

void hashAppend(Hasher& h, const ScheduleDefinition& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.category);
    hashAppend(h, v.fields);
    hashAppend(h, v.filters);
    hashAppend(h, v.sort);
    hashAppend(h, v.groupBy);
    hashAppend(h, v.itemize);
    hashAppend(h, v.totals);
    hashAppend(h, v.highlights);
    hashAppend(h, v.keyParameter);
    hashAppend(h, v.keys);
    hashAppend(h, v.embedded);
}

void hashAppend(Hasher& h, const ProjectParameter& v) {
    hashAppend(h, v.name);
    hashAppend(h, enumName(v.kind));
    hashAppend(h, v.categories);
    hashAppend(h, v.value);
    hashAppend(h, v.formula);
    hashAppend(h, v.group);
    hashAppend(h, v.guid);
}

// ---- JSON --------------------------------------------------------------------

boost::json::value toJson(const ScheduleField& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .setOptional("heading", v.heading)
        .setOptional("formula", v.formula)
        .setOptional("percentOf", v.percentOf)
        .setOptional("total", v.total)
        .setOptional("decimals", v.decimals);
    return w.take();
}

void fromJson(const boost::json::value& j, ScheduleField& v) {
    Json::ObjectReader r(j);
    need(r, "name", v.name);
    r.optional("heading", v.heading);
    r.optional("formula", v.formula);
    r.optional("percentOf", v.percentOf);
    r.optional("total", v.total);
    r.optional("decimals", v.decimals);
}

boost::json::value toJson(const ScheduleFilter& v) {
    Json::ObjectWriter w;
    w.set("field", v.field).set("op", v.op).set("value", v.value);
    return w.take();
}

void fromJson(const boost::json::value& j, ScheduleFilter& v) {
    Json::ObjectReader r(j);
    need(r, "field", v.field);
    need(r, "op", v.op);
    need(r, "value", v.value);
}

boost::json::value toJson(const ScheduleSort& v) {
    Json::ObjectWriter w;
    w.set("field", v.field).set("descending", v.descending);
    return w.take();
}

void fromJson(const boost::json::value& j, ScheduleSort& v) {
    Json::ObjectReader r(j);
    need(r, "field", v.field);
    need(r, "descending", v.descending);
}

boost::json::value toJson(const ScheduleHighlight& v) {
    Json::ObjectWriter w;
    w.set("field", v.field)
        .set("op", v.op)
        .set("value", v.value)
        .set("color", v.color)
        .setOptional("cellOnly", v.cellOnly);
    return w.take();
}

void fromJson(const boost::json::value& j, ScheduleHighlight& v) {
    Json::ObjectReader r(j);
    need(r, "field", v.field);
    need(r, "op", v.op);
    need(r, "value", v.value);
    need(r, "color", v.color);
    r.optional("cellOnly", v.cellOnly);
}

boost::json::value toJson(const ScheduleDefinition& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("category", v.category)
        .set("fields", v.fields)
        .set("filters", v.filters)
        .set("sort", v.sort)
        .setOptional("groupBy", v.groupBy)
        .set("itemize", v.itemize)
        .set("totals", v.totals)
        .set("highlights", v.highlights)
        .setOptional("keyParameter", v.keyParameter)
        .set("keys", v.keys)
        .setOptional("embedded", v.embedded);
    return w.take();
}

void fromJson(const boost::json::value& j, ScheduleDefinition& v) {
    Json::ObjectReader r(j);
    need(r, "name", v.name);
    r.orDefault("category", v.category, "elements");
    r.orDefault("fields", v.fields, std::vector<ScheduleField>{});
    r.orDefault("filters", v.filters, std::vector<ScheduleFilter>{});
    r.orDefault("sort", v.sort, std::vector<ScheduleSort>{});
    r.optional("groupBy", v.groupBy);
    r.orDefault("itemize", v.itemize, true);
    r.orDefault("totals", v.totals, false);
    r.orDefault("highlights", v.highlights, std::vector<ScheduleHighlight>{});
    r.optional("keyParameter", v.keyParameter);
    r.orDefault("keys", v.keys, std::map<std::string, std::map<std::string, std::string>>{});
    r.optional("embedded", v.embedded);
}

boost::json::value toJson(const ProjectParameter& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("kind", v.kind)
        .set("categories", v.categories)
        .set("value", v.value)
        .setOptional("formula", v.formula)
        .setOptional("group", v.group)
        .setOptional("guid", v.guid);
    return w.take();
}

void fromJson(const boost::json::value& j, ProjectParameter& v) {
    Json::ObjectReader r(j);
    need(r, "name", v.name);
    r.orDefault("kind", v.kind, FamilyParameterKind::text);
    r.orDefault("categories", v.categories, std::vector<std::string>{});
    r.orDefault("value", v.value, "");
    r.optional("formula", v.formula);
    r.optional("group", v.group);
    r.optional("guid", v.guid);
}

}  // namespace zorva
