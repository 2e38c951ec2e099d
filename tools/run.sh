#!/bin/sh
# Installs what is needed, builds the simulator and starts it. Without a
# display it runs inside a virtual X server (xvfb-run).
set -eu
cd "$(dirname "$0")/.."
sh tools/install-packages.sh
cmake -S . -B build -G Ninja
cmake --build build
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/kordane "$@"
fi
echo "No display found: starting the simulator under xvfb-run."
exec xvfb-run -a build/bin/kordane "$@"
