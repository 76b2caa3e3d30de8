#!/usr/bin/env bash
# Builds the bundled FAT16 sample volume: folders, long and short names,
# existing files, and deleted files and folders at several depths.
# Output: samples/sample-fat16.img.gz (deterministic apart from mtools' clock,
# which we pin with a fixed volume id and SOURCE_DATE_EPOCH-like touch times).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
img=$work/sample-fat16.img
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=0

truncate -s 16M "$img"
mkfs.fat -F 16 -n SAMPLE -i 12345678 "$img" >/dev/null

mk() { # mk PATH SIZE: a file of SIZE bytes with recognisable content
  local path=$1 size=$2
  mkdir -p "$(dirname "$work/src/$path")"
  python3 -c "import sys; n=int(sys.argv[2]); s=(sys.argv[1]+'\n').encode()*(n//len(sys.argv[1])+2); sys.stdout.buffer.write(s[:n])" "$path" "$size" > "$work/src/$path"
  touch -d '2024-03-15 10:20:30' "$work/src/$path"
}

mk "Documents/Report 2024.docx" 18000
mk "Documents/notes.txt" 700
mk "Documents/Old Letters/letter-to-ana.txt" 2500
mk "Documents/Old Letters/letter-to-bob.txt" 3100
mk "Photos/holiday-001.jpg" 40000
mk "Photos/holiday-002.jpg" 52000
mk "Photos/Edited/holiday-001-crop.jpg" 21000
mk "README.TXT" 300
mk "budget.xls" 9000
mk "Projects/tamsire/src/main.c" 4000
mk "Projects/tamsire/Makefile" 200

for d in Documents "Documents/Old Letters" Photos Photos/Edited Projects Projects/tamsire Projects/tamsire/src; do
  mmd -i "$img" "::/$d"
done
(cd "$work/src" && find . -type f | sort | while read -r f; do
  mcopy -m -i "$img" "$f" "::/${f#./}"
done)

# Deletions: single files, a file deep down, and a whole folder tree.
mdel -i "$img" "::/budget.xls"
mdel -i "$img" "::/Documents/Old Letters/letter-to-bob.txt"
mdel -i "$img" "::/Photos/holiday-002.jpg"
mdeltree -i "$img" "::/Projects/tamsire"

gzip -9n -c "$img" > "$here/sample-fat16.img.gz"
echo "wrote $here/sample-fat16.img.gz"
