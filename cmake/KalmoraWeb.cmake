# The web page: the same programs compiled with emscripten over the web backend (platform/web/),
# without the desktop's SDL, libpng, terminal and recorder code. Configured by scripts/web:
#   emcmake cmake -S . -B build-web -DKALMORA_WEB_OPENMPT=<libopenmpt built with emscripten>
# The page lands in build-web/page/ (the packs are put beside it by scripts/web).
set(KALMORA_WEB_OPENMPT "" CACHE PATH "prefix of libopenmpt built with emscripten (scripts/web builds it)")
if(NOT EXISTS "${KALMORA_WEB_OPENMPT}/lib/libopenmpt.a")
  message(FATAL_ERROR "KALMORA_WEB_OPENMPT must name libopenmpt built with emscripten (scripts/web does it)")
endif()

include(cmake/KalmoraSources.cmake)

# The program's ways out are C++ exceptions: kept (JavaScript-based, the model ASYNCIFY works with).
# The SSE2 spans compile to wasm SIMD with the same results. Link-time optimisation across the
# programs and the platform: about a sixth faster. Bulk memory: memcpy and memset as the single
# instructions memory.copy and memory.fill rather than byte loops (the pictures' copies).
add_compile_options(-fexceptions -msimd128 -msse2 -mbulk-memory -flto)

kalmora_glob_sources(PLATFORM_SOURCES platform)
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX
  "/platform/(sdl_[^/]*|png_writer|video_recorder|frame_capture|terminal_guard|sound_card_sdl)\\.cpp$")
file(GLOB WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
add_library(kalmora_platform STATIC ${PLATFORM_SOURCES} ${WEB_PLATFORM_SOURCES})
target_include_directories(kalmora_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(kalmora_platform PRIVATE ${KALMORA_WEB_OPENMPT}/include)

kalmora_glob_sources(PROGRAM_SOURCES show resources gfx engine3d sound scenes1 scenes2)
add_library(kalmora_programs STATIC ${PROGRAM_SOURCES})
# The browser's engine optimises a function only for its calls after it became hot: whatever is
# merged into a function that runs once (a program, a scene) runs unoptimised for the whole show,
# and its optimised copy is compiled for nothing. So the show's and the scenes' own functions stay
# functions (only those declared inline are merged), and wasm-opt merges a function with one
# caller only when it is small (below, at the link).
set(RUN_ONCE_SOURCES ${PROGRAM_SOURCES})
list(FILTER RUN_ONCE_SOURCES INCLUDE REGEX "/(show|scenes1|scenes2)/[^/]*\\.cpp$")
set_source_files_properties(${RUN_ONCE_SOURCES} PROPERTIES COMPILE_OPTIONS -finline-hint-functions)
target_include_directories(kalmora_programs PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kalmora_programs PUBLIC kalmora_platform)

set(page ${CMAKE_BINARY_DIR}/page)
add_executable(kalmora_page ${CMAKE_SOURCE_DIR}/app/web/page_main.cpp ${CMAKE_SOURCE_DIR}/app/run_programs.cpp)
set_target_properties(kalmora_page PROPERTIES OUTPUT_NAME kalmora SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page})
target_link_libraries(kalmora_page PRIVATE kalmora_programs kalmora_platform ${KALMORA_WEB_OPENMPT}/lib/libopenmpt.a)
set(bridge ${CMAKE_SOURCE_DIR}/platform/web/page_bridge.js)
target_link_options(kalmora_page PRIVATE
  -fexceptions -flto -mbulk-memory
  # The one yield point: the page's turn comes inside the show's waits. Left as they are rather
  # than made ready to unwind: the way out of an error, which never waits (it switches off the
  # sound and the screen, prints and throws), so that the renderers that may end in it are too;
  # and libopenmpt, which never calls back into the show (its log and error handlers are its own).
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_REMOVE=['show::fatalError*','OpenMPT::*','openmpt::*','openmpt_*']"
  -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=50
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sMODULARIZE=1 -sEXPORT_NAME=createKalmora -sENVIRONMENT=web,node
  -sEXPORTED_RUNTIME_METHODS=FS -sEXIT_RUNTIME=0
  --js-library ${bridge})
set_property(TARGET kalmora_page APPEND PROPERTY LINK_DEPENDS ${bridge})

# The page's own files beside the program.
file(GLOB PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page/*)
foreach(f IN LISTS PAGE_FILES)
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${page}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${page}/${name} DEPENDS ${f})
  list(APPEND PAGE_OUTPUTS ${page}/${name})
endforeach()
add_custom_target(page_files ALL DEPENDS ${PAGE_OUTPUTS})
