#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages from debian/ with `dpkg-buildpackage -us -uc -b`,
# twice, each from a copy of the sources in a folder of its own (it writes the
# packages into the parent folder), and checks them:
#   - the two builds' packages are byte-identical (no build path, no time but
#     the changelog's);
#   - lintian --pedantic reports no error, no warning and no hardening tag;
#   - libkvrnimage<major> holds the library in the library folder and in
#     glibc-hwcaps/x86-64-v3/ and x86-64-v4/, has one shlibs line, a symbols
#     file and ldconfig by trigger alone, and installs beside the runtime
#     package of the next major version (made from it by renaming);
#   - the packaged kvrn has no run path and runs;
#   - programs build from the unpacked libkvrnimage-dev: by find_package and
#     by pkg-config, with the shared and with the static library.
# The packages are left in build-deb/ (or $KVRN_DEB_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KVRN_DEB_BUILD_DIR:-$root/build-deb}
jobs=${KVRN_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
fail() { echo "deb: $*" >&2; exit 1; }

# build FOLDER: the sources a commit would hold (tracked files with their
# changes, and new files git does not ignore), copied into FOLDER and built.
build() {
  local src=$1
  mkdir -p "$src"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
     tar -c --null -T - -f -) |
    tar -x -C "$src" -f -
  echo "== dpkg-buildpackage in $src"
  (cd "$src" && dpkg-buildpackage -us -uc -b -j"$jobs" >"$src.log" 2>&1) ||
    { tail -50 "$src.log"; fail "dpkg-buildpackage failed in $src (log above)"; }
}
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
cp "$work"/one/*.deb "$work"/one/*.changes "$work"/one/*.buildinfo "$out"/
for package in "$out"/*.deb; do
  echo "== ${package##*/}"
  dpkg-deb --info "$package" | sed -n 's/^ \(Package\|Version\|Multi-Arch\|Depends\): /  \1: /p'
done

# lintian: every tag it shows (overridden ones are not shown) at pedantic
# level; no error, no warning, no hardening tag of any level.
lintian --pedantic --info "$out"/*.changes >"$work/lintian" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian" || true
if grep -E '^[EW]: |hardening' "$work/lintian" >/dev/null; then fail "lintian: see above"; fi

# The runtime package.
runtime=$(find "$out" -regex '.*/libkvrnimage[0-9]+_[^/]*\.deb')
runtime_name=$(dpkg-deb --field "$runtime" Package)
shlibs=$(dpkg-deb --info "$runtime" shlibs)
[[ $shlibs =~ ^(lib[^ ]+)\ ([0-9]+)\ [^$'\n']+$ ]] || fail "$runtime_name: shlibs is not one line: $shlibs"
soname=${BASH_REMATCH[1]}.so.${BASH_REMATCH[2]}
dpkg-deb --info "$runtime" symbols | grep -q "^$soname $runtime_name " || fail "$runtime_name: no symbols file"
libdir=./usr/lib/$multiarch
# Each entry as its type (- file, l link, d folder), path and link target.
contents=$(dpkg-deb --contents "$runtime" | awk '{print substr($1, 1, 1), $6, $8}')
entry() { awk -v path="$1" '$2 == path {print $1, $3}' <<<"$contents"; }
for place in "" glibc-hwcaps/x86-64-v3/ glibc-hwcaps/x86-64-v4/; do
  path=$libdir/$place$soname
  read -r type target <<<"$(entry "$path")"
  if [[ $type == l ]]; then read -r type target <<<"$(entry "${path%/*}/$target")"; fi
  [[ $type == - ]] || fail "$runtime_name: no library at $path"
done
echo "== $runtime_name holds $soname in $libdir/ and glibc-hwcaps/x86-64-v3/, x86-64-v4/"
[[ $(dpkg-deb --info "$runtime" triggers | grep -v '^#') == "activate-noawait ldconfig" ]] ||
  fail "$runtime_name: no ldconfig trigger"
for script in preinst postinst prerm postrm; do
  if dpkg-deb --info "$runtime" "$script" >/dev/null 2>&1; then fail "$runtime_name: has a $script script"; fi
done
# Beside another major version: the runtime package made over into the next
# major version's (every path and link naming this SONAME or this package
# renamed) installs beside it into an empty dpkg database, as it could not
# if both shipped a path.
major=${soname##*.}
next_soname=${soname%.*}.$((major + 1))
next_name=${runtime_name%"$major"}$((major + 1))
rename() { sed "s/$soname/$next_soname/g; s/$runtime_name/$next_name/g" <<<"$1"; }
next=$work/next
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
dpkg-deb -b "$next" "$work/$next_name.deb" >/dev/null
admin=$work/dpkg-root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates"
touch "$admin/status"
dpkg --root="$work/dpkg-root" --force-depends --force-not-root -i "$runtime" "$work/$next_name.deb" \
  >"$work/log" 2>&1 || { cat "$work/log"; fail "$runtime_name and $next_name cannot be installed together"; }
echo "== $runtime_name installs beside a $next_name made from it"

# The packages unpacked into one folder, as installed there.
unpacked=$work/unpacked
for package in "$out"/*.deb; do dpkg-deb -x "$package" "$unpacked"; done
lib=$unpacked/usr/lib/$multiarch
if readelf -d "$unpacked/usr/bin/kvrn" | grep -E 'R(UN)?PATH'; then fail "the packaged kvrn has a run path"; fi
LD_LIBRARY_PATH=$lib "$unpacked/usr/bin/kvrn" --version
echo "== the packaged kvrn has no run path"

# check NAME KIND PROGRAM: runs it (it checks its own pixels) with the
# unpacked library, and checks that it links that one as it should.
check() {
  local name=$1 kind=$2 program=$3 linked=static
  echo "== libkvrnimage-dev: $name"
  LD_LIBRARY_PATH=$lib "$program" >/dev/null
  if readelf -d "$program" | grep -q 'NEEDED.*libKVRNimage'; then linked=shared; fi
  [[ $linked == "$kind" ]] || fail "$name: linked the $linked library, not the $kind one"
}
consumer=$root/examples/consumer
for kind in shared static; do
  shared=ON; [[ $kind == static ]] && shared=OFF
  cmake -S "$consumer" -B "$work/find-$kind" -DCMAKE_PREFIX_PATH="$unpacked/usr" \
    -DKVRNimage_SHARED_LIBS=$shared >"$work/log" 2>&1 || { cat "$work/log"; fail "find_package, $kind"; }
  cmake --build "$work/find-$kind" --parallel "$jobs" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "find_package, $kind: build"; }
  check "find_package, $kind" $kind "$work/find-$kind/consumer"
done
# The .pc files name /usr, whose folders pkg-config leaves out; here the
# prefix is the unpacked folder.
flags=$(pkg-config --with-path="$lib/pkgconfig" --cflags --libs KVRNimage | xargs)
[[ $flags == "-lKVRNimage" ]] || fail "KVRNimage.pc gives $flags, not -lKVRNimage alone"
pc() { pkg-config --with-path="$lib/pkgconfig" --define-variable=prefix="$unpacked/usr" "$@"; }
# shellcheck disable=SC2046  # pkg-config's flags are words
c++ -o "$work/pc-shared" "$consumer/consumer.cpp" $(pc --cflags --libs KVRNimage)
check "pkg-config KVRNimage" shared "$work/pc-shared"
# shellcheck disable=SC2046
c++ -o "$work/pc-static" "$consumer/consumer.cpp" $(pc --static --cflags --libs KVRNimage-static)
check "pkg-config --static KVRNimage-static" static "$work/pc-static"
echo "deb: the packages are in $out"
