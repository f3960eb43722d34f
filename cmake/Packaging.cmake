# Install rules and the Debian package (cmake --build build --target package).
# Installed, the program finds its shipped data in share/webgame-assistant
# beside its bin/ folder and copies it into the user's run directory.
include(GNUInstallDirs)

set(PACKAGE_MAINTAINER "Webgame assistant developers <webgame-assistant@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(APP_ID org.webgameassistant.assistant)
set(DIST ${PROJECT_SOURCE_DIR}/dist)
set(DATA_DIR ${CMAKE_INSTALL_DATADIR}/webgame-assistant)
set(DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/webgame-assistant)

install(TARGETS webgame-assistant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Plugin DESTINATION ${DATA_DIR})
install(FILES ${DIST}/升级日志.txt DESTINATION ${DATA_DIR})
install(FILES ${DIST}/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DIST}/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${DIST}/webgame-assistant.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${DIST}/icons/${size}/webgame-assistant.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian wants the manual page and the change log compressed, reproducibly.
find_program(GZIP gzip REQUIRED)
set(GZIPPED ${PROJECT_BINARY_DIR}/gzipped)
add_custom_command(OUTPUT ${GZIPPED}/webgame-assistant.1.gz ${GZIPPED}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GZIPPED}
  COMMAND ${GZIP} -9n -c ${DIST}/webgame-assistant.1 > ${GZIPPED}/webgame-assistant.1.gz
  COMMAND ${GZIP} -9n -c ${DIST}/changelog > ${GZIPPED}/changelog.gz
  DEPENDS ${DIST}/webgame-assistant.1 ${DIST}/changelog VERBATIM)
add_custom_target(gzipped_docs ALL DEPENDS ${GZIPPED}/webgame-assistant.1.gz ${GZIPPED}/changelog.gz)
install(FILES ${GZIPPED}/webgame-assistant.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${GZIPPED}/changelog.gz ${DIST}/copyright DESTINATION ${DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME webgame-assistant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": that section is for games themselves, installed in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assistant that plays a browser role-playing game")
# The summary above is the first line; CPack indents these.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The assistant shows the game page in its own browser window, looks at what
the page draws and clicks there as a player would: it runs the daily chores
and the daily quests the user ticks, or digs treasure with the maps in the
bag, and keeps the game connected. F12 stops it at once, F11 puts its
windows away. Its texts are Chinese.")
# Libraries from the binary; then what it runs or loads by name: the
# browser's helper process, Qt's X11 platform plugin, xdg-open and xdg-mime,
# Qt's Chinese translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6webenginecore6-bin, qt6-qpa-plugins, xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk")
include(CPack)
