#!/usr/bin/env bash
# Installs Debian's libwine alone when it is missing: about 700 real Windows libraries and programs, which
# Explorer's screenshots list. The tests, benchmarks and CI get it with the other test packages
# (scripts/setup-debian.sh --tests). Works as root or through sudo.
set -euo pipefail
if ! dpkg-query -W -f='${Status}' libwine 2>/dev/null | grep -q "install ok installed"; then
    if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libwine
fi
