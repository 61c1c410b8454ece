#include "cli/McpRequestNumbers.h"

#include "engine/Math/Json.h"

#include <boost/json.hpp>

namespace zorva::McpRequestNumbers {
namespace {

namespace json = boost::json;

// Walks text already known to be valid JSON, one value at a time; nothing is
// decoded or checked.
struct ValidJsonSkimmer {
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    char next() const { return text[at]; }

    void spaces() {
        while (!done() && (next() == ' ' || next() == '\t' || next() == '\n' || next() == '\r')) ++at;
    }
    // At an opening quote: moves past the closing one and returns the whole
    // token, quotes included.
    std::string_view string() {
        const std::size_t start = at++;
        while (!done() && next() != '"') at += next() == '\\' ? 2 : 1;
        ++at;
        return text.substr(start, at - start);
    }
    // Moves past the value that starts here (after spaces) and returns its text.
    std::string_view value() {
        spaces();
        const std::size_t start = at;
        if (done()) return {};
        if (next() == '"') return string();
        if (next() == '{' || next() == '[') {
            int depth = 0;
            do {
                if (next() == '"') {
                    string();
                    continue;
                }
                if (next() == '{' || next() == '[') ++depth;
                if (next() == '}' || next() == ']') --depth;
                ++at;
            } while (depth > 0 && !done());
            return text.substr(start, at - start);
        }
        while (!done() && next() != ',' && next() != ']' && next() != '}' && next() != ' ' && next() != '\t' &&
               next() != '\n' && next() != '\r')
            ++at;
        return text.substr(start, at - start);
    }
    // Inside an array or object: moves past spaces and one comma; false at
    // the closing bracket.
    bool more() {
        spaces();
        if (!done() && next() == ',') {
            ++at;
            spaces();
        }
        return !done() && next() != '}' && next() != ']';
    }
};

// Whether a key token (with its quotes) names `key`; escaped spellings
// ("\u0069d") are decoded.
bool keyTokenIs(std::string_view token, std::string_view key) {
    const std::string_view inner = token.substr(1, token.size() - 2);
    if (inner.find('\\') == std::string_view::npos) return inner == key;
    const json::value decoded = Json::parse(token);
    return decoded.is_string() && decoded.get_string() == key;
}

// The text of the last member `key` of an object's text; empty when there is
// none or the text is no object.
std::string_view lastMemberText(std::string_view object, std::string_view key) {
    ValidJsonSkimmer s{object};
    s.spaces();
    if (s.done() || s.next() != '{') return {};
    ++s.at;
    std::string_view found;
    while (s.more()) {
        const std::string_view name = s.string();
        s.spaces();
        ++s.at;  // the colon
        const std::string_view member = s.value();
        if (keyTokenIs(name, key)) found = member;
    }
    return found;
}

std::optional<std::string> echoedNumberText(std::string_view token) {
    if (token.empty() || (token.front() != '-' && (token.front() < '0' || token.front() > '9'))) return std::nullopt;
    return std::string(token);
}

Echoed echoedOf(std::string_view object) {
    Echoed e;
    e.id = echoedNumberText(lastMemberText(object, "id"));
    e.progressToken = echoedNumberText(lastMemberText(lastMemberText(lastMemberText(object, "params"), "_meta"), "progressToken"));
    return e;
}

// A number whose written form may differ from the text it was read from.
bool mayPrintDifferently(const json::value* v) {
    if (!v) return false;
    return v->is_double() || (v->is_int64() && v->get_int64() == 0);
}

bool objectNeedsScan(const json::value& message) {
    const json::object* o = message.if_object();
    if (!o) return false;
    if (mayPrintDifferently(o->if_contains("id"))) return true;
    const json::value* params = o->if_contains("params");
    const json::value* meta = params && params->is_object() ? params->get_object().if_contains("_meta") : nullptr;
    return meta && meta->is_object() && mayPrintDifferently(meta->get_object().if_contains("progressToken"));
}

}  // namespace

bool needsScan(const json::value& message) {
    if (const json::array* batch = message.if_array()) {
        for (const json::value& element : *batch)
            if (objectNeedsScan(element)) return true;
        return false;
    }
    return objectNeedsScan(message);
}

std::vector<Echoed> scan(std::string_view line) {
    ValidJsonSkimmer s{line};
    s.spaces();
    if (s.done()) return {};
    if (s.next() == '{') return {echoedOf(s.value())};
    std::vector<Echoed> elements;
    if (s.next() != '[') return elements;
    ++s.at;
    while (s.more()) {
        const std::string_view element = s.value();
        elements.push_back(element.front() == '{' ? echoedOf(element) : Echoed{});
    }
    return elements;
}

}  // namespace zorva::McpRequestNumbers
