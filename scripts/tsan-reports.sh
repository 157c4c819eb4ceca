#!/usr/bin/env bash
# Classifies ThreadSanitizer reports: tsan-reports.sh LIST LOG... reads the
# reports in the logs and the by-design list (see the list's header), prints
# "TSan reports: n, unexpected: m" and the first lines of each unexpected
# report, and exits 1 when any report is unexpected.
set -uo pipefail
list=$1; shift
awk -v listfile="$list" '
BEGIN {
  while ((getline line < listfile) > 0) {
    sub(/#.*/, "", line); gsub(/[ \t]/, "", line)
    if (line != "") listed[line] = 1
  }
}
function flush() {
  if (!inreport) return
  total++
  ok = race && known > 0 && unlisted == 0
  if (!ok) { unexpected++; if (shown++ < 10) printf "unexpected report:\n%s\n", text }
  inreport = 0
}
# The innermost function of an access: frame #0 without path, return type
# and arguments.
function innermost(frame,   name) {
  name = frame
  sub(/^ *#0 /, "", name); sub(/ \/.*$/, "", name); sub(/^void /, "", name); sub(/[(<].*$/, "", name)
  return name
}
/^WARNING: ThreadSanitizer:/ {
  flush(); inreport = 1; race = ($0 ~ /data race/); known = 0; unlisted = 0; text = $0; access = 0; next
}
inreport && /^SUMMARY: ThreadSanitizer/ { flush(); next }
inreport {
  if (length(text) < 1500) text = text "\n" $0
  if ($0 ~ /^  (Previous )?([Rr]ead|[Ww]rite|[Aa]tomic)/) { access = 1; next }
  if (access && $0 ~ /^ *#0 /) { known++; if (!(innermost($0) in listed)) unlisted++; access = 0; next }
  access = 0
}
END {
  flush()
  printf "TSan reports: %d, unexpected: %d\n", total, unexpected
  exit unexpected > 0 ? 1 : 0
}' "$@"
