#!/usr/bin/env bash
# Builds the browser version into build/web (parkline.html, .js, .wasm, .data, the web app's
# manifest, icons and service worker) with Debian's emscripten, and prints the size of each
# file served, as it is and compressed with gzip -9. Nothing is built in build/release: the
# tools the build runs on this machine (web/tools) are built from their own sources into
# build/web-tools, and the page synthesises the sounds itself. SDL2, Bullet and SQLite are built for the browser from Debian's own source
# packages (the versions the native build uses); their sources and the built libraries are
# kept in build/web-deps and made again only when missing.
#   scripts/web.sh            build
#   scripts/web.sh --serve    build, then serve build/web on http://127.0.0.1:8080/parkline.html
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

PARKLINE_WEB_PACKAGES=(emscripten tcl dpkg-dev make fonttools)
parkline_install_packages "${PARKLINE_WEB_PACKAGES[@]}"
parkline_install_packages

deps="${PARKLINE_WEB_DEPS:-$PARKLINE_ROOT/build/web-deps}"
prefix="$deps/prefix"
jobs="${PARKLINE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# A node other than Debian's finds emscripten's JavaScript tools (acorn) only through this.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# emscripten writes its cache beside itself unless told otherwise; Debian's is read-only.
export EM_CACHE="${EM_CACHE:-$deps/em-cache}"
[ -d "$EM_CACHE" ] || { mkdir -p "$EM_CACHE"; cp -r /usr/share/emscripten/cache/. "$EM_CACHE/" 2>/dev/null || true; }
mkdir -p "$deps/src" "$prefix/include" "$prefix/lib"

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# Fetches the Debian source packages not yet in build/web-deps/src. apt needs a deb-src entry:
# one is made from the machine's own deb822 sources (Types: deb -> deb-src) for the fetch and
# removed afterwards, so no archive is named here.
fetch_sources() {
    local want=()
    [ -n "$(ls -d "$deps"/src/libsdl2-*/ 2>/dev/null)" ] || want+=(libsdl2)
    [ -n "$(ls -d "$deps"/src/bullet-*/ 2>/dev/null)" ] || want+=(bullet)
    [ -n "$(ls -d "$deps"/src/sqlite3-*/ 2>/dev/null)" ] || want+=(sqlite3)
    [ ${#want[@]} -eq 0 ] && return 0
    local list=/etc/apt/sources.list.d/parkline-web-src.sources
    local lists=()
    for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && [ "$f" != "$list" ] && lists+=("$f"); done
    if [ ${#lists[@]} -gt 0 ]; then
        # A blank line after each file keeps their stanzas apart.
        for f in "${lists[@]}"; do sed 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f"; echo; done |
            "${sudo[@]}" tee "$list" >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        # The one-line format: each "deb" line again as "deb-src".
        list=/etc/apt/sources.list.d/parkline-web-src.list
        sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list | "${sudo[@]}" tee "$list" >/dev/null
    else
        echo "web: no apt sources to make a deb-src entry from" >&2
        return 1
    fi
    # shellcheck disable=SC2064
    trap "${sudo[*]} rm -f $list" EXIT
    echo "web: fetching Debian sources: ${want[*]}" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
    (cd "$deps/src" && apt-get source -q "${want[@]}" >&2)
    "${sudo[@]}" rm -f "$list"
    trap - EXIT
}

# Each file of a source tree compiled with emcc, `jobs` at a time, into one library. Faster
# than the libraries' own CMake, whose hundreds of configure checks each start emcc.
compile_library() {
    local lib="$1" objects="$2" flags="$3"
    shift 3
    mkdir -p "$objects"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
        'emcc $2 -c "$3/{}" -o "$1/$(echo {} | tr / _).o"' sh "$objects" "$flags" "$PWD"
    rm -f "$lib"
    emar rcs "$lib" "$objects"/*.o
}

# SDL2 with its own static configuration for emscripten (include/SDL_config.h picks it): the
# common code, and of the platform code only the browser's, dummy and generic back ends.
build_sdl() {
    [ -f "$prefix/lib/libSDL2.a" ] && return 0
    local src; src="$(ls -d "$deps"/src/libsdl2-*/ | head -1)"
    src="${src%/}"
    (cd "$src/src" && compile_library "$prefix/lib/libSDL2.a" "$deps/sdl2-objects" "-O2 -w -I$src/include" \
        $(ls *.c {atomic,audio,cpuinfo,dynapi,events,file,haptic,joystick,libm,locale,misc,power}/*.c \
             {render,sensor,stdlib,thread,timer,video}/*.c render/*/*.c video/yuv2rgb/*.c \
             {audio,video,filesystem,joystick,locale,misc,power}/emscripten/*.c \
             {audio,video,haptic,sensor,main}/dummy/*.c audio/disk/*.c joystick/virtual/*.c \
             thread/generic/*.c timer/unix/*.c loadso/dlopen/*.c))
}

# Bullet's core only: the three libraries the game links, its headers from the source tree.
build_bullet() {
    [ -f "$prefix/lib/libBulletDynamics.a" ] && return 0
    local src; src="$(ls -d "$deps"/src/bullet-*/ | head -1)"
    src="${src%/}"
    local lib
    for lib in LinearMath BulletCollision BulletDynamics; do
        (cd "$src/src" && compile_library "$prefix/lib/lib$lib.a" "$deps/bullet-objects/$lib" "-O3 -w -I$src/src" \
            $(find "$lib" -name '*.cpp' | sort))
    done
}

# SQLite's single-file source is generated on the host (it needs tclsh), then compiled for
# the browser without threads, and without the write-ahead log: the browser storage copies
# one file, so a commit lives in one file.
build_sqlite() {
    [ -f "$prefix/lib/libsqlite3.a" ] && return 0
    local src; src="$(ls -d "$deps"/src/sqlite3-*/ | head -1)"
    local gen="$deps/sqlite-gen"
    if [ ! -f "$gen/sqlite3.c" ]; then
        mkdir -p "$gen"
        (cd "$gen" && "$src/configure" --disable-tcl >&2 && make -j "$jobs" sqlite3.c >&2)
    fi
    emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -c "$gen/sqlite3.c" -o "$deps/sqlite3.o" >&2
    emar rcs "$prefix/lib/libsqlite3.a" "$deps/sqlite3.o"
    cp "$gen/sqlite3.h" "$prefix/include/"
}

# The headers of SDL2 and Bullet from their source trees, linked relative to the cache and
# made again on every build, so a cache copied or moved elsewhere (or a link left dangling)
# still finds them; the header-only libraries come from the machine's own Debian packages.
link_headers() {
    local sdl bullet d
    sdl="$(basename "$(ls -d "$deps"/src/libsdl2-*/ | head -1)")"
    bullet="$(basename "$(ls -d "$deps"/src/bullet-*/ | head -1)")"
    ln -sfn "../../src/$sdl/include" "$prefix/include/SDL2"
    ln -sfn "../../src/$bullet/src" "$prefix/include/bullet"
    for d in nlohmann glm stb; do
        [ -e "$prefix/include/$d" ] || ln -s "/usr/include/$d" "$prefix/include/$d"
    done
}

fetch_sources
build_sdl
build_bullet
build_sqlite
link_headers

# The icon maker and the font's character list, built for this machine.
tools="$PARKLINE_ROOT/build/web-tools"
cmake -S "$PARKLINE_ROOT/web/tools" -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$tools" -j "$jobs" >&2

launcher=()
command -v ccache >/dev/null 2>&1 && [ "${PARKLINE_CCACHE:-1}" != 0 ] && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S "$PARKLINE_ROOT/web" -B "$PARKLINE_ROOT/build/web" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DPARKLINE_WEB_PREFIX="$prefix" -DPARKLINE_WEB_TOOLS="$tools" >&2
cmake --build "$PARKLINE_ROOT/build/web" -j "$jobs" >&2

# What a phone downloads: every file the service worker caches, and the worker itself.
web="$PARKLINE_ROOT/build/web"
total=0 total_gz=0
for f in sw.js $(sed -n "s/^const FILES = \[\(.*\)\];$/\1/p" "$web/sw.js" | tr -d "',"); do
    size=$(stat -c %s "$web/$f")
    gz=$(gzip -9 -c "$web/$f" | wc -c)
    total=$((total + size)) total_gz=$((total_gz + gz))
    printf 'web: %-24s %9d bytes %9d gzipped\n' "$f" "$size" "$gz" >&2
done
printf 'web: %-24s %9d bytes %9d gzipped\n' "all" "$total" "$total_gz" >&2
echo "web: built $PARKLINE_ROOT/build/web/parkline.html" >&2

if [ "${1:-}" = "--serve" ]; then
    echo "web: serving on http://127.0.0.1:8080/parkline.html (ctrl-C stops)" >&2
    cd "$PARKLINE_ROOT/build/web" && exec python3 -m http.server 8080 --bind 127.0.0.1
fi
