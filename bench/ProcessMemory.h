#pragma once
// Resident memory of this process as Linux reports it, for the benchmarks
// that measure the peak memory an operation adds.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <string_view>

namespace zorva::ProcessMemory {

// A kilobyte field of /proc/self/status ("VmRSS:", "VmHWM:"); -1 where the
// field cannot be read.
inline std::int64_t statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::atoll(line.c_str() + std::string_view(field).size());
    return -1;
}

// Hands freed memory back to the system and resets the peak (VmHWM), which
// Linux does when 5 is written to clear_refs. False where it cannot.
inline bool resetPeak() {
    ::malloc_trim(0);
    return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
}

}  // namespace zorva::ProcessMemory
