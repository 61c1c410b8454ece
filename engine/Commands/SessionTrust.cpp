#include "engine/Commands/SessionTrust.h"

#include "engine/Math/TextCase.h"

#include <mutex>
#include <set>
#include <utility>

namespace zorva::SessionTrust {

namespace {

struct ChosenValues {
    std::mutex mutex;
    std::set<std::pair<std::string, std::string>> values;  // (upper-case variable, value)
};

ChosenValues& chosenValues() {
    static ChosenValues table;
    return table;
}

}  // namespace

void choose(std::string_view variable, std::string_view value) {
    ChosenValues& table = chosenValues();
    const std::lock_guard lock(table.mutex);
    table.values.emplace(TextCase::upper(variable), std::string(value));
}

bool chosen(std::string_view variable, std::string_view value) {
    ChosenValues& table = chosenValues();
    const std::lock_guard lock(table.mutex);
    return table.values.contains({TextCase::upper(variable), std::string(value)});
}

void forget() {
    ChosenValues& table = chosenValues();
    const std::lock_guard lock(table.mutex);
    table.values.clear();
}

}  // namespace zorva::SessionTrust
