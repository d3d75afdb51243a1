#!/usr/bin/env bash
# Checks a built module file: its ELF class, exactly two exports in version
# node MEX, its needed libraries, and platform imports at version v7.0.
set -u
flavour=$1 file=$2
failures=0
check() { if ! eval "$2"; then echo "FAIL: $1"; failures=$((failures + 1)); fi; }

header=$(readelf -h "$file")
case $flavour in
  i386) check "ELF32 for Intel 80386" 'grep -q "ELF32" <<<"$header" && grep -q "Intel 80386" <<<"$header"' ;;
  native) check "ELF64 for x86-64" 'grep -q "ELF64" <<<"$header" && grep -q "X86-64" <<<"$header"' ;;
esac

symbols=$(readelf --dyn-syms -W "$file")
exports=$(awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") && $4 != "OBJECT" {print $8}' <<<"$symbols" | sort | tr '\n' ' ')
check "exports are exactly mexFunction@@MEX mexVersion@@MEX (found: $exports)" \
  '[ "$exports" = "mexFunction@@MEX mexVersion@@MEX " ]'

needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
for lib in libmx.so libmex.so libmat.so libpthread.so.0; do
  check "needs $lib (found: $needed)" 'grep -qw "$lib" <<<"$needed"'
done

imports=$(awk '$7 == "UND" {print $8}' <<<"$symbols" | grep -E '^(mx|mex)[A-Z]' || true)
check "imports some platform operations" '[ -n "$imports" ]'
unversioned=$(grep -v '@v7.0' <<<"$imports" || true)
check "every platform import is at v7.0 (not: $unversioned)" '[ -z "$unversioned" ]'
for op in mexErrMsgTxt mxGetScalar mxIsDouble mxGetM mxGetN; do
  check "imports $op@v7.0" 'grep -q "^$op@v7.0" <<<"$imports"'
done

if [ $failures -eq 0 ]; then echo "OK: $file"; exit 0; fi
exit 1
