# Run by CPack on the staged files before it makes the Debian package:
# Debian keeps games in /usr/games (on the PATH of users' login shells and
# desktop sessions), so the program moves there from /usr/bin.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${stage}/bin/kelmory")
  message(FATAL_ERROR "No usr/bin/kelmory staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
file(MAKE_DIRECTORY "${stage}/games")
file(RENAME "${stage}/bin/kelmory" "${stage}/games/kelmory")
file(GLOB left "${stage}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${stage}/bin")
endif()
