#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages from debian/ with `dpkg-buildpackage -us -uc -b`,
# twice, each from a copy of the sources in a folder of its own (it writes the
# packages into the parent folder), then the arm64 packages once, cross-built
# with `-a arm64 -Pcross` (the packaged build's tests run under qemu-user),
# and checks them:
#   - the two native builds' packages are byte-identical (no build path, no
#     time but the changelog's);
#   - lintian --pedantic reports no error, no warning and no hardening tag;
#   - libkvrnimage<major> holds the library in the library folder and, on
#     amd64 alone, in glibc-hwcaps/x86-64-v3/ and x86-64-v4/, has one shlibs
#     line, a symbols file and ldconfig by trigger alone, and installs beside
#     the runtime package of the next major version (made from it by
#     renaming);
#   - the packaged kvrn has no run path and runs;
#   - programs build from the unpacked libkvrnimage-dev: by find_package and
#     by pkg-config, with the shared and with the static library.
# The arm64 programs are built with cmake/aarch64-linux-gnu.cmake and run
# under qemu-user. The packages are left in build-deb/ (or
# $KVRN_DEB_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KVRN_DEB_BUILD_DIR:-$root/build-deb}
jobs=${KVRN_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "deb: $*" >&2; exit 1; }

# build FOLDER [OPTION...]: the sources a commit would hold (tracked files
# with their changes, and new files git does not ignore), copied into FOLDER
# and built by dpkg-buildpackage with these OPTIONs.
build() {
  local src=$1
  shift
  mkdir -p "$src"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
     tar -c --null -T - -f -) |
    tar -x -C "$src" -f -
  echo "== dpkg-buildpackage${*:+ $*} in $src"
  (cd "$src" && dpkg-buildpackage -us -uc -b -j"$jobs" "$@" >"$src.log" 2>&1) ||
    { tail -50 "$src.log"; fail "dpkg-buildpackage failed in $src (log above)"; }
}

# The architecture whose packages the functions below check, its programs'
# emulator (none for the build machine's own), how programs for it are
# built, and the unpacked library they run with.
arch=""
emulator=()
target_cmake=()
target_cxx=c++
target_pkg_config=pkg-config
lib=""

# collect FOLDER: the packages of $arch that a build left in FOLDER, copied
# to $out.
collect() {
  local package
  cp "$1"/*_"$arch".deb "$1"/*_"$arch".changes "$1"/*_"$arch".buildinfo "$out"/
  for package in "$out"/*_"$arch".deb; do
    echo "== ${package##*/}"
    dpkg-deb --info "$package" |
      sed -n 's/^ \(Package\|Version\|Architecture\|Multi-Arch\|Depends\): /  \1: /p'
  done
}

