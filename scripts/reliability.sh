#!/usr/bin/env bash
# The long reliability runs, kept out of the test suite and run once by CI outside the
# sanitizer pass:
#   - the stored settings' kill test at 1,000 rounds of SIGKILL at random moments;
#   - every fuzz target in fuzz/ for a million inputs, under libFuzzer with the address and
#     undefined-behaviour sanitizers, seeded from its data folder.
# PARKLINE_KILL_ROUNDS and PARKLINE_FUZZ_RUNS change the counts. A fuzz target says what it
# is built from and seeded with in two header lines, so a new target needs nothing here:
#   // fuzz-sources: src/scenes/LevelFile.cpp src/platform/engine/Log.cpp
#   // fuzz-seeds: data/levels
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$PARKLINE_ROOT"
rounds="${PARKLINE_KILL_ROUNDS:-1000}"
runs="${PARKLINE_FUZZ_RUNS:-1000000}"
jobs="$(nproc 2>/dev/null || echo 2)"

started=$SECONDS
parkline_install_packages
parkline_build build/release Release -- parkline_tests
PARKLINE_KILL_ROUNDS="$rounds" build/release/parkline_tests --gtest_filter='StoredSettingsKill.*' --gtest_brief=1
echo "kill test: $((SECONDS - started)) s" >&2

parkline_install_packages "${PARKLINE_FUZZ_PACKAGES[@]}"
out="build/fuzz"
mkdir -p "$out"
build_started=$SECONDS

header() { sed -n "s|^// $1: *||p" "$2" | head -n 1; }
flags=(-std=c++20 -g -O1 -fno-sanitize-recover=undefined -Isrc -DPARKLINE_DATA_ROOT="\"$PARKLINE_ROOT/data\""
       $(pkg-config --cflags bullet sdl2 stb))

# Every source a target is built from, compiled once (in parallel) for all the targets.
# shellcheck disable=SC2086  # the sources lines are lists of paths and globs
sources=$(for src in fuzz/*_fuzz.cpp; do ls $(header fuzz-sources "$src"); done | sort -u)
compile() { mkdir -p "$(dirname "$2")" && clang++ "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$1" -o "$2"; }
export -f compile
export flags_text="${flags[*]}"
rm -rf "$out/obj"
printf '%s\n' $sources | xargs -P "$jobs" -I{} bash -c 'flags=($flags_text); f="{}"; compile "$f" "build/fuzz/obj/${f%.cpp}.o"'
# The renderer's shaders are compiled into it as a table the build makes; made here the same way.
shaders="$(find src/platform/render/shaders -maxdepth 1 -type f \( -name '*.vert' -o -name '*.frag' -o -name '*.glsl' \) | sort | paste -sd ';' -)"
mkdir -p "$out/generated"
cmake -DOUT="$PARKLINE_ROOT/$out/generated/ShaderFiles.cpp" "-DFILES=$shaders" -P cmake/Shaders.cmake
compile "$out/generated/ShaderFiles.cpp" "$out/obj/generated/ShaderFiles.o"

# Links and runs one target; its whole output goes to build/fuzz/NAME.log.
fuzz_one() {
    local src="$1" name seeds begin objects=()
    name="$(basename "$src" .cpp)"
    seeds="$(header fuzz-seeds "$src")"
    if [ -z "$(header fuzz-sources "$src")" ] || [ -z "$seeds" ]; then
        echo "$name: no fuzz-sources or fuzz-seeds line in $src" >&2
        return 1
    fi
    # shellcheck disable=SC2086
    for f in $(ls $(header fuzz-sources "$src")); do objects+=("$out/obj/${f%.cpp}.o"); done
    case " ${objects[*]} " in *"/ShaderLibrary.o "*) objects+=("$out/obj/generated/ShaderFiles.o") ;; esac
    begin=$SECONDS
    clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "$src" "${objects[@]}" \
        $(pkg-config --libs bullet sdl2 stb) -lsqlite3 -lpthread -o "$out/$name" >"$out/$name.log" 2>&1 || {
        echo "$name: build failed; see $out/$name.log" >&2
        return 1
    }
    rm -rf "$out/$name.corpus"
    mkdir -p "$out/$name.corpus"
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$out/$name" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$out/$name.corpus" "$seeds" >>"$out/$name.log" 2>&1; then
        echo "$name: $runs inputs without a fault in $((SECONDS - begin)) s ($(grep -o 'exec/s: [0-9]*' "$out/$name.log" | tail -n 1))" >&2
    else
        echo "$name: FAULT after $((SECONDS - begin)) s; the input and the trace are in $out/$name.log" >&2
        return 1
    fi
}

echo "fuzz targets' sources compiled in $((SECONDS - build_started)) s" >&2

# As many targets at once as there are cores.
fuzz_started=$SECONDS
pids=()
failed=0
for src in fuzz/*_fuzz.cpp; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || failed=1; done
    fuzz_one "$src" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
echo "fuzz targets: $((SECONDS - fuzz_started)) s; reliability runs in all: $((SECONDS - started)) s" >&2
exit "$failed"
