#!/usr/bin/env bash
# Sets up the machine, builds zorva-cli in release mode and runs it with the
# given arguments (no arguments: it prints its version).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVA_TESTS=OFF >/dev/null
cmake --build build/release --target zorva-cli
exec ./build/release/cli/zorva-cli "$@"
