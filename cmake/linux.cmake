# The Linux build: POSIX file I/O, the SDL backend for the editor, and
# sprtool's two modules, loaded beside it only by the commands that need
# them. Included by the top-level CMakeLists.

# The fuzz build instruments the project's own code too (coverage and
# sanitizers), so the fuzzers see inside the decoders they drive.
if(SPRCUT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
  add_link_options(-fsanitize=fuzzer-no-link,address,undefined)
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
# libspng is the tests' yardstick for the PNG reader.
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)

set(system_formats_sources src/formats/file_io_posix.cpp src/formats/file_stamp_posix.cpp)
set(system_formats_libraries)
set(program_sources)

# Finding the Korean font, for the editor's text and sprtool's labels.
add_library(sprcut_font_file STATIC src/fonts/font_file.cpp)
target_include_directories(sprcut_font_file PUBLIC src)
target_link_libraries(sprcut_font_file PUBLIC PkgConfig::FONTCONFIG)
set_target_properties(sprcut_font_file PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The SDL backend's scaling and change detection: plain code, tested alone.
add_library(sprcut_screen_blocks STATIC
  src/platform/sdl/upscale.cpp
  src/platform/sdl/changed_blocks.cpp)
target_include_directories(sprcut_screen_blocks PUBLIC src)

add_library(sprcut_platform_sdl STATIC
  src/platform/sdl/window.cpp
  src/platform/sdl/video_start.cpp
  src/platform/sdl/screen.cpp
  src/platform/sdl/text.cpp)
target_include_directories(sprcut_platform_sdl PUBLIC src)
target_link_libraries(sprcut_platform_sdl PUBLIC sprcut_message_queue sprcut_screen_blocks sprcut_font_file
  PkgConfig::SDL2 PkgConfig::SDL2_TTF PkgConfig::X11)
set(editor_backend sprcut_platform_sdl)
set(editor_program_kind)
set(editor_program_sources)

# sprtool's image module, sprtool-images.so (tools/sprtool_images/): BMP,
# GIF and TGA decoding and labels on SDL2_image, SDL2_ttf and fontconfig.
# It exports its entry point alone.
add_library(sprtool_images MODULE tools/sprtool_images/sdl_images.cpp)
target_include_directories(sprtool_images PRIVATE tools)
target_link_libraries(sprtool_images PRIVATE sprcut_font_file PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PkgConfig::SDL2_TTF)

# sprtool's codec module, sprtool-codecs.so (tools/sprtool_codecs/): PNG
# and JPEG, the kinds big sheets come in, on libjpeg and zlib (against the
# image module's seventy libraries; PNG is read by its own code).
add_library(sprtool_codecs MODULE tools/sprtool_codecs/codecs.cpp tools/sprtool_codecs/jpeg_rows.cpp
  tools/sprtool_codecs/png_rows.cpp tools/sprtool_codecs/png_chunks.cpp
  tools/sprtool_codecs/png_format.cpp tools/sprtool_codecs/png_unfilter.cpp
  tools/sprtool_codecs/adler32.cpp tools/sprtool_codecs/png_writer.cpp)
target_include_directories(sprtool_codecs PRIVATE tools)
target_link_libraries(sprtool_codecs PRIVATE PkgConfig::LIBJPEG ZLIB::ZLIB)

foreach(module sprtool_images sprtool_codecs)
  string(REPLACE "_" "-" module_file ${module})
  target_link_options(${module} PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(${module} PROPERTIES PREFIX "" OUTPUT_NAME ${module_file} CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()

# sprtool loads each module only from beside itself, and only the very file
# this build made: its size and SHA-256 are compiled into sprtool.
function(record_module_digest module namespace source)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${module}> -DNAMESPACE=${namespace} -DOUT=${source}
            -P ${PROJECT_SOURCE_DIR}/cmake/module_digest.cmake
    DEPENDS ${module} ${PROJECT_SOURCE_DIR}/cmake/module_digest.cmake
    COMMENT "Recording the digest of ${module}")
endfunction()
set(module_digest_source ${CMAKE_BINARY_DIR}/generated/module_digest.cpp)
set(codec_digest_source ${CMAKE_BINARY_DIR}/generated/codec_digest.cpp)
record_module_digest(sprtool_images image_module ${module_digest_source})
record_module_digest(sprtool_codecs codec_module ${codec_digest_source})

# sprtool's side of the modules (tools/sprtool/module_host/).
set(system_tool_sources tools/sprtool/module_host/module_loader.cpp tools/sprtool/module_host/codec_loader.cpp
  tools/sprtool/module_host/codec_images.cpp ${module_digest_source} ${codec_digest_source})
# nettle's archive, where it is installed (nettle-dev ships it): one shared
# library fewer to load and relocate at every start, for the one SHA-256
# sprtool computes when it loads a module.
find_library(NETTLE_ARCHIVE NAMES libnettle.a HINTS ${NETTLE_LIBRARY_DIRS})
if(NETTLE_ARCHIVE)
  set(nettle_for_sprtool ${NETTLE_ARCHIVE})
else()
  set(nettle_for_sprtool PkgConfig::NETTLE)
endif()
set(system_tool_libraries nlohmann_json::nlohmann_json Threads::Threads ${CMAKE_DL_LIBS} ${nettle_for_sprtool})
# sprtool carries its own C++ runtime: the shared one's loading and
# relocation were a quarter of a small cut. The modules keep the system's
# (their libraries need it), so no exception crosses between them
# (module_host/module_boundary.h). The sanitizers need the shared one.
if(NOT SPRCUT_SANITIZE AND NOT SPRCUT_FUZZ)
  set(sprtool_link_options -static-libstdc++ -static-libgcc)
  # The few functions of the maths library it calls (the rounding mode the
  # runtime's number conversions save and restore, sqrt, lround) come from
  # the library's archive, linked after the runtime's so that they are found
  # there: one shared library fewer, whose mapping and resolvers were a
  # tenth of a small cut's start. --as-needed then drops the shared one the
  # compiler names last.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a OUTPUT_VARIABLE cxx_runtime_archive
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_library(MATH_ARCHIVE NAMES libm.a)
  if(MATH_ARCHIVE AND EXISTS "${cxx_runtime_archive}")
    set(sprtool_link_libraries ${cxx_runtime_archive} ${MATH_ARCHIVE})
    list(APPEND sprtool_link_options -Wl,--as-needed)
  endif()
endif()

# Programs other than sprtool that run the image code (tests, fuzzers,
# benchmarks) get their own copy of the modules beside them.
function(place_image_module_beside target)
  add_dependencies(${target} sprtool_images sprtool_codecs)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:sprtool_images> $<TARGET_FILE:sprtool_codecs>
            $<TARGET_FILE_DIR:${target}>/)
endfunction()