# lint: every tag lintian shows (overridden ones are not shown) at pedantic
# level; no error, no warning, no hardening tag of any level.
lint() {
  lintian --pedantic --info "$out"/*_"$arch".changes >"$work/lintian" 2>&1 || true
  grep -v '^running with root privileges' "$work/lintian" || true
  if grep -E '^[EW]: |hardening' "$work/lintian" >/dev/null; then fail "lintian, $arch: see above"; fi
}

# check_runtime: the runtime package of $arch.
check_runtime() {
  local runtime runtime_name shlibs soname libdir contents levels=() packaged place path type target script
  runtime=$(find "$out" -regex ".*/libkvrnimage[0-9]+_[^/]*_$arch\.deb")
  runtime_name=$(dpkg-deb --field "$runtime" Package)
  shlibs=$(dpkg-deb --info "$runtime" shlibs)
  [[ $shlibs =~ ^(lib[^ ]+)\ ([0-9]+)\ [^$'\n']+$ ]] || fail "$runtime_name: shlibs is not one line: $shlibs"
  soname=${BASH_REMATCH[1]}.so.${BASH_REMATCH[2]}
  dpkg-deb --info "$runtime" symbols | grep -q "^$soname $runtime_name " || fail "$runtime_name: no symbols file"
  libdir=./usr/lib/$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
  # Each entry as its type (- file, l link, d folder), path and link target.
  contents=$(dpkg-deb --contents "$runtime" | awk '{print substr($1, 1, 1), $6, $8}')
  entry() { awk -v path="$1" '$2 == path {print $1, $3}' <<<"$contents"; }
  # The x86-64 levels' builds on amd64 alone, and glibc-hwcaps/ holds no other.
  [[ $arch == amd64 ]] && levels=(x86-64-v3 x86-64-v4)
  packaged=$(awk -v hwcaps="$libdir/glibc-hwcaps/" \
    '$1 == "d" && index($2, hwcaps) == 1 && $2 != hwcaps {print substr($2, length(hwcaps) + 1)}' \
    <<<"$contents" | tr -d / | sort | xargs)
  [[ $packaged == "${levels[*]}" ]] || fail "$runtime_name: glibc-hwcaps/ holds '$packaged', not '${levels[*]}'"
  for place in "" "${levels[@]/#/glibc-hwcaps/}"; do
    path=$libdir/${place:+$place/}$soname
    read -r type target <<<"$(entry "$path")"
    if [[ $type == l ]]; then read -r type target <<<"$(entry "${path%/*}/$target")"; fi
    [[ $type == - ]] || fail "$runtime_name: no library at $path"
  done
  echo "== $runtime_name holds $soname in $libdir/${levels[*]:+ and in glibc-hwcaps/: ${levels[*]}}"
  [[ $(dpkg-deb --info "$runtime" triggers | grep -v '^#') == "activate-noawait ldconfig" ]] ||
    fail "$runtime_name: no ldconfig trigger"
  for script in preinst postinst prerm postrm; do
    if dpkg-deb --info "$runtime" "$script" >/dev/null 2>&1; then fail "$runtime_name: has a $script script"; fi
  done
  beside_next_major "$runtime" "$runtime_name" "$soname"
}

# beside_next_major RUNTIME NAME SONAME: the runtime package made over into
# the next major version's (every path and link naming this SONAME or this
# package renamed) installs beside it into an empty dpkg database, as it
# could not if both shipped a path.
beside_next_major() {
  local runtime=$1 runtime_name=$2 soname=$3 major next_soname next_name next admin
  major=${soname##*.}
  next_soname=${soname%.*}.$((major + 1))
  next_name=${runtime_name%"$major"}$((major + 1))
  rename() { sed "s/$soname/$next_soname/g; s/$runtime_name/$next_name/g" <<<"$1"; }
  next=$work/next-$arch
  dpkg-deb -R "$runtime" "$next"
  rm -f "$next"/DEBIAN/{md5sums,shlibs,symbols}
  sed -i "s/^Package: .*/Package: $next_name/" "$next/DEBIAN/control"
  find "$next" -depth -mindepth 1 -not -path "$next/DEBIAN*" -print0 |
    while IFS= read -r -d '' path; do
      name=$(rename "${path##*/}")
      if [[ -L $path ]]; then
        ln -sfn "$(rename "$(readlink "$path")")" "${path%/*}/$name"
        [[ $name == "${path##*/}" ]] || rm "$path"
      elif [[ $name != "${path##*/}" ]]; then
        mv "$path" "${path%/*}/$name"
      fi
    done
  dpkg-deb -b "$next" "$next.deb" >/dev/null
  admin=$work/dpkg-root-$arch/var/lib/dpkg
  mkdir -p "$admin/info" "$admin/updates"
  touch "$admin/status"
  # The empty database knows no foreign architecture.
  dpkg --root="$work/dpkg-root-$arch" --force-depends --force-architecture --force-not-root \
    -i "$runtime" "$next.deb" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "$runtime_name and $next_name cannot be installed together"; }
  echo "== $runtime_name installs beside a $next_name made from it"
}

