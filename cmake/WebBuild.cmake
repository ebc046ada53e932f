# The browser build (emscripten): what the native build gets from the system, made for
# WebAssembly. Read by the top-level CMakeLists.txt when the emscripten toolchain is in use.
#
# CELLFALL_WEB_DEPS is the folder tools/build-web-deps.sh printed (SDL2 and its companions built
# for WebAssembly); the `web` preset takes it from the environment variable of the same name.
set(CELLFALL_WEB_DEPS "" CACHE PATH "SDL2 & co. built for WebAssembly (the folder tools/build-web-deps.sh prints)")

# Exceptions carry the game's data errors to one clear message, as on the desktop. Routines are
# coroutines, which this clang still calls experimental here.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# Link-time optimisation across the game's own code (the SDL libraries from the cache are plain
# objects and stay as they are): inlining across files (Entity::Position and the like, called in
# every step) takes the logic's frame under node from about 2.4 to under 2 times the native one.
# SIMD (-msimd128) gave nothing measurable and would shut out Safari before 16.4.
add_compile_options(-flto)
add_link_options(-flto)

# nlohmann/json is one header tree; only it is taken from the system, not /usr/include as a whole
# (whose C library headers are not this target's).
if(NOT TARGET nlohmann_json::nlohmann_json)
  if(NOT EXISTS /usr/include/nlohmann/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp not found; install nlohmann-json3-dev (bash tools/install-deps.sh)")
  endif()
  set(_json_root "${CMAKE_BINARY_DIR}/web-include")
  file(MAKE_DIRECTORY "${_json_root}")
  file(CREATE_LINK /usr/include/nlohmann "${_json_root}/nlohmann" SYMBOLIC)
  add_library(nlohmann_json INTERFACE)
  target_include_directories(nlohmann_json SYSTEM INTERFACE "${_json_root}")
  add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
endif()

# GoogleTest from the sources Debian ships, built for WebAssembly with the tests.
if(CELLFALL_BUILD_TESTS AND NOT TARGET GTest::gtest_main)
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "/usr/src/googletest not found; install googletest (bash tools/install-deps.sh)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  # (It names its targets GTest::gtest, GTest::gtest_main and GTest::gmock itself.)
endif()

find_program(CELLFALL_NODE node REQUIRED)

# Programs run under node by the tests: the real file system (the assets, temporary folders),
# memory that grows, and the exit status of main.
function(cellfall_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
                      -sENVIRONMENT=node)
endfunction()

# SDL2 and its companions from CELLFALL_WEB_DEPS, for the page.
if(CELLFALL_BUILD_SDL)
  if(NOT EXISTS "${CELLFALL_WEB_DEPS}/lib/libSDL2.a")
    message(FATAL_ERROR "CELLFALL_WEB_DEPS ('${CELLFALL_WEB_DEPS}') holds no SDL2 built for WebAssembly; "
                        "run: export CELLFALL_WEB_DEPS=$(bash tools/build-web-deps.sh)")
  endif()
  add_library(cellfall_web_sdl INTERFACE)
  target_include_directories(cellfall_web_sdl SYSTEM INTERFACE "${CELLFALL_WEB_DEPS}/include/SDL2"
                             "${CELLFALL_WEB_DEPS}/include")
  # Companions before SDL itself, FreeType after SDL_ttf: a static link resolves left to right.
  target_link_libraries(cellfall_web_sdl INTERFACE
    "${CELLFALL_WEB_DEPS}/lib/libSDL2_ttf.a" "${CELLFALL_WEB_DEPS}/lib/libfreetype.a"
    "${CELLFALL_WEB_DEPS}/lib/libSDL2_mixer.a" "${CELLFALL_WEB_DEPS}/lib/libSDL2_image.a"
    "${CELLFALL_WEB_DEPS}/lib/libSDL2.a")
  # SDL_mixer calls into these JavaScript helpers, which are left out unless named.
  target_link_options(cellfall_web_sdl INTERFACE
    # (named in a file: their '$' would not pass the shell that runs the link)
    "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web_library_funcs.json")
endif()
