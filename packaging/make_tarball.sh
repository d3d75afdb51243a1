#!/usr/bin/env bash
# Makes the Octave package tarball in OUTDIR and prints its path:
#   packaging/make_tarball.sh OUTDIR
# The tarball holds DESCRIPTION, INDEX, COPYING (the project's LICENSE) and
# NEWS, src/ with the Makefile, the project's sources for the five modules
# and the modules' help files (src/help), and inst/ with the classes, the
# package's tests of the classes (test_classes_pkg.m, which pkg test runs),
# the README and doc/, and the examples (inst/examples, not on the path; the
# demo is installed on the path as catadioptric_demo.m, since demo.m would
# hide Octave's demo function).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
field() { sed -n "s/^$1: *//p" "$root/packaging/DESCRIPTION"; }
name=$(field Name)
version=$(field Version)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
pkg=$stage/$name
mkdir -p "$pkg/src/help" "$pkg/inst/examples" "$pkg/inst/doc"
cp "$root"/packaging/{DESCRIPTION,INDEX} "$root/NEWS" "$pkg/"
cp "$root/LICENSE" "$pkg/COPYING"
cp "$root/packaging/src/Makefile" "$root/platform/module.map" "$root/flags.mk" "$pkg/src/"
for dir in binding camera dioptre meridian sampler camera_calibration camera_kernels camera_console camera_files camera_detection; do
  mkdir -p "$pkg/src/$dir"
  find "$root/$dir" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -exec cp {} "$pkg/src/$dir/" \;
  # A module's help file has the module's name.
  if [ -f "$root/$dir/$dir.m" ]; then cp "$root/$dir/$dir.m" "$pkg/src/help/"; fi
done
cp "$root"/matlab/*.m "$pkg/inst/"
cp -r "$root/matlab/private" "$pkg/inst/"
cp "$root"/examples/*.m "$pkg/inst/examples/"
mv "$pkg/inst/examples/demo.m" "$pkg/inst/catadioptric_demo.m"
cp "$root/packaging/test_classes_pkg.m" "$pkg/inst/"
cp "$root/README.md" "$pkg/inst/"
cp "$root"/doc/*.md "$pkg/inst/doc/"

tarball=$out/$name-$version.tar.gz
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner -czf "$tarball" "$name"
echo "$tarball"
