# Third-party libraries, all from Debian 12 packages (tools/deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
if(MISSION_TESTS)
  find_package(GTest REQUIRED)
endif()
if(MISSION_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Debian's BulletConfig.cmake is broken; pkg-config works.
pkg_check_modules(BULLET IMPORTED_TARGET bullet)

# Recast/Detour ship no CMake config.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation recast)
find_library(RECAST_LIBRARY Recast)
find_library(DETOUR_LIBRARY Detour)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd)
if(RECAST_INCLUDE_DIR AND RECAST_LIBRARY AND DETOUR_LIBRARY)
  add_library(recast_navigation INTERFACE)
  target_include_directories(recast_navigation SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
  target_link_libraries(recast_navigation INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
endif()
