#!/usr/bin/env bash
# Builds and runs the file pane's benchmarks; the folder-scan benchmarks list libwine's x86_64-windows
# folder.
exec "$(dirname "${BASH_SOURCE[0]}")/bench-with-libwine.sh" explorer_bench "$@"
