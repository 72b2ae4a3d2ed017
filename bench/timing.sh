# shellcheck shell=bash
# The benchmark scripts' one way of timing a command, sourced by them: GNU time's account
# of one run (Debian's time package), under nice -n 10 so that a run leaves the machine
# usable. Processor time is user and system time, of the process and of the children it
# waited for.

# timed FILE COMMAND...: runs COMMAND, its account into FILE; fails as COMMAND does.
timed() {
  local file=$1
  shift
  nice -n 10 /usr/bin/time -v -o "$file" "$@"
}
# wall FILE, cpu FILE: the run's wall-clock and processor seconds; rss_kib FILE: its peak
# resident memory in KiB.
wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.2f", s}' "$1"; }
cpu() { awk -F': ' '/User time|System time/ {t += $2} END {printf "%.2f", t}' "$1"; }
rss_kib() { awk -F': ' '/Maximum resident set size/ {printf "%d", $2}' "$1"; }
# ratio A B: A / B to two decimals; "-" when B is nothing measurable.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
