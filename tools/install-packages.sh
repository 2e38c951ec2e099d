#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need.
set -eu
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y $(cat "$(dirname "$0")/../.ci/packages")
