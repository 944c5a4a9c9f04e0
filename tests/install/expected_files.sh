# Sourced by the install tests: the files an install of the program holds.
#   expected_files <program folder> "<icon sizes>"
# prints them, one a line, sorted, relative to the root.
expected_files() {
  local bindir=$1 sizes=$2 s
  {
    printf '%s\n' "$bindir/kelmory" \
      usr/share/applications/kelmory.desktop \
      usr/share/doc/kelmory/README.md \
      usr/share/doc/kelmory/changelog.gz \
      usr/share/doc/kelmory/copyright \
      usr/share/man/man6/kelmory.6.gz \
      usr/share/metainfo/org.example.kelmory.metainfo.xml
    for s in $sizes; do echo "usr/share/icons/hicolor/${s}x${s}/apps/kelmory.png"; done
  } | sort
}
