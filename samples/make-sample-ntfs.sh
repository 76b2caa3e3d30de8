#!/usr/bin/env bash
# Builds the bundled NTFS sample volume with mkntfs and an ntfs-3g FUSE
# mount (run as root): folders, existing files, deleted files and folders at
# several depths, and a file whose folder record was reused, so that it
# shows under "Lost Folder(s)".
# Output: samples/sample-ntfs.img.gz. Time stamps come from the clock.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/fixtures/ntfs-mount.sh"
img=$work/sample-ntfs.img

mk() { # mk PATH SIZE: a file of SIZE bytes with recognisable content
  mkdir -p "$(dirname "$mnt/$1")"
  python3 -c "import sys; n=int(sys.argv[2]); s=(sys.argv[1]+'\n').encode()*(n//len(sys.argv[1])+2); sys.stdout.buffer.write(s[:n])" "$1" "$2" > "$mnt/$1"
}

truncate -s 8M "$img"
mkntfs -F -q -f -c 4096 -L SAMPLE "$img" 2>/dev/null

ntfs-3g "$img" "$mnt"
mkdir "$mnt/Old Drafts"
mk "Old Drafts/draft-1.txt" 2600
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
umount "$mnt"

# "Old Drafts" goes first and its record goes to a new file; its draft
# then has no folder to return to.
ntfs-3g "$img" "$mnt"
rm -rf "$mnt/Old Drafts"
mk "todo.txt" 400
umount "$mnt"

ntfs-3g "$img" "$mnt"
rm "$mnt/budget.xls" "$mnt/Documents/Old Letters/letter-to-bob.txt" "$mnt/Photos/holiday-002.jpg"
rm -rf "$mnt/Projects/tamsire"
umount "$mnt"

gzip -9n -c "$img" > "$here/sample-ntfs.img.gz"
echo "wrote $here/sample-ntfs.img.gz"
