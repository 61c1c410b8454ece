#include "engine/Math/Json.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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
        // Below 2^53 the value is exactly an integer, printed as one.
        if (std::fabs(v) < 9007199254740992.0) {
            result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(v));
            out.append(buffer, result.ptr);
            return;
        }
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
    std::string& out;
    std::span<const Prewritten> prewritten;

    void newline(int depth) {
        out += '\n';
        out.append(static_cast<size_t>(depth) * 2, ' ');
    }

    void value(const boost::json::value& v, int depth) {
        for (const Prewritten& p : prewritten)
            if (p.at == &v) {
                for (const std::string& piece : p.pieces) out += piece;
                return;
            }
        switch (v.kind()) {
            case boost::json::kind::null: out += "null"; break;
            case boost::json::kind::bool_: out += v.get_bool() ? "true" : "false"; break;
            case boost::json::kind::int64: appendInt(out, v.get_int64()); break;
            case boost::json::kind::uint64: appendInt(out, v.get_uint64()); break;
            case boost::json::kind::double_:
                if (options.finiteOnly && !std::isfinite(v.get_double()))
                    throw JsonError(JsonError::Kind::dataCorrupted, "a number that is not finite has no JSON form");
                appendDouble(out, v.get_double());
                break;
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
        auto keyLess = [](const boost::json::key_value_pair& l, const boost::json::key_value_pair& r) {
            return l.key() < r.key();
        };
        // Records mostly set their keys in order already; the others are
        // sorted through pointers, on the stack for objects of record size
        // (writing a large list meets millions of small objects).
        if (!options.sortKeys || std::is_sorted(o.begin(), o.end(), keyLess)) {
            for (const auto& m : o) member(m);
        } else {
            constexpr std::size_t kLocal = 32;
            const boost::json::key_value_pair* local[kLocal];
            std::vector<const boost::json::key_value_pair*> heap;
            const boost::json::key_value_pair** members = local;
            if (o.size() > kLocal) {
                heap.resize(o.size());
                members = heap.data();
            }
            std::size_t n = 0;
            for (const auto& m : o) members[n++] = &m;
            std::sort(members, members + n, [&](auto* l, auto* r) { return keyLess(*l, *r); });
            for (std::size_t i = 0; i < n; ++i) member(*members[i]);
        }
        if (options.pretty) newline(depth);
        out += '}';
    }
};

// A fresh buffer of tens of megabytes costs a page fault per 4 KiB page on
// first touch, more than writing the text into it; asking for huge pages
// where the system grants them on request cuts that to one per 2 MiB. Only a
// hint: nothing changes where it is refused.
void adviseHugePages([[maybe_unused]] const char* data, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(1) << 21;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (start + size) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

std::string write(const boost::json::value& value, WriteOptions options) { return write(value, options, {}); }

std::string write(const boost::json::value& value, WriteOptions options, std::span<const Prewritten> prewritten) {
    std::string out;
    std::size_t prewrittenSize = 0;
    for (const Prewritten& p : prewritten)
        for (const std::string& piece : p.pieces) prewrittenSize += piece.size();
    // Room for the rest of the tree too, so the large text is never moved.
    if (prewrittenSize > 0) {
        out.reserve(prewrittenSize + (std::size_t(1) << 20));
        if (out.capacity() >= (std::size_t(8) << 20)) adviseHugePages(out.data(), out.capacity());
    }
    Writer writer{options, out, prewritten};
    writer.value(value, 0);
    return out;
}

void append(std::string& out, const boost::json::value& value, WriteOptions options, int depth) {
    Writer writer{options, out, {}};
    writer.value(value, depth);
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
