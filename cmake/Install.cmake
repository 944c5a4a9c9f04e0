# Installation (GNU folders under CMAKE_INSTALL_PREFIX, DESTDIR honoured), the
# Debian package made by CPack, and the tests of both.
include(GNUInstallDirs)

# --version reads the project's version from a generated header.
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelmory_version.h.in
               ${PROJECT_BINARY_DIR}/generated/kelmory_version.h @ONLY)
target_include_directories(kelmory_core PRIVATE ${PROJECT_BINARY_DIR}/generated)

# Nothing to install or package when no program is built; the browser
# edition's product is its site folder (KELMORY_WEB_DIR), copied as it is.
if(NOT TARGET kelmory OR EMSCRIPTEN)
  return()
endif()

# The icon, drawn at build time by the game's own graphics library
# (tools/CMakeLists.txt).
set(KELMORY_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_dir ${PROJECT_BINARY_DIR}/icons)
set(icon_files)
foreach(size ${KELMORY_ICON_SIZES})
  list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/kelmory.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND kelmory_icongen ${icon_dir}
  DEPENDS kelmory_icongen
  COMMENT "Drawing the icon"
  VERBATIM)

# The manual page and the changelog go in gzipped, without a time stamp, so
# that the package's contents do not depend on when it was built.
find_program(KELMORY_GZIP gzip REQUIRED)
set(doc_build_dir ${PROJECT_BINARY_DIR}/packaging)
function(kelmory_gzip source output)
  get_filename_component(name ${output} NAME_WLE)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_build_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${doc_build_dir}/${name}
    COMMAND ${KELMORY_GZIP} -9nf ${doc_build_dir}/${name}
    DEPENDS ${source}
    VERBATIM)
endfunction()
kelmory_gzip(${PROJECT_SOURCE_DIR}/packaging/kelmory.6 ${doc_build_dir}/kelmory.6.gz)
kelmory_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${doc_build_dir}/changelog.gz)
add_custom_target(kelmory_install_data ALL
  DEPENDS ${icon_files} ${doc_build_dir}/kelmory.6.gz ${doc_build_dir}/changelog.gz)

# What is installed, and where.
set(KELMORY_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelmory)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Resolve all symbols at start-up, so the relocation tables can be read-only.
target_link_options(kelmory PRIVATE -Wl,-z,relro,-z,now)
install(TARGETS kelmory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kelmory.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
install(FILES ${doc_build_dir}/kelmory.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.kelmory.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${doc_build_dir}/changelog.gz
        DESTINATION ${KELMORY_DOC_DIR})

# The Debian package: build/kelmory_<version>_<arch>.deb with `make package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmory)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kelmory developers")
set(CPACK_PACKAGE_CONTACT "Kelmory developers <kelmory@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianLayout.cmake)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "board game for one person against the computer on a 5x5 board
You play blue against the computer's red. In turn each side places a piece
on an empty square, never next to one of the other side's pieces; when
neither can move, the side with more pieces scores the difference, and the
first to 7 points wins the match. An easy level gives a weaker opponent.
.
The game draws a 640x480, 16-colour screen, full screen or in a window, and
is played with the keyboard or the mouse, with optional beeps and tunes.")
include(CPack)

if(KELMORY_TESTS)
  string(REPLACE ";" " " icon_sizes "${KELMORY_ICON_SIZES}")
  set(install_tests ${PROJECT_SOURCE_DIR}/tests/install)
  # Each once, in the build that proves it best. --help and --version of the
  # real binary, with no display to open: what a package's user runs first.
  if(NOT KELMORY_SANITIZE)
    add_test(NAME install_cli COMMAND bash ${install_tests}/cli.sh $<TARGET_FILE:kelmory> ${PROJECT_VERSION})
    set_tests_properties(install_cli PROPERTIES LABELS install TIMEOUT 60)
  else()
    # --record and --play: demo files good and bad refused before anything
    # opens. Under the sanitizers, which see a decoder that reads past a
    # damaged file's end.
    add_test(NAME ${KELMORY_TEST_PREFIX}install_demo_files
             COMMAND bash ${install_tests}/demo_files.sh $<TARGET_FILE:kelmory>)
    set_tests_properties(${KELMORY_TEST_PREFIX}install_demo_files PROPERTIES LABELS install TIMEOUT 60)
  endif()

  # The installed tree and the package are release artefacts: not checked in
  # the sanitizer build, whose binary links the sanitizer runtimes.
  if(NOT KELMORY_SANITIZE)
    set(work ${PROJECT_BINARY_DIR}/install-tests)
    add_test(NAME install_tree
             COMMAND bash ${install_tests}/tree.sh ${PROJECT_BINARY_DIR} ${work}/root
                     "${icon_sizes}")
    set_tests_properties(install_tree PROPERTIES LABELS install TIMEOUT 120
                         FIXTURES_SETUP installed_tree)
    add_test(NAME install_data_files
             COMMAND bash ${install_tests}/data_files.sh ${work}/root/usr ${PROJECT_VERSION})
    set_tests_properties(install_data_files PROPERTIES LABELS install TIMEOUT 120
                         FIXTURES_REQUIRED installed_tree)

    add_test(NAME package_build
             COMMAND bash ${install_tests}/package_build.sh ${PROJECT_BINARY_DIR} ${work}/package)
    # COST: started among the first on a first run, as the two checks of
    # the package wait for it.
    set_tests_properties(package_build PROPERTIES LABELS install TIMEOUT 300 COST 30
                         FIXTURES_SETUP debian_package)
    add_test(NAME package_contents
             COMMAND bash ${install_tests}/package_contents.sh ${work}/package ${PROJECT_VERSION}
                     "${icon_sizes}")
    add_test(NAME package_lintian
             COMMAND bash ${install_tests}/package_lintian.sh ${work}/package)
    set_tests_properties(package_contents package_lintian PROPERTIES LABELS install
                         TIMEOUT 300 FIXTURES_REQUIRED debian_package)
  endif()
endif()
