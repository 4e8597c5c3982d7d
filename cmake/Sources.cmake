# Every source, for the desktop and the browser builds alike: the engine
# layer, the game, the program and the front ends' core are in every build,
# less what only the desktop has (below); the window and its sound are the
# desktop's modules, each its folder.
set(SURATI_SRC ${CMAKE_CURRENT_SOURCE_DIR}/src)

file(GLOB SURATI_SOURCES CONFIGURE_DEPENDS
    src/platform/*.cpp src/game/*.cpp src/answer/*.cpp src/cover/*.cpp
    src/screens/*.cpp src/ads/*.cpp src/app/*.cpp src/app/motion/*.cpp src/app/front/*.cpp)
list(REMOVE_ITEM SURATI_SOURCES ${SURATI_SRC}/app/main.cpp)

# What only the desktop has: the SQLite store, the machine's network, the
# command line and the loader of the window's module. The page keeps progress
# in browser storage, is told the network and is its own front end.
file(GLOB SURATI_DESKTOP_SOURCES CONFIGURE_DEPENDS
    src/platform/Sqlite*.cpp src/platform/SystemNetwork.cpp src/app/CommandLine.cpp
    src/app/Modules.cpp src/app/WindowFrontEnd.cpp)
list(REMOVE_ITEM SURATI_SOURCES ${SURATI_DESKTOP_SOURCES})

# The desktop's two modules, each its folder and its entry point.
file(GLOB SURATI_WINDOW_SOURCES CONFIGURE_DEPENDS src/app/window/*.cpp)
list(REMOVE_ITEM SURATI_WINDOW_SOURCES ${SURATI_SRC}/app/window/Module.cpp)
file(GLOB SURATI_SOUND_SOURCES CONFIGURE_DEPENDS src/app/sound/*.cpp)
list(REMOVE_ITEM SURATI_SOUND_SOURCES ${SURATI_SRC}/app/sound/SoundModule.cpp)

# The browser's C++ half.
file(GLOB SURATI_WEB_SOURCES CONFIGURE_DEPENDS src/app/web/*.cpp)
