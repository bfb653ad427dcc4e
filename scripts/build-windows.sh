#!/usr/bin/env bash
# Builds the Windows console client, build/windows/poker.exe, on this Debian
# machine: mingw-w64 (posix threads, linked statically, so the one file runs on
# a Windows machine with nothing installed), with OpenSSL, utf8proc, simdjson
# and GoogleTest cross-built from Debian's source packages. The cross-built
# libraries are kept outside the work tree, in
#   ${XDG_CACHE_HOME:-~/.cache}/poker/windows-deps/<source versions>/
# so that a second run, or another checkout on the same machine, skips them.
# Prints the path of poker.exe on its last line.
#
#   scripts/build-windows.sh            poker.exe only
#   scripts/build-windows.sh tests      also the test programs (run them with
#                                       ctest --test-dir build/windows; wine runs them)
#   scripts/build-windows.sh deps       only the cross-built libraries
#
# Environment: POKER_WINDOWS_BUILD (build folder, default build/windows),
# POKER_WINDOWS_DEPS (use these libraries instead of the cache; a prefix with
# include/ and lib/).
set -euo pipefail
shopt -s inherit_errexit

root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-exe}
case $what in exe | tests | deps) ;; *)
  echo "usage: $0 [exe|tests|deps]" >&2
  exit 2
  ;;
esac

log() { echo "build-windows: $*" >&2; }

# --- Debian packages -------------------------------------------------------
packages=(
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 libgnutls30
  dpkg-dev cmake ninja-build make perl pkg-config googletest
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  log "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cross=x86_64-w64-mingw32
jobs=$(nproc)

# --- The cross-built libraries ----------------------------------------------
cache=${XDG_CACHE_HOME:-$HOME/.cache}/poker/windows-deps
state=$cache/apt
sources=(openssl utf8proc simdjson)

# apt with a source list of its own (deb-src lines for the system's mirrors)
# and lists of its own: the system's lists stay as they are.
private_apt() {
  apt-get -q -o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$state/sources.list.d" \
    -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" \
    -o Dir::State::status=/var/lib/dpkg/status "$@"
}
private_apt_cache() {
  apt-cache -o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$state/sources.list.d" \
    -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" "$@"
}

write_source_list() {
  mkdir -p "$state/sources.list.d" "$state/lists/partial" "$state/cache/archives/partial"
  local out=$state/sources.list.d/poker-src.sources
  : >"$out.new"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e $f ]] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f" >>"$out.new"
    echo >>"$out.new"
  done
  if [[ -s /etc/apt/sources.list ]]; then
    sed -n 's/^deb[[:space:]]\+/deb-src /p' /etc/apt/sources.list >"$state/sources.list.d/poker-src.list"
  fi
  mv "$out.new" "$out"
}

# The versions of a source package in the private lists, newest first.
source_versions() {
  private_apt_cache showsrc "$1" 2>/dev/null |
    awk -v p="$1" '/^Package: /{pkg=$2} /^Version: / && pkg==p {print $2}' |
    sort -rV -u
}

