#include "engine/Math/JsonCoding.h"

#include <cmath>
#include <limits>

namespace zorva {

namespace {

const char* kindName(const boost::json::value& j) {
    switch (j.kind()) {
        case boost::json::kind::null: return "null";
        case boost::json::kind::bool_: return "a boolean";
        case boost::json::kind::int64:
        case boost::json::kind::uint64:
        case boost::json::kind::double_: return "a number";
        case boost::json::kind::string: return "a string";
        case boost::json::kind::array: return "an array";
        case boost::json::kind::object: return "an object";
    }
    return "a value";
}

}  // namespace

void throwTypeMismatch(const boost::json::value& j, std::string_view expected) {
    throw JsonError(JsonError::Kind::typeMismatch,
                    "expected " + std::string(expected) + ", found " + kindName(j));
}

void throwUnknownEnumText(std::string_view text, std::string_view expectedList) {
    throw JsonError(JsonError::Kind::dataCorrupted,
                    "unknown value \"" + std::string(text) + "\" (expected one of: " + std::string(expectedList) + ")");
}

double readDouble(const boost::json::value& j) {
    switch (j.kind()) {
        case boost::json::kind::double_: return j.get_double();
        case boost::json::kind::int64: return static_cast<double>(j.get_int64());
        case boost::json::kind::uint64: return static_cast<double>(j.get_uint64());
        case boost::json::kind::string: {
            const auto& s = j.get_string();
            if (s == "inf") return std::numeric_limits<double>::infinity();
            if (s == "-inf") return -std::numeric_limits<double>::infinity();
            if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
            break;
        }
        default: break;
    }
    throwTypeMismatch(j, "a number");
}

std::int64_t readInt(const boost::json::value& j) {
    switch (j.kind()) {
        case boost::json::kind::int64: return j.get_int64();
        case boost::json::kind::uint64: {
            auto u = j.get_uint64();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) break;
            return static_cast<std::int64_t>(u);
        }
        case boost::json::kind::double_: {
            double d = j.get_double();
            // 2^63 itself is out of range; -2^63 is in.
            if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
                return static_cast<std::int64_t>(d);
            throw JsonError(JsonError::Kind::dataCorrupted,
                            "the number " + Json::write(j) + " is not a whole number in the 64-bit range");
        }
        default: throwTypeMismatch(j, "an integer");
    }
    throw JsonError(JsonError::Kind::dataCorrupted,
                    "the number " + Json::write(j) + " is not a whole number in the 64-bit range");
}

void fromJson(const boost::json::value& j, double& out) { out = readDouble(j); }
void fromJson(const boost::json::value& j, std::int64_t& out) { out = readInt(j); }

void fromJson(const boost::json::value& j, int& out) {
    auto v = readInt(j);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw JsonError(JsonError::Kind::dataCorrupted, "the number " + std::to_string(v) + " does not fit in 32 bits");
    out = static_cast<int>(v);
}

void fromJson(const boost::json::value& j, std::uint8_t& out) {
    auto v = readInt(j);
    if (v < 0 || v > 255)
        throw JsonError(JsonError::Kind::dataCorrupted, "the number " + std::to_string(v) + " is not a byte (0 to 255)");
    out = static_cast<std::uint8_t>(v);
}

void fromJson(const boost::json::value& j, bool& out) {
    if (!j.is_bool()) throwTypeMismatch(j, "a boolean");
    out = j.get_bool();
}

void fromJson(const boost::json::value& j, std::string& out) {
    if (!j.is_string()) throwTypeMismatch(j, "a string");
    const auto& s = j.get_string();
    out.assign(s.data(), s.size());
}

namespace Json {

ObjectReader::ObjectReader(const boost::json::value& j) {
    if (!j.is_object()) throwTypeMismatch(j, "an object");
    object_ = &j.get_object();
}

const boost::json::value* ObjectReader::find(std::string_view key) const {
    return object_->if_contains(key);
}

bool ObjectReader::has(std::string_view key) const {
    const auto* v = find(key);
    return v && !v->is_null();
}

void ObjectReader::throwMissing(std::string_view key) {
    throw JsonError(JsonError::Kind::keyNotFound, "no value for \"" + std::string(key) + "\"", std::string(key));
}

}  // namespace Json
}  // namespace zorva
