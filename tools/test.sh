#!/bin/sh
# Installs what is needed, builds everything and runs every test; then builds
# everything again with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test once more. With clang (which the packages bring) the second
# build is clang's, and its libFuzzer harnesses run briefly over each parser.
# In CI (CI=true) every test runs in the sanitized build only; the plain
# build then makes what users run, configured as tools/run.sh configures it:
# the program with its libraries, and the installer library linked without
# the sanitizers' run time, whose exports it checks. Both CI builds fail on
# any compiler warning in the project's code.
# A failing step does not stop the steps that do not need it: every failure
# is reported at the end, and the command then exits non-zero.
set -u
cd "$(dirname "$0")/.."
sh tools/install-packages.sh || exit 1

failed=""
unsound=""
# step NAME COMMAND...: runs the command, remembering NAME when it fails.
step() {
    name=$1
    shift
    echo "=== $name"
    if "$@"; then
        return 0
    fi
    echo "=== $name FAILED"
    failed="$failed
    $name"
    return 1
}

# findings BUILD: the failed checks and sanitizer reports of the tests that
# failed in BUILD's last run, repeated at the end of the output, where they
# are not buried among the other tests' lines.
findings() {
    failedList="$1/Testing/Temporary/LastTestsFailed.log"
    [ -f "$failedList" ] || return 0
    echo "=== findings of the failed tests in $1"
    awk -F: 'NR == FNR { failed[$2] = 1; next }
             /^[0-9]+\/[0-9]+ Testing: / { current = $0; sub(/^[^:]*: /, "", current); next }
             failed[current] && /FAIL!|Loc: |ERROR: AddressSanitizer|SUMMARY: |runtime error|QFATAL|    #[0-9]+ / {
                 print current ": " $0
             }' "$failedList" "$1/Testing/Temporary/LastTest.log" | head -n 200
}

if [ "${CI:-}" = true ]; then
    if step "plain build" sh -c 'cmake -S . -B build -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
                                 && cmake --build build --target kordane cobblet'; then
        step "plain tests" sh -c 'cd build && ctest --output-on-failure -R "^tst_cobblet_exports$"'
    fi
elif step "plain build" sh -c 'cmake -S . -B build -G Ninja && cmake --build build'; then
    step "plain tests" sh -c 'cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"' \
        || unsound="$unsound build"
fi

if command -v clang++ >/dev/null 2>&1; then
    configure='CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DKORDANE_FUZZ=ON'
else
    configure='cmake -S . -B build-sanitize -G Ninja -DKORDANE_SANITIZE=ON'
fi
if [ "${CI:-}" = true ]; then
    configure="$configure -DCMAKE_COMPILE_WARNING_AS_ERROR=ON"
fi
if step "sanitized build" sh -c "$configure && cmake --build build-sanitize"; then
    step "sanitized tests" sh -c 'cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"' \
        || unsound="$unsound build-sanitize"
    if [ -d build-sanitize/fuzz ]; then
        # A fixed seed: CI tries the same inputs on every run; long runs by
        # hand explore (README).
        step "fuzz run" env FUZZ_SEED=1 sh tools/fuzz.sh build-sanitize 20
    fi
fi

if [ -n "$failed" ]; then
    for build in $unsound; do
        findings "$build"
    done
    echo "=== failed:$failed"
    exit 1
fi
echo "=== all passed"
