# The SDL2 libraries the desktop game links: by default the static ones that
# tools/build-desktop-deps.sh builds from Debian's pinned source packages, with only the codecs
# the game uses (PNG, WAV, OGG) and no HarfBuzz; every preset links the same ones, so the tests
# test what ships. The first build on a machine builds them (under a minute) into a cache outside
# the clone; configure only asks the script where they are. CELLFALL_SYSTEM_SDL=ON links Debian's shared
# packages instead (the same code, with every codec they carry).
#
# Defines cellfall_desktop_sdl, the interface target to link.
option(CELLFALL_SYSTEM_SDL "Link Debian's shared SDL2 packages instead of tools/build-desktop-deps.sh's" OFF)
set(CELLFALL_DESKTOP_DEPS "" CACHE PATH "SDL2 & co. built as static libraries (the folder tools/build-desktop-deps.sh prints); empty: run the script")

add_library(cellfall_desktop_sdl INTERFACE)
if(CELLFALL_SYSTEM_SDL)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SYSTEM_SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer SDL2_ttf SDL2_image)
  target_link_libraries(cellfall_desktop_sdl INTERFACE PkgConfig::SYSTEM_SDL2)
  # How another build of this tree (tests/packaging's of the release preset) links the same ones.
  set(CELLFALL_DESKTOP_SDL_ARGUMENT "-DCELLFALL_SYSTEM_SDL=ON" CACHE INTERNAL "")
  return()
endif()

set(deps "${CELLFALL_DESKTOP_DEPS}")
set(libs SDL2_ttf freetype SDL2_mixer SDL2_image SDL2)
if(deps STREQUAL "")
  set(script "${CMAKE_SOURCE_DIR}/tools/build-desktop-deps.sh")
  # Edited scripts change the cache key: configure again, which builds again.
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${script}" "${CMAKE_SOURCE_DIR}/tools/sdl-source-deps.sh")
  execute_process(COMMAND bash "${script}" --folder OUTPUT_VARIABLE deps OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/build-desktop-deps.sh cannot build the SDL2 libraries (its message is above); "
                        "bash tools/install-deps.sh installs what it needs, or configure with -DCELLFALL_SYSTEM_SDL=ON")
  endif()
  if(NOT EXISTS "${deps}/.complete")
    # Not built on this machine yet: the build's first step builds them (under a minute on two
    # cores), and only what includes SDL waits for it; the engine and the game compile meanwhile.
    set(built "${deps}/include/SDL2/SDL.h")
    foreach(lib ${libs})
      list(APPEND built "${deps}/lib/lib${lib}.a")
    endforeach()
    add_custom_command(OUTPUT "${deps}/.complete" BYPRODUCTS ${built}
                       COMMAND bash "${script}"
                       DEPENDS "${script}" "${CMAKE_SOURCE_DIR}/tools/sdl-source-deps.sh"
                       COMMENT "Building SDL2 and its companions into ${deps} (once on this machine)" VERBATIM)
    add_custom_target(cellfall_desktop_sdl_libraries DEPENDS "${deps}/.complete")
    add_dependencies(cellfall_desktop_sdl cellfall_desktop_sdl_libraries)
    set(libs "")
  endif()
endif()
foreach(lib ${libs})
  if(NOT EXISTS "${deps}/lib/lib${lib}.a")
    message(FATAL_ERROR "'${deps}' holds no lib${lib}.a: run bash tools/build-desktop-deps.sh and pass the folder it prints")
  endif()
endforeach()
message(STATUS "SDL2 libraries: ${deps}")
set(CELLFALL_DESKTOP_SDL_ARGUMENT "-DCELLFALL_DESKTOP_DEPS=${deps}" CACHE INTERNAL "")
target_include_directories(cellfall_desktop_sdl SYSTEM INTERFACE "${deps}/include/SDL2" "${deps}/include")
# Companions before SDL itself, FreeType after SDL_ttf: a static link resolves left to right.
# SDL loads the window system's and the sound server's libraries itself when it needs them.
target_link_libraries(cellfall_desktop_sdl INTERFACE
  "${deps}/lib/libSDL2_ttf.a" "${deps}/lib/libfreetype.a" "${deps}/lib/libSDL2_mixer.a"
  "${deps}/lib/libSDL2_image.a" "${deps}/lib/libSDL2.a" Threads::Threads m rt ${CMAKE_DL_LIBS})
target_compile_definitions(cellfall_desktop_sdl INTERFACE _REENTRANT)
