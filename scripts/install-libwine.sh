#!/usr/bin/env bash
# Installs Debian's libwine when it is missing: about 700 real Windows libraries and programs that some
# benchmarks read (and the search tests' libwine oracle uses once it is there). Only those benchmarks need
# it, so the project's setup and CI leave it out. Works as root or through sudo.
set -euo pipefail
if ! dpkg-query -W -f='${Status}' libwine 2>/dev/null | grep -q "install ok installed"; then
    if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libwine
fi
