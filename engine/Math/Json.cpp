#include "engine/Math/Json.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <vector>

namespace zorva {

namespace {

std::string composeMessage(JsonError::Kind kind, const std::string& detail, const std::string& path) {
    std::string head;
    switch (kind) {
        case JsonError::Kind::keyNotFound: head = "JSON: missing key"; break;
        case JsonError::Kind::typeMismatch: head = "JSON: wrong type"; break;
        case JsonError::Kind::dataCorrupted: head = "JSON: invalid data"; break;
    }
    std::string message = head;
    if (!path.empty()) message += " at \"" + path + "\"";
    message += ": " + detail;
    return message;
}

}  // namespace

JsonError::JsonError(Kind kind, std::string detail, std::string path)
    : std::runtime_error(composeMessage(kind, detail, path)),
      kind_(kind),
      detail_(std::move(detail)),
      path_(std::move(path)) {}

JsonError JsonError::within(std::string_view segment) const {
    std::string joined(segment);
    if (!path_.empty()) {
        if (path_.front() != '[') joined += '.';
        joined += path_;
    }
    return JsonError(kind_, detail_, std::move(joined));
}

namespace Json {

namespace {

void appendDouble(std::string& out, double v) {
    if (std::isnan(v)) { out += "\"nan\""; return; }
    if (std::isinf(v)) { out += v > 0 ? "\"inf\"" : "\"-inf\""; return; }
    char buffer[400];
    std::to_chars_result result;
    if (v == 0) {
        out += '0';
        return;
    }
    if (v == std::trunc(v)) {
        // Whole values: plain digits, never an exponent (1e20 is 21 digits).
        result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 0);
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, v);
    }
    out.append(buffer, result.ptr);
}

void appendString(std::string& out, std::string_view s, bool escapeSlashes) {
    out += '"';
    bool plain = true;
    for (unsigned char c : s)
        if (c < 0x20 || c == '"' || c == '\\' || (escapeSlashes && c == '/')) {
            plain = false;
            break;
        }
    if (plain) {
        out.append(s);
        out += '"';
        return;
    }
    for (unsigned char c : s) {
        if (escapeSlashes && c == '/') {
            out += "\\/";
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

template <class Int>
void appendInt(std::string& out, Int v) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

struct Writer {
    WriteOptions options;
    std::string out;
    // One key list per nesting depth, reused by every object at that depth, so
    // sorting keys allocates once per depth rather than once per object. A
    // deque, because growing it must not move the lists of enclosing objects
    // that are still being written.
    std::deque<std::vector<const boost::json::key_value_pair*>> sortScratch;

    void newline(int depth) {
        out += '\n';
        out.append(static_cast<size_t>(depth) * 2, ' ');
    }

    void value(const boost::json::value& v, int depth) {
        switch (v.kind()) {
            case boost::json::kind::null: out += "null"; break;
            case boost::json::kind::bool_: out += v.get_bool() ? "true" : "false"; break;
            case boost::json::kind::int64: appendInt(out, v.get_int64()); break;
            case boost::json::kind::uint64: appendInt(out, v.get_uint64()); break;
            case boost::json::kind::double_: appendDouble(out, v.get_double()); break;
            case boost::json::kind::string: appendString(out, v.get_string(), options.escapeSlashes); break;
            case boost::json::kind::array: array(v.get_array(), depth); break;
            case boost::json::kind::object: object(v.get_object(), depth); break;
        }
    }

    void array(const boost::json::array& a, int depth) {
        if (a.empty()) { out += "[]"; return; }
        out += '[';
        bool first = true;
        for (const auto& element : a) {
            if (!first) out += ',';
            first = false;
            if (options.pretty) newline(depth + 1);
            value(element, depth + 1);
        }
        if (options.pretty) newline(depth);
        out += ']';
    }

    void object(const boost::json::object& o, int depth) {
        if (o.empty()) { out += "{}"; return; }
        out += '{';
        bool first = true;
        auto member = [&](const boost::json::key_value_pair& m) {
            if (!first) out += ',';
            first = false;
            if (options.pretty) newline(depth + 1);
            appendString(out, m.key(), options.escapeSlashes);
            out += options.pretty ? ": " : ":";
            value(m.value(), depth + 1);
        };
        if (options.sortKeys) {
            if (sortScratch.size() <= static_cast<std::size_t>(depth)) sortScratch.resize(static_cast<std::size_t>(depth) + 1);
            auto& members = sortScratch[static_cast<std::size_t>(depth)];
            members.clear();
            for (const auto& m : o) members.push_back(&m);
            std::sort(members.begin(), members.end(), [](auto* l, auto* r) { return l->key() < r->key(); });
            for (const auto* m : members) member(*m);
        } else {
            for (const auto& m : o) member(m);
        }
        if (options.pretty) newline(depth);
        out += '}';
    }
};

}  // namespace

std::string write(const boost::json::value& value, WriteOptions options) {
    Writer writer{options, {}, {}};
    writer.value(value, 0);
    return std::move(writer.out);
}

boost::json::value parse(std::string_view text) { return parse(text, boost::json::storage_ptr()); }

boost::json::value parse(std::string_view text, const boost::json::storage_ptr& storage) {
    boost::json::parse_options options;
    options.max_depth = kMaxDepth;
    boost::system::error_code error;
    boost::json::value v = boost::json::parse(text, error, storage, options);
    if (error) {
        throw JsonError(JsonError::Kind::dataCorrupted, "the text is not valid JSON (" + error.message() + ")");
    }
    return v;
}

}  // namespace Json
}  // namespace zorva
