#include "engine/Render/TableStyles.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"

#include <map>

namespace zorva {

namespace {

std::string_view alignText(HAlign a) {
    switch (a) {
    case HAlign::left: return "left";
    case HAlign::center: return "center";
    case HAlign::right: return "right";
    }
    return "left";
}

}  // namespace

const TableStyle& TableStyle::standard() {
    static const TableStyle s;
    return s;
}

std::string TableStyle::key(std::string_view name) { return "TABLESTYLE:" + TextCase::upper(name); }

const TableStyle::Cell& TableStyle::cell(Role role) const {
    switch (role) {
    case Role::title: return title;
    case Role::header: return header;
    case Role::data: return data;
    }
    return data;
}

TableStyle::Role TableStyle::roleOf(std::size_t row) const {
    if (hasTitle && row == 0) return Role::title;
    if (hasHeader && row == (hasTitle ? 1u : 0u)) return Role::header;
    return Role::data;
}

std::string TableStyle::text() const {
    std::string out = std::string("title=") + (hasTitle ? "1" : "0") + ";header=" + (hasHeader ? "1" : "0");
    for (const auto& [role, c] : {std::pair<const char*, const Cell*>{"title", &title}, {"header", &header},
                                  {"data", &data}}) {
        out += ";" + std::string(role) + ".height=" + fmt(c->height, 6);
        out += ";" + std::string(role) + ".align=" + std::string(alignText(c->align));
        if (c->color) out += ";" + std::string(role) + ".color=" + *c->color;
        if (c->fill) out += ";" + std::string(role) + ".fill=" + *c->fill;
    }
    return out;
}

std::optional<TableStyle> TableStyle::parse(std::string name, std::string_view text) {
    std::map<std::string, std::string> entries;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        if (const auto eq = piece.find('='); eq != std::string_view::npos)
            entries[TextCase::lower(piece.substr(0, eq))] = std::string(piece.substr(eq + 1));
        start = end + 1;
    }
    if (entries.empty()) return std::nullopt;
    TableStyle style = standard();
    style.name = std::move(name);
    if (const auto it = entries.find("title"); it != entries.end()) style.hasTitle = it->second != "0";
    if (const auto it = entries.find("header"); it != entries.end()) style.hasHeader = it->second != "0";
    for (const auto& [role, c] : {std::pair<std::string, Cell*>{"title", &style.title}, {"header", &style.header},
                                  {"data", &style.data}}) {
        if (const auto it = entries.find(role + ".height"); it != entries.end()) {
            const auto h = TextValues::number(it->second);
            if (h && *h > 0) c->height = *h;
        }
        if (const auto it = entries.find(role + ".align"); it != entries.end()) {
            if (it->second == "left") c->align = HAlign::left;
            else if (it->second == "center") c->align = HAlign::center;
            else if (it->second == "right") c->align = HAlign::right;
        }
        if (const auto it = entries.find(role + ".color"); it != entries.end()) c->color = it->second;
        if (const auto it = entries.find(role + ".fill"); it != entries.end()) c->fill = it->second;
    }
    return style;
}

std::optional<TableStyle> TableStyle::named(std::string_view name, const ZorvaDocument& doc) {
    if (const auto text = doc.variable(key(name))) {
        const auto display = doc.variable("TABLESTYLENAME:" + TextCase::upper(name));
        return parse(display.value_or(std::string(name)), *text);
    }
    if (TextCase::equalIgnoringCase(name, "Standard")) return standard();
    return std::nullopt;
}

std::vector<std::string> TableStyle::names(const ZorvaDocument& doc) {
    std::vector<std::string> out{"Standard"};
    const std::string prefix = "TABLESTYLE:";
    for (const auto& [k, v] : *doc.variables) {
        if (k.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string upper = k.substr(prefix.size());
        const std::string display = doc.variable("TABLESTYLENAME:" + upper).value_or(upper);
        if (!TextCase::equalIgnoringCase(display, "Standard")) out.push_back(display);
    }
    return out;
}

void TableStyle::save(ZorvaDocument& doc) const {
    doc.setVariable(key(name), text());
    doc.setVariable("TABLESTYLENAME:" + TextCase::upper(name), name);
}

}  // namespace zorva
