#!/usr/bin/env bash
# The C libraries the Windows (MinGW-w64) build needs, built static for x86_64-w64-mingw32 from
# Debian bookworm's own source packages into <cache>/mingw-w64 (include/, lib/, lib/cmake/): zlib,
# libpng, libjpeg-turbo, Ogg, Vorbis, FLAC, libsndfile (with FLAC, Ogg and Vorbis), libsoxr,
# GoogleTest and Google Benchmark, and CLI11's headers. Called by scripts/test.sh.
#
# Apt gets a private configuration (its own sources list with one deb-src line, its own lists and
# cache under <cache>/mingw-w64-fetch), so the machine's own sources stay untouched. The marker
# <cache>/mingw-w64/.complete records this script's content and the toolchain file's: unchanged, it
# returns at once without the network; changed, everything is built again.
#
# Environment: GOUGE_MINGW_CACHE (the cache folder, default .cache of the repository),
# GOUGE_MINGW_SUITE (default bookworm).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${GOUGE_MINGW_CACHE:-$repo/.cache}"
suite="${GOUGE_MINGW_SUITE:-bookworm}"
prefix="$cache/mingw-w64"
work="$cache/mingw-w64-fetch"
marker="$prefix/.complete"
host=x86_64-w64-mingw32

say() { echo "mingw-libs: $*"; }
fail() {
    echo "mingw-libs: $*" >&2
    exit 1
}

fingerprint="$(cat "${BASH_SOURCE[0]}" "$repo/cmake/mingw-w64-toolchain.cmake" | sha256sum | cut -d ' ' -f 1)"
if [ -f "$marker" ] && [ "$(cat "$marker")" = "$fingerprint" ]; then
    say "ready (in $prefix)"
    exit 0
fi

command -v "$host-gcc-posix" > /dev/null || fail "no $host-gcc-posix: run scripts/bootstrap.sh --tests first"

mirror=$("$repo/scripts/debian-mirror.sh") || fail "no Debian mirror to fetch the source packages from"
apt_dir="$work/apt"
# shellcheck source=scripts/debian-source-apt.sh
source "$repo/scripts/debian-source-apt.sh"
debian_source_apt "$apt_dir" "$mirror" "$suite"
apt-get "${apt_opts[@]}" update -qq > "$work/update.log" 2>&1 || {
    cat "$work/update.log" >&2
    fail "could not read the source index of Debian's $suite suite from $mirror"
}

rm -rf "$prefix" "$work/src" "$work/build"
mkdir -p "$prefix/include" "$prefix/lib" "$work/src" "$work/build" "$work/download"

# Downloads (kept between runs) and unpacks one source package; prints the unpacked folder.
unpack() {
    local package="$1" dsc
    (cd "$work/download" && apt-get "${apt_opts[@]}" source -qq --download-only "$package" > /dev/null) \
        || fail "could not download the source package $package"
    dsc=$(find "$work/download" -maxdepth 1 -name "${package}_*.dsc" | sort | tail -n 1)
    dpkg-source --no-check -x "$dsc" "$work/src/$package" > /dev/null || fail "could not unpack $package"
    echo "$work/src/$package"
}

toolchain="$repo/cmake/mingw-w64-toolchain.cmake"

# Runs one library's build steps (a command or function) with their output in <work>/build/NAME.log;
# a failure stops the script with the log's end.
build_logged() {
    local name="$1"
    shift
    say "building $name"
    if ! ("$@") > "$work/build/$name.log" 2>&1; then
        tail -n 40 "$work/build/$name.log" >&2
        fail "building $name failed (log: $work/build/$name.log)"
    fi
}

# Built and installed with CMake, static, for the lane's toolchain; extra -D options follow the folder.
cmake_steps() {
    local source="$1" folder
    folder="$work/build/$(basename "$1")"
    shift
    cmake -S "$source" -B "$folder" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGOUGE_MINGW_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" \
        && cmake --build "$folder" --target install
}
cmake_build() { build_logged "$(basename "$1")" cmake_steps "$@"; }

# Built and installed with the package's own configure script, static.
configure_steps() {
    local source="$1" folder
    folder="$work/build/$(basename "$1")"
    shift
    mkdir -p "$folder" && cd "$folder" \
        && CC="$host-gcc-posix" "$source/configure" --host="$host" --prefix="$prefix" --disable-shared --enable-static "$@" \
        && make -j"$(nproc)" install
}
configure_build() { build_logged "$(basename "$1")" configure_steps "$@"; }

# zlib: Debian's source has no Windows makefile, and its CMake build makes a DLL too; the
# library's own C files compiled into one archive are all JUCE and libpng need.
zlib_steps() {
    cd "$1" || return
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
        "$host-gcc-posix" -O2 -c "$c.c" -o "$c.o" || return
    done
    "$host-ar" rcs libz.a ./*.o
}
zlib="$(unpack zlib)"
build_logged zlib zlib_steps "$zlib"
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
cp "$zlib/libz.a" "$prefix/lib/"
mkdir -p "$prefix/lib/pkgconfig"
version="$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$zlib/zlib.h")"
# shellcheck disable=SC2016 # ${prefix} is pkg-config's variable
printf 'prefix=%s\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
    "$prefix" "$version" > "$prefix/lib/pkgconfig/zlib.pc"

cmake_build "$(unpack libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
jpeg="$(unpack libjpeg-turbo)"
cmake_build "$jpeg" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
cp "$jpeg/jpegint.h" "$prefix/include/" # JUCE's JPEG reader defines JPEG_INTERNALS, as Debian's libjpeg-dev allows
cmake_build "$(unpack libogg)" -DINSTALL_DOCS=OFF
cmake_build "$(unpack libvorbis)"
cmake_build "$(unpack flac)" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON
# libsndfile takes FLAC, Ogg and Vorbis only together with Opus.
# (Debian's Opus source lacks a file its CMake build includes: its configure script instead.)
configure_build "$(unpack opus)" --disable-doc --disable-extra-programs --disable-stack-protector
cmake_build "$(unpack libsndfile)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DENABLE_CPACK=OFF \
    -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DBUILD_REGTEST=OFF -DINSTALL_MANPAGES=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Speex=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON
cmake_build "$(unpack libsoxr)" -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_LSR_BINDINGS=OFF
cmake_build "$(unpack googletest)" -Dgtest_disable_pthreads=OFF
cmake_build "$(unpack benchmark)" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DGIT_VERSION=0.0.0 # 0.0.0: the project's version (no git here)
# CLI11 is headers only: the machine's own (libcli11-dev), the same the Linux build uses.
cp -r /usr/include/CLI "$prefix/include/"
cp -r /usr/share/cmake/CLI11 "$prefix/lib/cmake/" 2> /dev/null || true

rm -rf "$work/src" "$work/build"
echo "$fingerprint" > "$marker"
say "ready (in $prefix)"
