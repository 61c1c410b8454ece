#include "engine/Drafting/ScriptRecorder.h"

#include "engine/Math/Format.h"

namespace zorva {

namespace ScriptLines {

std::string point(Vec2 p, bool worldFrame) {
    return (worldFrame ? "" : "*") + fmt(p.x, 6) + "," + fmt(p.y, 6);
}

std::string number(double value) { return fmt(value, 8); }

std::string text(const std::string& text) {
    if (text.find(' ') == std::string::npos) return text;
    return "\"" + text + "\"";
}

std::string selection(const std::vector<std::int64_t>& ids) {
    std::string line;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) line += ",";
        line += "#" + std::to_string(ids[i]);
    }
    return line;
}

}  // namespace ScriptLines

std::string ScriptRecorder::text() const {
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    return lines.empty() ? "\n" : script;
}

}  // namespace zorva
