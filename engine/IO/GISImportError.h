#pragma once
// The error of the geographic readers: one message text, shown unchanged.
// Other readers that place things in world coordinates (pictures with world
// files) throw it for messages of their own.

#include <stdexcept>
#include <string>

namespace zorva {

class GISImportError : public std::runtime_error {
public:
    explicit GISImportError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

}  // namespace zorva
