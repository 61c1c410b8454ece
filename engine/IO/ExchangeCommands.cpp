#include "engine/IO/ExchangeCommands.h"

#include "engine/Model/Document.h"

namespace zorva::ExchangeCommands {

std::vector<std::int64_t> addEntities(Editor& editor, std::vector<Entity> entities) {
    std::vector<std::int64_t> ids;
    ids.reserve(entities.size());
    for (Entity& entity : entities) {
        editor.editDoc([&](ZorvaDocument& doc) { doc.ensureLayer(entity.layer); });
        editor.editDoc([&](ZorvaDocument& doc) { ids.push_back(doc.add(std::move(entity))); });
    }
    editor.setSelection(std::set<std::int64_t>(ids.begin(), ids.end()));
    return ids;
}

CommandError fail(const std::filesystem::path& file, const std::exception& error) {
    if (const auto* command = dynamic_cast<const CommandError*>(&error)) return *command;
    return CommandError::invalid("Cannot read " + file.filename().string() + ": " + error.what());
}

const std::map<std::string, double>& mmPer() {
    static const std::map<std::string, double> table{
        {"Meters", 1000}, {"Centimeters", 10}, {"Millimeters", 1}, {"Inches", 25.4}, {"Feet", 304.8},
    };
    return table;
}

}  // namespace zorva::ExchangeCommands
