# Installing and the Debian package: the program with its tables, exhibits and deployment settings
# in one folder, korvane on the PATH, the desktop entry, icons, metainfo and documentation.

include(GNUInstallDirs)
set(KORVANE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/korvane)
set(KORVANE_SHIPPED_DIR ${CMAKE_BINARY_DIR}/shipped)

file(GLOB KORVANE_PACKAGED_BANK CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/bank/*.json)
file(GLOB KORVANE_PACKAGED_EXHIBITS LIST_DIRECTORIES false CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/data/exhibits/*)
# The shipped tables are built apart from the ones beside the program in bin/, which running the
# program from the build folder writes into.
add_custom_command(
  OUTPUT ${KORVANE_SHIPPED_DIR}/korvane.DAT
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORVANE_SHIPPED_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANE_SHIPPED_DIR}
  COMMAND makebank --source ${CMAKE_SOURCE_DIR}/data/bank
                   --exhibits ${CMAKE_SOURCE_DIR}/data/exhibits
                   --settings ${KORVANE_RUNTIME_DIR}/korvane.ini
                   --out ${KORVANE_SHIPPED_DIR}
                   --min-per-section 8
  DEPENDS makebank ${KORVANE_PACKAGED_BANK} ${KORVANE_PACKAGED_EXHIBITS} ${KORVANE_RUNTIME_DIR}/korvane.ini
  COMMENT "Building the shipped question tables"
  VERBATIM)

set(KORVANE_ICON_SIZES 16 24 32 48 64 128 256)
add_executable(makeicons tools/makeicons/main.cpp)
set_target_properties(makeicons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(makeicons PRIVATE Qt6::Gui Qt6::Svg)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/icons/256x256/apps/korvane.png
  COMMAND makeicons ${CMAKE_SOURCE_DIR}/data/desktop/korvane.svg ${CMAKE_BINARY_DIR}/icons
          ${KORVANE_ICON_SIZES}
  DEPENDS makeicons ${CMAKE_SOURCE_DIR}/data/desktop/korvane.svg
  COMMENT "Rendering the program's icons"
  VERBATIM)
configure_file(cmake/korvane-installed.ini.in ${CMAKE_BINARY_DIR}/install/korvane.ini @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/install/changelog.Debian.gz ${CMAKE_BINARY_DIR}/install/korvane.1.gz
  COMMAND sh -c "printf '%s\\n\\n  * %s\\n\\n -- %s  %s\\n' 'korvane (${KORVANE_DEB_VERSION}) stable; urgency=medium' 'Release of Korvane 4.0.' '${KORVANE_MAINTAINER}' 'Sun, 13 Dec 2026 12:00:00 +0000' | gzip -9n > changelog.Debian.gz"
  COMMAND sh -c "gzip -9n < ${CMAKE_SOURCE_DIR}/data/desktop/korvane.1 > korvane.1.gz"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/install
  DEPENDS ${CMAKE_SOURCE_DIR}/data/desktop/korvane.1
  VERBATIM)
add_custom_target(korvane_install_data ALL DEPENDS
  ${KORVANE_SHIPPED_DIR}/korvane.DAT
  ${CMAKE_BINARY_DIR}/icons/256x256/apps/korvane.png
  ${CMAKE_BINARY_DIR}/install/changelog.Debian.gz)

install(TARGETS korvane RUNTIME DESTINATION ${KORVANE_INSTALL_DIR})
install(DIRECTORY ${KORVANE_SHIPPED_DIR}/ DESTINATION ${KORVANE_INSTALL_DIR}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_BINARY_DIR}/install/korvane.ini DESTINATION ${KORVANE_INSTALL_DIR})
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK ../${CMAKE_INSTALL_LIBDIR}/korvane/korvane
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/korvane\" SYMBOLIC)")
install(FILES data/desktop/korvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/desktop/com.vantrel.korvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/desktop/korvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS KORVANE_ICON_SIZES)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/korvane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES data/desktop/copyright ${CMAKE_BINARY_DIR}/install/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvane)
install(FILES ${CMAKE_BINARY_DIR}/install/korvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR Vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "timed practice exams in networked server administration")
set(CPACK_PACKAGE_DESCRIPTION "Korvane 4.0 prepares for a certification exam in networked server
administration: seven full-length practice exams, all questions, a random
exam or the user's own question set, answered against the clock.

Grading gives a score out of 1000 against the passing score of 850, a
breakdown by section, a printable score report and every answer with its
explanation. The test sampler writes the user's own questions.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantrel.example/korvane")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the library scan cannot see them: libwmf draws text with the URW fonts,
# and the windows use the Liberation and DejaVu fonts in place of the fonts they name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35, fonts-liberation, fonts-dejavu-core, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
