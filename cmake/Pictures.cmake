# The pictures, rendered by the build into its own folder (assets/ beside the
# program, where it finds them): the level pictures from the picture set and
# our own drawings, and the interface art. The set is a folder on this
# machine, so a build never needs the network.
set(SURATI_PICTURE_SET "${CMAKE_CURRENT_SOURCE_DIR}/build/npm/node_modules/fluentui-emoji"
    CACHE PATH "Folder of the npm package fluentui-emoji 1.3.0, the level pictures' set")
if(NOT IS_DIRECTORY "${SURATI_PICTURE_SET}/icons/modern")
    message(FATAL_ERROR "No picture set in SURATI_PICTURE_SET=${SURATI_PICTURE_SET}: "
        "give the folder of the npm package fluentui-emoji 1.3.0 (tools/setup installs it into build/npm)")
endif()
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)  # outlines the level pictures

set(SURATI_ASSETS_DIR ${CMAKE_CURRENT_BINARY_DIR}/assets)
file(GLOB SURATI_DRAWINGS CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/assets/own-pictures/*.svg ${CMAKE_CURRENT_SOURCE_DIR}/assets/art/*.svg)
# Both tools redo only what changed, so the stamp may be older than some pictures.
add_custom_command(OUTPUT ${SURATI_ASSETS_DIR}/.made
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-pictures --set ${SURATI_PICTURE_SET} --out ${SURATI_ASSETS_DIR}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-art --out ${SURATI_ASSETS_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${SURATI_ASSETS_DIR}/.made
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/pictures.tsv ${SURATI_DRAWINGS}
        ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-pictures ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-art
        ${SURATI_PICTURE_SET}/package.json
    COMMENT "Rendering the pictures into assets/"
    VERBATIM)
add_custom_target(surati_pictures ALL DEPENDS ${SURATI_ASSETS_DIR}/.made)
