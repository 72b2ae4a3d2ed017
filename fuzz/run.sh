#!/bin/sh
# Runs the fuzz targets one after the other over their corpora, each input capped in
# time and memory, so that a slow or huge input is a finding as much as a crash.
#
#   fuzz/run.sh BUILD_FOLDER [SECONDS_PER_TARGET [TARGET...]]
#
# BUILD_FOLDER was configured with -DTUDIEN_FUZZ=ON and clang. The committed corpora are
# only read: new inputs go to BUILD_FOLDER/fuzz-new/TARGET, findings to
# BUILD_FOLDER/fuzz-findings/TARGET/, the log to BUILD_FOLDER/fuzz-TARGET.log.
set -eu

if [ $# -lt 1 ]; then
  sed -n '4p' "$0" >&2
  exit 2
fi
build=$1
seconds=${2:-600}
[ $# -ge 2 ] && shift 2 || shift $#
targets=${*:-dictionary_fuzzer bzip2_fuzzer rtf_fuzzer stardict_fuzzer dictd_fuzzer}
here=$(cd "$(dirname "$0")" && pwd)

# Per input: 10 seconds, 1 GiB of memory (and no single allocation past it).
limits="-timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=1024"

status=0
for target in $targets; do
  case $target in
    dictionary_fuzzer) corpus=$here/corpus extra= ;;
    bzip2_fuzzer) corpus=$here/bzip2-corpus extra= ;;
    rtf_fuzzer) corpus=$here/rtf-corpus extra=-dict=$here/rtf.dict ;;
    stardict_fuzzer) corpus=$here/stardict-corpus extra=-dict=$here/markup.dict ;;
    dictd_fuzzer) corpus=$here/dictd-corpus extra=-dict=$here/markup.dict ;;
    *) echo "unknown target: $target" >&2; exit 2 ;;
  esac
  new=$build/fuzz-new/$target
  findings=$build/fuzz-findings/$target/
  mkdir -p "$new" "$findings"
  echo "== $target for $seconds s" >&2
  # shellcheck disable=SC2086
  "$build/bin/$target" $limits -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings" $extra "$new" "$corpus" >"$build/fuzz-$target.log" 2>&1 || status=1
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|ERROR|SUMMARY|Test unit written' "$build/fuzz-$target.log" >&2 || true
done
exit $status
