# Writes the build id that journals carry (platform/journal.h): a hash of the
# project's version and of every source file whose change could make the same
# input give another run. The backends' folders are left out: they only
# report input, and a journal is played without them deciding anything.
#   cmake -DVERSION=... -DSOURCE_DIR=... -DOUTPUT=... -P BuildId.cmake
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
list(FILTER sources EXCLUDE REGEX "^src/platform/(sdl|web|headless)/")
list(SORT sources)
set(all "${VERSION}\n")
foreach(source IN LISTS sources)
  file(SHA256 "${SOURCE_DIR}/${source}" hash)
  string(APPEND all "${source} ${hash}\n")
endforeach()
string(SHA256 id "${all}")
string(SUBSTRING "${id}" 0 16 id)
set(text "// Generated at build time from the sources; do not edit.\n#pragma once\n#define KELMORY_BUILD_ID 0x${id}ULL\n")
file(WRITE "${OUTPUT}" "${text}")
