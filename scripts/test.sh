#!/usr/bin/env bash
# Sets up the machine, builds the engine and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest.
# Set ZORVA_BENCH=1 to build the benchmarks as well. Arguments go to ctest
# (for example -R LayerCommandTest runs that suite).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --tests
jobs=$(nproc)
# Line tables only (-g1): sanitizer reports keep file and line, and the
# objects and programs stay a fraction of the size.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZORVA_BENCH="${ZORVA_BENCH:-OFF}" >/dev/null
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure -j "$jobs" "$@"
