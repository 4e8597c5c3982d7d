# Every source, for the desktop and the browser builds alike. Folders decide
# what goes where: the engine layer, the game and the front ends' core are in
# every build; the window and its sound are modules of the desktop's.
set(SURATI_SRC ${CMAKE_CURRENT_SOURCE_DIR}/src)

file(GLOB SURATI_SOURCES CONFIGURE_DEPENDS
    src/platform/*.cpp src/game/*.cpp src/answer/*.cpp src/cover/*.cpp
    src/screens/*.cpp src/ads/*.cpp src/app/*.cpp src/app/front/*.cpp)
list(REMOVE_ITEM SURATI_SOURCES ${SURATI_SRC}/app/main.cpp)

# What only the desktop has: the SQLite store, the machine's network, the
# command line and its one-shots on the store. The page keeps progress in browser storage and is told the network.
file(GLOB SURATI_DESKTOP_SOURCES CONFIGURE_DEPENDS
    src/platform/Sqlite*.cpp src/platform/SystemNetwork.cpp src/app/CommandLine.cpp
    src/app/ProgressOnce.cpp)
list(REMOVE_ITEM SURATI_SOURCES ${SURATI_DESKTOP_SOURCES})

# The desktop's two modules, each its folder and its entry point.
file(GLOB SURATI_WINDOW_SOURCES CONFIGURE_DEPENDS src/app/window/*.cpp)
list(REMOVE_ITEM SURATI_WINDOW_SOURCES ${SURATI_SRC}/app/window/Module.cpp)
file(GLOB SURATI_SOUND_SOURCES CONFIGURE_DEPENDS src/app/sound/*.cpp)
list(REMOVE_ITEM SURATI_SOUND_SOURCES ${SURATI_SRC}/app/sound/SoundModule.cpp)

# The browser's C++ half.
file(GLOB SURATI_WEB_SOURCES CONFIGURE_DEPENDS src/app/web/*.cpp)