# run PROGRAM ARG...: a program of $arch, with the unpacked library ($lib).
run() {
  if ((${#emulator[@]})); then
    "${emulator[@]}" -E LD_LIBRARY_PATH="$lib" "$@"
  else
    LD_LIBRARY_PATH=$lib "$@"
  fi
}

# consumer_runs NAME KIND PROGRAM: runs it (it checks its own pixels) with
# the unpacked library, and checks that it links that one as it should.
consumer_runs() {
  local name=$1 kind=$2 program=$3 linked=static
  echo "== libkvrnimage-dev, $arch: $name"
  run "$program" >/dev/null
  if readelf -d "$program" | grep -q 'NEEDED.*libKVRNimage'; then linked=shared; fi
  [[ $linked == "$kind" ]] || fail "$name: linked the $linked library, not the $kind one"
}

# check_installed: the packages of $arch unpacked into one folder, as
# installed there: the tool, and programs built from libkvrnimage-dev.
check_installed() {
  local unpacked=$work/unpacked-$arch package consumer=$root/examples/consumer kind shared build flags
  for package in "$out"/*_"$arch".deb; do dpkg-deb -x "$package" "$unpacked"; done
  lib=$unpacked/usr/lib/$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
  if readelf -d "$unpacked/usr/bin/kvrn" | grep -E 'R(UN)?PATH'; then fail "the packaged kvrn has a run path"; fi
  run "$unpacked/usr/bin/kvrn" --version
  echo "== the packaged kvrn has no run path"
  for kind in shared static; do
    shared=ON; [[ $kind == static ]] && shared=OFF
    build=$work/find-$kind-$arch
    cmake -S "$consumer" -B "$build" "${target_cmake[@]}" -DCMAKE_PREFIX_PATH="$unpacked/usr" \
      -DKVRNimage_SHARED_LIBS=$shared >"$work/log" 2>&1 || { cat "$work/log"; fail "find_package, $kind"; }
    cmake --build "$build" --parallel "$jobs" >"$work/log" 2>&1 ||
      { cat "$work/log"; fail "find_package, $kind: build"; }
    consumer_runs "find_package, $kind" $kind "$build/consumer"
  done
  # The .pc files name /usr, whose folders pkg-config leaves out; here the
  # prefix is the unpacked folder.
  flags=$("$target_pkg_config" --with-path="$lib/pkgconfig" --cflags --libs KVRNimage | xargs)
  [[ $flags == "-lKVRNimage" ]] || fail "KVRNimage.pc gives $flags, not -lKVRNimage alone"
  pc() { "$target_pkg_config" --with-path="$lib/pkgconfig" --define-variable=prefix="$unpacked/usr" "$@"; }
  # shellcheck disable=SC2046  # pkg-config's flags are words
  "$target_cxx" -o "$work/pc-shared-$arch" "$consumer/consumer.cpp" $(pc --cflags --libs KVRNimage)
  consumer_runs "pkg-config KVRNimage" shared "$work/pc-shared-$arch"
  # shellcheck disable=SC2046
  "$target_cxx" -o "$work/pc-static-$arch" "$consumer/consumer.cpp" \
    $(pc --static --cflags --libs KVRNimage-static)
  consumer_runs "pkg-config --static KVRNimage-static" static "$work/pc-static-$arch"
}

check() {
  lint
  check_runtime
  check_installed
}

# The build machine's packages.
build "$work/one/kvrnimage"
build "$work/two/elsewhere/KVRNimage-sources"
# Reproducible: the same bytes from both folders.
for package in "$work"/one/*.deb; do
  name=${package##*/}
  cmp -s "$package" "$work/two/elsewhere/$name" ||
    fail "$name differs between two builds in different folders:
$(diff <(dpkg-deb --ctrl-tarfile "$package" | tar -tv; dpkg-deb --fsys-tarfile "$package" | tar -tv) \
       <(dpkg-deb --ctrl-tarfile "$work/two/elsewhere/$name" | tar -tv
         dpkg-deb --fsys-tarfile "$work/two/elsewhere/$name" | tar -tv))"
done
echo "== the two builds' packages are byte-identical"
rm -rf "$out"
mkdir -p "$out"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
collect "$work/one"
check

# arm64, cross-built once (the native builds above show the packaging's
# builds reproducible), with the cross compiler, qemu-user and the arm64
# build dependencies that the aarch64 build uses. The loader and libraries
# its programs run with are the multiarch ones, as in the toolchain file.
bash "$root/tools/aarch64-deps.sh"
build "$work/arm64/kvrnimage" -a arm64 -Pcross
arch=arm64
emulator=(qemu-aarch64 -L /)
target_cmake=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake")
target_cxx=aarch64-linux-gnu-g++
target_pkg_config=aarch64-linux-gnu-pkg-config
collect "$work/arm64"
check
echo "deb: the packages are in $out"