# Picks the newest version of source package $1 whose files the archive
# actually serves (a mirror may list a version it lacks) and keeps them in
# $state/src. Prints the version.
pick_source() {
  local p=$1 v
  mkdir -p "$state/src"
  for v in $(source_versions "$p"); do
    if [[ -e $state/src/${p}_${v#*:}.dsc ]]; then
      echo "$v"
      return
    fi
    if (cd "$state/src" && private_apt source --download-only "$p=$v" >"$state/$p.fetch.log" 2>&1); then
      echo "$v"
      return
    fi
    log "source $p $v is listed but not served; trying an older one"
  done
  log "no source package $p to be had (see $state/$p.fetch.log)"
  exit 1
}

googletest_version() {
  dpkg-query -W -f='${Version}' googletest
}

resolve_deps_dir() {
  if [[ -n ${POKER_WINDOWS_DEPS:-} ]]; then
    deps=$POKER_WINDOWS_DEPS
    return
  fi
  write_source_list
  local key="" v p
  if private_apt update -qq >"$state/update.log" 2>&1; then
    declare -gA version
    for p in "${sources[@]}"; do
      v=$(pick_source "$p")
      version[$p]=$v
      key+="$p-$v+"
    done
    key+="googletest-$(googletest_version)"
    deps=$cache/$key
  else
    # Offline: the newest complete set built before will do.
    deps=$(ls -dt "$cache"/*/.complete 2>/dev/null | head -n 1 || true)
    if [[ -z $deps ]]; then
      log "cannot reach the source archive (see $state/update.log) and nothing is cached"
      exit 1
    fi
    deps=$(dirname "$deps")
    log "source archive not reachable: using $deps"
  fi
}

unpack_source() { # package version workdir -> prints the unpacked folder
  local p=$1 v=$2 work=$3
  rm -rf "$work/$p-src"
  dpkg-source --no-check -x "$state/src/${p}_${v#*:}.dsc" "$work/$p-src" >"$work/$p.unpack.log" 2>&1
  echo "$work/$p-src"
}

build_openssl() { # srcdir prefix
  local src=$1 prefix=$2
  # Only what a TLS 1.2/1.3 client needs; no programs, tests, engines or
  # modules. The configuration folder is fixed to one that only
  # administrators can write.
  (cd "$src" && nice ./Configure mingw64 --cross-compile-prefix="$cross-" \
    --prefix="$prefix" --libdir=lib --openssldir="C:/Program Files/Common Files/SSL" \
    no-shared no-tests no-module no-engine no-dso no-legacy no-deprecated \
    no-ssl3 no-dtls no-srp no-psk no-comp no-ct no-cms no-ts no-ocsp no-srtp \
    no-idea no-seed no-camellia no-aria no-sm2 no-sm3 no-sm4 no-gost no-whirlpool \
    no-md4 no-mdc2 no-rc2 no-rc4 no-rc5 no-bf no-cast no-scrypt no-siphash \
    no-cmac no-nextprotoneg no-ui-console no-autoload-config \
    >"$src/../openssl.configure.log" 2>&1)
  # Configure takes a Windows path for a relative one and puts the prefix in
  # front; the built-in folders must not name this machine's cache either.
  PREFIX="$prefix" perl -pi -e '
    s{\Q$ENV{PREFIX}\E/C:/}{C:/}g;
    s{^(ENGINESDIR|MODULESDIR)=\$\(libdir\)/}{$1=C:/Program Files/Common Files/SSL/};
  ' "$src/Makefile"
  if grep -E '^(OPENSSL|ENGINES|MODULES)DIR=' "$src/Makefile" | grep -q -e "$prefix" -e 'libdir'; then
    log "OpenSSL's built-in folders still name this machine's cache"
    exit 1
  fi
  (cd "$src" && nice make -j"$jobs" build_libs >"$src/../openssl.build.log" 2>&1)
  (cd "$src" && make install_dev >"$src/../openssl.install.log" 2>&1)
}

build_cmake_project() { # name srcdir prefix [cmake options...]
  local name=$1 src=$2 prefix=$3
  shift 3
  nice cmake -S "$src" -B "$src/../$name-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
    >"$src/../$name.configure.log" 2>&1
  nice cmake --build "$src/../$name-build" >"$src/../$name.build.log" 2>&1
  cmake --install "$src/../$name-build" >"$src/../$name.install.log" 2>&1
}

build_deps() {
  if [[ -e $deps/.complete ]]; then return; fi
  local work=$deps.work
  rm -rf "$work" "$deps"
  mkdir -p "$work"
  log "building the Windows libraries into $deps (OpenSSL takes a while; logs in $work)"
  local src
  # OpenSSL first, in the background: it takes longest.
  src=$(unpack_source openssl "${version[openssl]}" "$work")
  build_openssl "$src" "$deps" &
  local openssl_job=$!

  src=$(unpack_source utf8proc "${version[utf8proc]}" "$work")
  build_cmake_project utf8proc "$src" "$deps" -DUTF8PROC_ENABLE_TESTING=OFF
  src=$(unpack_source simdjson "${version[simdjson]}" "$work")
  build_cmake_project simdjson "$src" "$deps" -DSIMDJSON_DEVELOPER_MODE=OFF \
    -DSIMDJSON_ENABLE_THREADS=OFF
  mkdir -p "$work/googletest-src"
  cp -r /usr/src/googletest/. "$work/googletest-src"
  build_cmake_project googletest "$work/googletest-src" "$deps" -Dgtest_disable_pthreads=OFF

  if ! wait "$openssl_job"; then
    log "OpenSSL failed: see $work/openssl.*.log"
    exit 1
  fi
  touch "$deps/.complete"
  rm -rf "$work"
}

resolve_deps_dir
build_deps
if [[ $what == deps ]]; then
  echo "$deps"
  exit 0
fi

# --- The client ----------------------------------------------------------------
build=${POKER_WINDOWS_BUILD:-$root/build/windows}
tests=OFF
target=poker
if [[ $what == tests ]]; then
  tests=ON
  target=all
fi
nice cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DPOKER_WINDOWS_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DPOKER_WERROR=ON -DPOKER_BUILD_TESTS="$tests" -DPOKER_BUILD_BENCH=OFF >/dev/null
nice cmake --build "$build" --target "$target"
echo "$build/src/app/poker.exe"
