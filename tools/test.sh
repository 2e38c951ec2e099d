#!/bin/sh
# Installs what is needed, builds everything and runs every test; then builds
# everything again with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test once more. With clang (which the packages bring) the second
# build is clang's, and its libFuzzer harnesses run briefly over each parser.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-packages.sh

cmake -S . -B build -G Ninja
cmake --build build
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")

if command -v clang++ >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DKORDANE_FUZZ=ON
else
    cmake -S . -B build-sanitize -G Ninja -DKORDANE_SANITIZE=ON
fi
cmake --build build-sanitize
(cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")
if [ -d build-sanitize/fuzz ]; then
    # A fixed seed: CI tries the same inputs on every run; long runs by
    # hand explore (README).
    FUZZ_SEED=1 sh tools/fuzz.sh build-sanitize 20
fi
