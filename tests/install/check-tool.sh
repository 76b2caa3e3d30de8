#!/usr/bin/env bash
# Runs one check of the installed data files; exit 77 (skipped) when the
# tool is missing. "man-render FILE" renders a manual page and fails on any
# warning of groff.
set -euo pipefail
tool=$1; shift
if [ "$tool" = man-render ]; then
  command -v man >/dev/null && command -v groff >/dev/null || { echo "man or groff missing"; exit 77; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 groff -man -Tutf8 -ww -z "$1" 2>&1)
  [ -z "$warnings" ] || { echo "$warnings"; exit 1; }
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" 2>&1)
  echo "$text" | head -5
  # A page that renders to nothing is as broken as one that fails.
  [ "$(echo "$text" | grep -c .)" -gt 10 ]
  exit
fi
command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
out=$("$tool" "$@" 2>&1) || { echo "$out"; exit 1; }
echo "$out"
# Hints are advice; errors and warnings fail the check.
! echo "$out" | grep -E '^(E|W):|: error:|: warning:'
