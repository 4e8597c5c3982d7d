# Installing the game as a desktop game, and its Debian package (cpack).
# Everything goes under the prefix in its usual place: the binary in bin, the
# assets in share/surati (found from the binary), the desktop entry, the
# hicolor icons and the AppStream metainfo.
set(SURATI_APP_ID "${SURATI_STORE_ID}")
set(SURATI_SUMMARY_EN "Guess the Georgian word for a hidden picture")
set(SURATI_SUMMARY_KA "გამოიცანი დამალული სურათის ქართული სახელი")
string(REPLACE "+" " " SURATI_DEVELOPER_NAME "${SURATI_DEVELOPER_ID}")

install(TARGETS surati RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window and its sound, loaded by the binary when it needs them.
if(TARGET surati_window_module)
    install(TARGETS surati_window_module surati_sound_module
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/surati)
endif()

# The pictures and interface art that tools/setup generates.
set(SURATI_GENERATED ${CMAKE_CURRENT_SOURCE_DIR}/assets/generated)
install(DIRECTORY ${SURATI_GENERATED}/Sprites ${SURATI_GENERATED}/ui
    DESTINATION ${CMAKE_INSTALL_DATADIR}/surati)

# Icons: our own drawing, rendered at the hicolor sizes, and the drawing itself.
set(SURATI_ICON ${CMAKE_CURRENT_SOURCE_DIR}/assets/art/icon.svg)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(SURATI_ICON_FILES)
foreach(size 16 22 24 32 48 64 128 256 512)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/${SURATI_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -f png -o ${png} ${SURATI_ICON}
        DEPENDS ${SURATI_ICON} VERBATIM)
    list(APPEND SURATI_ICON_FILES ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(surati_icons ALL DEPENDS ${SURATI_ICON_FILES})
install(FILES ${SURATI_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${SURATI_APP_ID}.svg)

configure_file(dist/surati.desktop.in ${CMAKE_CURRENT_BINARY_DIR}/dist/${SURATI_APP_ID}.desktop @ONLY)
configure_file(dist/surati.metainfo.xml.in
    ${CMAKE_CURRENT_BINARY_DIR}/dist/${SURATI_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dist/${SURATI_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dist/${SURATI_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, compressed as Debian ships them.
find_program(GZIP gzip REQUIRED)
configure_file(dist/surati.6.in ${CMAKE_CURRENT_BINARY_DIR}/dist/surati.6 @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/dist/surati.6.gz
    COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_BINARY_DIR}/dist/surati.6 > ${CMAKE_CURRENT_BINARY_DIR}/dist/surati.6.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/dist/surati.6)
add_custom_target(surati_manual ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/dist/surati.6.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dist/surati.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# What a packager ships beside the game: how to play, and the pictures'
# sets with their licences and credits.
install(FILES README.md assets/PICTURES.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cpack` in a build folder makes surati_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME surati)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SURATI_SUMMARY_EN}")
set(CPACK_PACKAGE_DESCRIPTION
    "A picture-word puzzle in Georgian: open a few cover cells to peek at the hidden picture, then spell its Georgian word with the letter tiles. 415 levels.")
set(CPACK_PACKAGE_CONTACT "${SURATI_DEVELOPER_NAME} <surati@surati.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fonts (Georgian and Latin); links open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SURATI_HOMEPAGE}")
include(CPack)
