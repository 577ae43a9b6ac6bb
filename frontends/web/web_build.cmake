# The browser build (emcmake cmake): the core library and the web platform
# layer, linked into tabuh-web.js and tabuh-web.wasm, beside the page and
# the assets of a native build converted for the web, and the test driver's
# web build (sim/web). No SDL, no libmpv, no asset tools, tests or
# benchmarks: those are the native build's.

set(TABUH_BUILD_APP OFF)
set(TABUH_BUILD_ASSETS OFF)
set(TABUH_ASSETS_FROM "" CACHE PATH "The asset folder of a native build, converted for the web")
if(NOT TABUH_ASSETS_FROM OR NOT EXISTS ${TABUH_ASSETS_FROM}/artwork/screens.json)
  message(FATAL_ERROR "the web build converts a native build's assets: set TABUH_ASSETS_FROM to its assets folder "
    "(scripts/web.sh builds one in build/ and passes -DTABUH_ASSETS_FROM=$PWD/build/assets)")
endif()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The core reports bad assets by exceptions: keep them catchable, by
# WebAssembly's own exception handling (every browser that runs the app has
# it): the wasm is about 7 % smaller as sent, and no JavaScript trampoline
# wraps each call that may throw.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# The JSON reader is header-only: Debian's copy, seen through a folder of
# its own so that no other system header enters the browser build.
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install the Debian package nlohmann-json3-dev")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/_include)
if(NOT EXISTS ${CMAKE_BINARY_DIR}/_include/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/_include/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/_include)

add_library(tabuh-core STATIC)
target_include_directories(tabuh-core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabuh-core PRIVATE nlohmann_json::nlohmann_json)
add_subdirectory(${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/_cmake/assets)
foreach(part services audio draw game pads video looks app backends/posix backends/headless sim)  # sim: the driver's web build beside the app's
  add_subdirectory(${CMAKE_SOURCE_DIR}/${part} ${CMAKE_BINARY_DIR}/_cmake/${part})
endforeach()
add_subdirectory(${CMAKE_SOURCE_DIR}/backends/web ${CMAKE_BINARY_DIR}/_cmake/backends/web)
add_subdirectory(${CMAKE_SOURCE_DIR}/frontends/web ${CMAKE_BINARY_DIR}/_cmake/web)
