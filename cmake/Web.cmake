# The browser build (emcmake, the `web` preset): the game and its engine
# compiled to one WebAssembly module, and the page around it assembled into
# build/web, a plain static folder. No SQLite, no threads, no SDL here: the
# page keeps progress in browser storage and draws on a canvas.

# Only nlohmann-json from the host: never /usr/include itself, whose headers
# would shadow the toolchain's own.
set(SURATI_WEB_JSON ${CMAKE_CURRENT_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${SURATI_WEB_JSON})
if(NOT EXISTS ${SURATI_WEB_JSON}/nlohmann)
    file(CREATE_LINK /usr/include/nlohmann ${SURATI_WEB_JSON}/nlohmann SYMBOLIC)
endif()

# The game's sources (cmake/Sources.cmake) and the bridge to the page.
add_executable(surati_web ${SURATI_SOURCES} ${SURATI_WEB_SOURCES})
set_target_properties(surati_web PROPERTIES OUTPUT_NAME surati SUFFIX ".js")
target_include_directories(surati_web PRIVATE src src/app/web/compat
    ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_include_directories(surati_web SYSTEM PRIVATE ${SURATI_WEB_JSON})
# SURATI_BROWSER: no SQLite store and no asking the machine for its network
# (the page keeps progress in browser storage and tells the network itself).
target_compile_definitions(surati_web PRIVATE SURATI_NO_THREADS=1 SURATI_BROWSER=1)
# The experimental coroutines warn that they are deprecated: expected here.
target_compile_options(surati_web PRIVATE -Wno-deprecated-experimental-coroutine)
target_link_options(surati_web PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=createSurati -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    # No file system in the glue: the page reads and writes nothing as files,
    # and setting one up cost the start some milliseconds and 11 kB.
    -sFILESYSTEM=0
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,getValue,stringToUTF8,lengthBytesUTF8
    -sEXPORTED_FUNCTIONS=_malloc,_free)
# The toolchain's optimiser runs under this machine's node, which finds
# Debian's node modules only when told where they are.
set_property(TARGET surati_web PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

file(GLOB SURATI_LICENCE_TEXTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dist/licenses/*)
# The static folder: the page, the module, the font, the pictures as WebP,
# the icons, the manifest, the notices and the service worker with its
# versioned cache. Assembled again only when one of its parts changed.
set(SURATI_WEB_OUT ${CMAKE_CURRENT_SOURCE_DIR}/build/web)
file(GLOB SURATI_PAGE_FILES CONFIGURE_DEPENDS src/app/web/*.js src/app/web/page/*.js src/app/web/*.html
    src/app/web/*.webmanifest src/app/web/*.css assets/art/icon.svg docs/screenshots/board.png)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web_page.made
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-web $<TARGET_FILE_DIR:surati_web> ${SURATI_WEB_OUT}
        ${SURATI_ASSETS_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/web_page.made
    DEPENDS surati_web $<TARGET_FILE:surati_web> ${SURATI_PAGE_FILES} ${SURATI_ASSETS_DIR}/.made
        ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-web ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-licenses
        ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${SURATI_LICENCE_TEXTS}
    COMMENT "Assembling the page in build/web"
    VERBATIM)
add_custom_target(web_page ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/web_page.made)
