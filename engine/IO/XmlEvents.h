#pragma once
// The one XML reader of the engine: expat, event by event. Every XML format
// (workbook parts, SVG) reads through it, so every one gets the same safe
// handling of outside input: no external or parameter entity is ever read,
// and a document that declares entities is refused, so a few hundred bytes
// cannot expand into gigabytes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorva::XmlEvents {

struct Handlers {
    // The element name as written (prefix included) and its attributes as
    // name, value pairs ending in a null pointer.
    std::function<void(std::string_view name, const char** attributes)> start;
    std::function<void(std::string_view name)> end;
    std::function<void(std::string_view text)> text;
};

// Reads the whole document. Nothing when it is well formed; otherwise the
// parser's description of its first error ("not well-formed (invalid
// token)", "entity declarations are not accepted"...). Events before the
// error have been delivered.
std::optional<std::string> parse(std::string_view xml, Handlers& handlers);

}  // namespace zorva::XmlEvents
