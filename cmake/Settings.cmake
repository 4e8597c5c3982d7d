# Build settings the game reads at run time: account identifiers and link
# parts. They are settings, not secrets; defaults are placeholders. Each is
# checked here so that no value can change what a link or a request does.
set(SURATI_STORE_ID "org.surati.game" CACHE STRING "The app's store identifier (rate link)")
set(SURATI_DEVELOPER_ID "Surati+Developers" CACHE STRING "The developer identifier, a + for each space (other-apps link)")
set(SURATI_STORE_HOST "play.store.example" CACHE STRING "Host of the store's web site")
set(SURATI_AD_UNIT_BANNER "placeholder-banner" CACHE STRING "Banner ad-unit identifier")
set(SURATI_AD_UNIT_INTERSTITIAL "placeholder-interstitial" CACHE STRING "Interstitial ad-unit identifier")
set(SURATI_AD_UNIT_REWARDED "placeholder-rewarded" CACHE STRING "Rewarded-video ad-unit identifier")
set(SURATI_HOMEPAGE "https://surati.example" CACHE STRING "The game's web page, for the desktop's software centre (its screenshots lie below it)")
set(SURATI_MAINTAINER "Surati Developers <surati@surati.example>" CACHE STRING "Who answers for the package: a name and an e-mail address")
set(SURATI_PLACEMENT "rewardedVideo" CACHE STRING "Placement name of the second ad service")
# The simulated ad network's defaults; --ads-latency, --first-ads and --second-ads override them.
set(SURATI_ADS_LATENCY "1" CACHE STRING "Seconds of game time an advert takes to load")
set(SURATI_FIRST_ADS "nofill" CACHE STRING "Whether the first ad service has adverts: fill or nofill")
set(SURATI_SECOND_ADS "nofill" CACHE STRING "Whether the second ad service has adverts: fill or nofill")

function(surati_check_setting name pattern)
    if(NOT "${${name}}" MATCHES "${pattern}")
        message(FATAL_ERROR "${name}='${${name}}' holds characters that are not allowed (must match ${pattern})")
    endif()
endfunction()
# The link settings: a package name, a name of unreserved characters with + for
# a space, and a bare host name, so that none can add a path, a query, a
# fragment, a port or user information to a link.
surati_check_setting(SURATI_STORE_ID "^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+$")
surati_check_setting(SURATI_DEVELOPER_ID "^[A-Za-z0-9_.~-]+(\\+[A-Za-z0-9_.~-]+)*$")
surati_check_setting(SURATI_STORE_HOST "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$")
# Written into the AppStream metainfo: a plain https address, nothing XML could read as markup.
surati_check_setting(SURATI_HOMEPAGE "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(/[A-Za-z0-9._~/-]*)?$")
surati_check_setting(SURATI_MAINTAINER "^[A-Za-z0-9 .'_-]+ <[A-Za-z0-9._+-]+@[A-Za-z0-9.-]+>$")
surati_check_setting(SURATI_AD_UNIT_BANNER "^[A-Za-z0-9~/_-]+$")
surati_check_setting(SURATI_AD_UNIT_INTERSTITIAL "^[A-Za-z0-9~/_-]+$")
surati_check_setting(SURATI_AD_UNIT_REWARDED "^[A-Za-z0-9~/_-]+$")
surati_check_setting(SURATI_PLACEMENT "^[A-Za-z0-9_]+$")
surati_check_setting(SURATI_ADS_LATENCY "^[0-9]+(\\.[0-9]+)?$")
surati_check_setting(SURATI_FIRST_ADS "^(fill|nofill)$")
surati_check_setting(SURATI_SECOND_ADS "^(fill|nofill)$")
foreach(service FIRST SECOND)
    if(SURATI_${service}_ADS STREQUAL "fill")
        set(SURATI_${service}_ADS_FILL true)
    else()
        set(SURATI_${service}_ADS_FILL false)
    endif()
endforeach()

set(SURATI_PLACEHOLDERS)
foreach(name SURATI_HOMEPAGE SURATI_MAINTAINER)
    if("${${name}}" MATCHES "surati\\.example")
        list(APPEND SURATI_PLACEHOLDERS ${name})
    endif()
