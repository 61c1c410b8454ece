#!/usr/bin/env bash
# Sets up the machine, builds the engine and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest.
# Set ZORVA_BENCH=1 to build the benchmarks as well.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVA_SANITIZE=ON \
  -DZORVA_BENCH="${ZORVA_BENCH:-OFF}" >/dev/null
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure -j "$jobs" "$@"
