#!/usr/bin/env bash
# Packs the browser edition's site folder for a web host: every file as it
# is, and beside it the same file compressed with gzip (.gz) and brotli (.br),
# for servers that send a compressed copy to browsers that take one. Nothing
# else goes in; the archive holds one folder, named as the archive.
# Usage: scripts/web_dist.sh <site-folder> <archive.tar.gz>
set -euo pipefail

if [ $# -ne 2 ] || [ ! -f "$1/index.html" ]; then
  echo "usage: $0 <site-folder with index.html> <archive.tar.gz>" >&2
  exit 2
fi
site=$1
archive=$(realpath -m "$2")
name=$(basename "$archive" .tar.gz)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/$name"
find "$site" -maxdepth 1 -type f -exec cp -p {} "$work/$name/" \;
for file in "$work/$name"/*; do
  gzip -9 -n -k "$file"
  brotli -q 11 -k "$file"
done
# Sorted, without the builder's user names, so that the same site packs the
# same way.
tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner -cf - "$name" | gzip -9 -n > "$archive"
echo "$archive"