endforeach()
# One warning for every placeholder a release must replace, once per build folder.
if(SURATI_PLACEHOLDERS AND NOT EMSCRIPTEN AND NOT SURATI_PLACEHOLDERS STREQUAL SURATI_PLACEHOLDERS_TOLD)
    list(JOIN SURATI_PLACEHOLDERS " and " names)
    message(WARNING "${names} still hold placeholders (surati.example): "
        "set them with -DNAME=VALUE before shipping a package")
endif()
set(SURATI_PLACEHOLDERS_TOLD "${SURATI_PLACEHOLDERS}" CACHE INTERNAL "")

# The release, its version and day, from the changelog: the package, the
# metainfo and the manual page all say the same.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog SURATI_CHANGELOG_TOP LIMIT_COUNT 1)
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog SURATI_CHANGELOG_SIGNED REGEX "^ -- ")
list(GET SURATI_CHANGELOG_SIGNED 0 SURATI_CHANGELOG_SIGNED)
if(NOT SURATI_CHANGELOG_TOP MATCHES "^surati \\(([^)]+)\\) "
        OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "dist/changelog must begin with the release ${PROJECT_VERSION}: ${SURATI_CHANGELOG_TOP}")
endif()
string(REGEX REPLACE "^ -- .*>  " "" SURATI_RELEASE_STAMP "${SURATI_CHANGELOG_SIGNED}")
foreach(part "DATE;+%Y-%m-%d" "MONTH;+%B %Y" "EPOCH;+%s")
    list(GET part 0 name)
    list(GET part 1 format)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -d "${SURATI_RELEASE_STAMP}" "${format}"
        OUTPUT_VARIABLE SURATI_RELEASE_${name} OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dist/changelog: no date in its first entry's last line: ${SURATI_CHANGELOG_SIGNED}")
    endif()
endforeach()

# A distribution's build: its hardening flags (fortify, stack protector,
# relro, bind now), and no path of this machine in what is built, so two
# builds from different folders give the same binary.
if(NOT EMSCRIPTEN)
    add_compile_options(-ffile-prefix-map=${CMAKE_CURRENT_BINARY_DIR}=.
        -ffile-prefix-map=${CMAKE_CURRENT_SOURCE_DIR}=.)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(DPKG_BUILDFLAGS AND NOT SURATI_SANITIZE)
        set(options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
        if(options STREQUAL "")
            set(options "hardening=+all")
        endif()
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${options}
                ${DPKG_BUILDFLAGS} --get ${kind} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
            separate_arguments(flags UNIX_COMMAND "${flags}")
            # The build type chooses optimisation and debug information; the paths are mapped above.
            list(FILTER flags EXCLUDE REGEX "^-g$|^-O|^-ffile-prefix-map=|^-fdebug-prefix-map=")
            if(kind STREQUAL LDFLAGS)
                add_link_options(${flags})
            else()
                add_compile_options(${flags})
            endif()
        endforeach()
    endif()
endif()

# Where an installed binary finds its assets, from its own folder, so the
# installed tree can be moved (or unpacked anywhere) as a whole.
include(GNUInstallDirs)
# Debian puts games in /usr/games; -DSURATI_INSTALL_BINDIR=bin for a prefix
# whose games folder is not on the PATH (~/.local).
# A folder given on the command line without a type would be made absolute
# against the current folder as a PATH: typed first, it stays relative to the
# prefix, as GNUInstallDirs keeps its own.
get_property(type CACHE SURATI_INSTALL_BINDIR PROPERTY TYPE)
if(type STREQUAL "UNINITIALIZED")
    set_property(CACHE SURATI_INSTALL_BINDIR PROPERTY TYPE PATH)
endif()
set(SURATI_INSTALL_BINDIR games CACHE PATH "Where the program is installed, under the prefix")
file(RELATIVE_PATH SURATI_ASSETS_FROM_BINARY "${CMAKE_INSTALL_PREFIX}/${SURATI_INSTALL_BINDIR}"
    "${CMAKE_INSTALL_FULL_DATADIR}/surati")
# The same for the modules the binary loads when it needs them (the window,
# its sound): a games folder, which the dynamic linker does not search.
set(SURATI_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/games/surati)
file(RELATIVE_PATH SURATI_MODULES_FROM_BINARY "${CMAKE_INSTALL_PREFIX}/${SURATI_INSTALL_BINDIR}"
    "${CMAKE_INSTALL_PREFIX}/${SURATI_INSTALL_MODULEDIR}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
    ${CMAKE_CURRENT_BINARY_DIR}/generated/BuildSettings.h @ONLY)
