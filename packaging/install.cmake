# Installed layout: the program in bin/, its print module in lib/.../pirupomemo/,
# its sample memos and desktop files under share/; nothing outside the prefix,
# so any prefix works for any user.
install(TARGETS pirupomemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The print module, private to the program.
install(TARGETS pirupomemo-print LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/pirupomemo)
install(DIRECTORY memo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pirupomemo/memo)
install(FILES packaging/pirupomemo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The home page (and its screenshots) live on the same server as the adverts.
set(PIRUPO_HOME_PAGE "${PIRUPOMEMO_ADVERT_BASE}/pirupomemo/")
configure_file(packaging/jp.fernquill.pirupomemo.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/jp.fernquill.pirupomemo.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/jp.fernquill.pirupomemo.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/icons/pirupomemo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(PIRUPO_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(size IN LISTS PIRUPO_ICON_SIZES)
  install(FILES packaging/icons/${size}x${size}/pirupomemo.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME pirupomemo)

# The manual page and the changelog are installed compressed, as Debian expects.
find_program(PIRUPO_GZIP gzip REQUIRED)
set(pirupo_man ${CMAKE_CURRENT_BINARY_DIR}/pirupomemo.1.gz)
set(pirupo_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${pirupo_man}
  COMMAND ${PIRUPO_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/pirupomemo.1 > ${pirupo_man}
  DEPENDS packaging/pirupomemo.1 VERBATIM)
add_custom_command(OUTPUT ${pirupo_changelog}
  COMMAND ${PIRUPO_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${pirupo_changelog}
  DEPENDS packaging/changelog VERBATIM)
add_custom_target(pirupomemo_man ALL DEPENDS ${pirupo_man} ${pirupo_changelog})
install(FILES ${pirupo_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pirupo_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cpack` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr makes the .deb
# (scripts/package does both).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pirupomemo)
set(CPACK_PACKAGE_VENDOR Fernquill)
set(CPACK_PACKAGE_CONTACT "pirupomemo packagers <pirupomemo@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sticky memo stack with a Japanese interface")
set(CPACK_PACKAGE_DESCRIPTION "ぴるぽメモ Ⅲ keeps short memos as a stack of paper sheets: one to three
shown in full, the neighbours peeking in above and below. Every memo is a
plain text file; the program searches, prints and enlarges them, stays in
the system tray and can start at log-on for the user who asks for it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the library scan cannot find them: the X11 platform
# plugin, Qt's own Japanese texts and a Japanese font. (The program loads only
# PNG icons: no SVG module.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
