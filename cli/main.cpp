#include "engine/Commands/EngineStartup.h"
#include "engine/Version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    zorva::EngineStartup::install();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zorva-cli %s\n", zorva::kVersion);
            return 0;
        }
    }
    std::printf("zorva-cli %s\n", zorva::kVersion);
    return 0;
}
