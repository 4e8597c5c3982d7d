# Installing the game as a desktop game, and its Debian package (cpack).
# Everything goes under the prefix in its usual place: the binary in games,
# the assets in share/surati (found from the binary), the desktop entry, the
# hicolor icons, the AppStream metainfo, the notices and the changelog.
set(SURATI_APP_ID "${SURATI_STORE_ID}")
set(SURATI_SUMMARY_EN "Guess the Georgian word for a hidden picture")
set(SURATI_SUMMARY_KA "გამოიცანი დამალული სურათის ქართული სახელი")
string(REPLACE "+" " " SURATI_DEVELOPER_NAME "${SURATI_DEVELOPER_ID}")
# Two packages: the game, and its pictures (data), which are the same on
# every architecture.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

install(TARGETS surati RUNTIME DESTINATION ${SURATI_INSTALL_BINDIR})
# The window and its sound, loaded by the binary when it needs them: private
# modules, in a folder the dynamic linker does not search.
if(TARGET surati_window_module)
    install(TARGETS surati_window_module surati_sound_module
        LIBRARY DESTINATION ${SURATI_INSTALL_MODULEDIR})
endif()
# A stripped install (cpack's) also drops the compiler's notes, which nothing reads.
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
            if(file MATCHES "/surati$|/surati-(window|sound)\\.so$")
                execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note "$ENV{DESTDIR}${file}"
                    COMMAND_ERROR_IS_FATAL ANY)
            endif()
        endforeach()
    endif()
]])

# The pictures and interface art the build renders (cmake/Pictures.cmake).
install(DIRECTORY ${SURATI_ASSETS_DIR}/Sprites ${SURATI_ASSETS_DIR}/ui
    DESTINATION ${CMAKE_INSTALL_DATADIR}/surati COMPONENT data PATTERN ".*" EXCLUDE)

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

# The manual page and the changelog, compressed as Debian ships them.
find_program(GZIP gzip REQUIRED)
set(SURATI_DIST ${CMAKE_CURRENT_BINARY_DIR}/dist)
configure_file(dist/surati.6.in ${SURATI_DIST}/surati.6 @ONLY)
foreach(pair "surati.6;${SURATI_DIST}/surati.6" "changelog;${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog")
    list(GET pair 0 name)
    list(GET pair 1 from)
    add_custom_command(OUTPUT ${SURATI_DIST}/${name}.gz
        COMMAND ${GZIP} -9n -c ${from} > ${SURATI_DIST}/${name}.gz
        DEPENDS ${from})
endforeach()
# The notices of everything the package ships, machine-readable.
file(GLOB SURATI_LICENCE_TEXTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dist/licenses/*)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${SURATI_DIST}/copyright
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-licenses deb ${SURATI_DIST}/copyright ${SURATI_HOMEPAGE}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-licenses ${CMAKE_CURRENT_SOURCE_DIR}/assets/pictures.tsv
        ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${SURATI_LICENCE_TEXTS}
    VERBATIM)
add_custom_target(surati_dist ALL DEPENDS ${SURATI_DIST}/surati.6.gz ${SURATI_DIST}/changelog.gz
    ${SURATI_DIST}/copyright)
install(FILES ${SURATI_DIST}/surati.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# What a packager ships beside the game: the notices, the changelog, how to
# play and how to script it, and the pictures' sets with their credits.
install(FILES ${SURATI_DIST}/copyright ${SURATI_DIST}/changelog.gz README.md docs/automation.md
    assets/PICTURES.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pictures' package carries the same notices (its pictures are listed there).
install(FILES ${SURATI_DIST}/copyright ${SURATI_DIST}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/surati-data COMPONENT data)

# The Debian packages: `cpack` in a build folder makes surati_VERSION_ARCH.deb
# and surati-data_VERSION_all.deb, the pictures.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME surati)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME surati)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME surati-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_MULTIARCH foreign)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Shown by software centres and apt: the summary, then short lines. (No
# CPACK_PACKAGE_DESCRIPTION_SUMMARY: cpack would put it first in both.)
set(CPACK_DEBIAN_GAME_DESCRIPTION "${SURATI_SUMMARY_EN}
Surati is a picture-word puzzle in Georgian. Each level hides a picture
under a grid of cover cells: open up to five of them to peek, then spell
the Georgian word for the picture with the letter tiles, by mouse, touch
or keyboard.

There are 415 levels, from everyday things to Georgian dishes and
instruments. Diamonds, earned by solving levels, buy four kinds of hint,
and progress is kept across restarts.")
set(CPACK_DEBIAN_DATA_DESCRIPTION "Pictures for the Georgian picture-word puzzle Surati
The level pictures and interface art of Surati, a picture-word puzzle in
Georgian: the same on every architecture. The game is in the package
surati.")
set(CPACK_PACKAGE_CONTACT "${SURATI_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
# Its pictures, the window's fonts (Georgian and Latin); links open through xdg-open.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "surati-data (= ${PROJECT_VERSION}), fonts-noto-core, fonts-dejavu-core")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SURATI_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SURATI_HOMEPAGE}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProject.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProject.cmake)
include(CPack)
