#pragma once
// Stored schedule definitions and project parameters. A schedule lists model
// objects of one category with a column per field; the schedule engine
// interprets the category, operator and formula texts, so these records keep
// them as typed. A project parameter adds a parameter to the elements of
// chosen categories.

#include "engine/Math/Hash.h"
#include "engine/Model/Color.h"
#include "engine/Model/Families.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct ScheduleField {
    std::string name;
    std::optional<std::string> heading;
    std::optional<std::string> formula;
    std::optional<std::string> percentOf;  // show this field's share of that field's total
    std::optional<bool> total;             // absent: the schedule engine decides
    std::optional<std::int64_t> decimals;

    // The heading when present (even empty), else the name.
    const std::string& title() const { return heading ? *heading : name; }
    bool isCalculated() const { return formula.has_value() || percentOf.has_value(); }

    friend bool operator==(const ScheduleField&, const ScheduleField&) = default;
};

struct ScheduleFilter {
    std::string field;
    std::string op;
    std::string value;

    friend bool operator==(const ScheduleFilter&, const ScheduleFilter&) = default;
};

struct ScheduleSort {
    std::string field;
    bool descending = false;

    friend bool operator==(const ScheduleSort&, const ScheduleSort&) = default;
};

struct ScheduleHighlight {
    std::string field;
    std::string op;
    std::string value;
    RGBA color;
    std::optional<bool> cellOnly;  // true colours only the tested cell

    friend bool operator==(const ScheduleHighlight&, const ScheduleHighlight&) = default;
};

struct ScheduleDefinition {
    std::string name;
    std::string category = "elements";
    std::vector<ScheduleField> fields;
    std::vector<ScheduleFilter> filters;
    std::vector<ScheduleSort> sort;
    std::optional<std::string> groupBy;
    bool itemize = true;
    bool totals = false;
    std::vector<ScheduleHighlight> highlights;
    std::optional<std::string> keyParameter;
    // Key schedule rows: key value to (field name to value).
    std::map<std::string, std::map<std::string, std::string>> keys;
    std::optional<std::string> embedded;  // a schedule shown inside this one

    friend bool operator==(const ScheduleDefinition&, const ScheduleDefinition&) = default;
};

struct ProjectParameter {
    std::string name;
    FamilyParameterKind kind = FamilyParameterKind::text;
    std::vector<std::string> categories;
    std::string value;
    std::optional<std::string> formula;
    std::optional<std::string> group;
    std::optional<std::string> guid;  // of a shared parameter

    friend bool operator==(const ProjectParameter&, const ProjectParameter&) = default;
};

void hashAppend(Hasher& h, const ScheduleField& v);
void hashAppend(Hasher& h, const ScheduleFilter& v);
void hashAppend(Hasher& h, const ScheduleSort& v);
void hashAppend(Hasher& h, const ScheduleHighlight& v);
void hashAppend(Hasher& h, const ScheduleDefinition& v);
void hashAppend(Hasher& h, const ProjectParameter& v);

// A JSON null counts as a missing key throughout.
boost::json::value toJson(const ScheduleField& v);
boost::json::value toJson(const ScheduleFilter& v);
boost::json::value toJson(const ScheduleSort& v);
boost::json::value toJson(const ScheduleHighlight& v);
boost::json::value toJson(const ScheduleDefinition& v);
boost::json::value toJson(const ProjectParameter& v);
void fromJson(const boost::json::value& j, ScheduleField& v);
void fromJson(const boost::json::value& j, ScheduleFilter& v);
void fromJson(const boost::json::value& j, ScheduleSort& v);
void fromJson(const boost::json::value& j, ScheduleHighlight& v);
void fromJson(const boost::json::value& j, ScheduleDefinition& v);
void fromJson(const boost::json::value& j, ProjectParameter& v);

}  // namespace zorva
