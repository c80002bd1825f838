# The build for a browser tab (scripts/web), with emscripten: the same sources, on SDL 1.2,
# SDL_image, libpng, zlib and SGE built from Debian's sources for WebAssembly. The pair pass's
# threads are Web Workers on memory they share with the program, so every unit is compiled for
# shared memory, and the program's errors are C++ exceptions, which emscripten leaves out unless
# asked.
add_compile_options(-pthread -fexceptions)
# The memory is shared with the workers and does not grow, which would slow every access of the
# page's script to it.
add_link_options(-pthread -fexceptions -sINITIAL_MEMORY=536870912)

# Every program but the page runs under Node.js: the tests, the bench and kernelcheck. They read
# and write the machine's files where they are, end with their status, and take their threads
# from workers started before the program, as many as the machine has processors and at least as
# many as the tests ask for: a thread started while the program waits for it would never start.
# Their output reaches Node.js's standard streams whole (platform/web/nodestdio.js).
set(DROVNA_NODE_THREADS "Math.max(16,require('os').cpus().length)")
set(DROVNA_NODE_STDIO ${PROJECT_SOURCE_DIR}/platform/web/nodestdio.js)
add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:DROVNA_PAGE>>>:-sNODERAWFS=1;-sEXIT_RUNTIME=1;-sENVIRONMENT=node;-sPTHREAD_POOL_SIZE=${DROVNA_NODE_THREADS};--post-js;${DROVNA_NODE_STDIO}>")

# Every program is linked again when the script linked into it changes: once every folder has
# made its targets, each program but the page is found and given the script.
function(drovna_node_link_depends directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(page ${target} DROVNA_PAGE)
    if(type STREQUAL "EXECUTABLE" AND NOT page)
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${DROVNA_NODE_STDIO})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    drovna_node_link_depends(${folder})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL drovna_node_link_depends
               ${PROJECT_SOURCE_DIR})

# Node.js 18 and later fetch the program's WebAssembly file by URL, which a path is not; without
# its fetch, the loader reads the file.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)

# The WebAssembly SIMD kernel's instruction set.
set(DROVNA_SIMD128_OPTIONS -msimd128)
