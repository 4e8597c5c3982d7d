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

# Where an installed binary finds its assets, from its own folder, so the
# installed tree can be moved (or unpacked anywhere) as a whole.
include(GNUInstallDirs)
file(RELATIVE_PATH SURATI_ASSETS_FROM_BINARY "${CMAKE_INSTALL_FULL_BINDIR}"
    "${CMAKE_INSTALL_FULL_DATADIR}/surati")
# The same for the modules the binary loads when it needs them (the window, its sound).
file(RELATIVE_PATH SURATI_MODULES_FROM_BINARY "${CMAKE_INSTALL_FULL_BINDIR}"
    "${CMAKE_INSTALL_FULL_LIBDIR}/surati")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
    ${CMAKE_CURRENT_BINARY_DIR}/generated/BuildSettings.h @ONLY)
