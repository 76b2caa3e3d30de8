#!/usr/bin/env bash
# Makes one FAT volume at a geometry people really have, with mkfs.fat and
# mtools, and leaves deleted files and folders on it:
#
#   make-geometry-volume.sh IMAGE SIZE_KIB [mkfs.fat options...]
#
# The image is sparse (truncate), so a 600 GB volume costs only what
# mkfs.fat writes (its FATs). Every file holds its own path, line after
# line, so whatever comes back can be checked against its name. Names in
# lower case 8.3 form (readme.txt, folder_1) are stored by mtools as short
# names with Windows NT's lower-case bits, as Windows itself does.
#
# A copy of everything written, deleted or not, is left in IMAGE.src/.
set -euo pipefail
img=$(realpath -m "$1") size=$2
shift 2
export MTOOLS_SKIP_CHECK=1 LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
src=$img.src
rm -rf "$img" "$src"
mkdir -p "$src"
if [[ " $* " == *" -C "* ]]; then
  mkfs.fat -i 20240517 -n GEOMETRY --invariant "$@" "$img" "$size" >/dev/null  # -C makes the file itself
else
  truncate -s "${size}K" "$img"
  mkfs.fat -i 20240517 -n GEOMETRY --invariant "$@" "$img" >/dev/null
fi

put() { # put PATH SIZE: the file, made in the source tree
  local path=$1 size=$2
  mkdir -p "$(dirname "$src/$path")"
  yes "$path" | head -c "$size" > "$src/$path" || true
}

mkdir -p "$src/Documents/Archive"
put readme.txt 3000
put KEEP.TXT 700
put "Mixed Case Long Name.doc" 7000
put empty.txt 0
put UPPER.DAT 1500
put folder_1/notes.txt 5000
put folder_1/Inner.bin 2600
put Documents/report.pdf 9000
put Documents/Archive/2019-summary.xls 4100
put OLD/LEGACY.TXT 800
put bigfile.bin 70000
find "$src" -exec touch -d '2024-05-17 09:41:26' {} +
# One mtools call for the whole tree (each call reads the FAT again).
(cd "$src" && mcopy -s -m -D o -i "$img" readme.txt KEEP.TXT "Mixed Case Long Name.doc" empty.txt UPPER.DAT \
  folder_1 Documents OLD bigfile.bin ::/)

mdel -i "$img" ::/readme.txt "::/Mixed Case Long Name.doc" ::/empty.txt ::/UPPER.DAT ::/bigfile.bin \
  ::/Documents/Archive/2019-summary.xls
mdeltree -i "$img" ::/folder_1 ::/OLD
