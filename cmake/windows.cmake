# The Windows build: the portable core with the Windows file I/O, the
# Win32 backend (window, GDI screen and text) and the headless one, the
# editor and the portable tests. Included by the top-level CMakeLists when
# cross-building with cmake/mingw-w64-x86_64.cmake.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
enable_language(RC)
# Each program carries the manifest that lets it take long paths.
set(program_manifest src/platform/win32/program.rc)
set_property(SOURCE ${program_manifest} APPEND PROPERTY
  OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/win32/program.manifest)

add_library(sprcut_formats STATIC ${sprcut_formats_sources} src/formats/file_io_win32.cpp src/formats/win32_text.cpp
  src/formats/program_text_win32.cpp src/formats/file_stamp_win32.cpp)
target_include_directories(sprcut_formats PUBLIC src)
target_link_libraries(sprcut_formats PUBLIC shell32)

add_library(sprcut_core STATIC ${sprcut_core_sources})
target_compile_definitions(sprcut_core PRIVATE SPRCUT_VERSION="${PROJECT_VERSION}")
target_link_libraries(sprcut_core PUBLIC sprcut_formats)

add_library(sprcut_message_queue STATIC src/platform/common/message_queue.cpp)
target_include_directories(sprcut_message_queue PUBLIC src)

add_library(sprcut_platform_win32 STATIC
  src/platform/win32/window.cpp
  src/platform/win32/screen.cpp
  src/platform/win32/text.cpp)
target_include_directories(sprcut_platform_win32 PUBLIC src)
target_link_libraries(sprcut_platform_win32 PUBLIC sprcut_message_queue gdi32 user32 winmm dwmapi)

add_library(sprcut_platform_headless STATIC src/platform/headless/headless.cpp)
target_include_directories(sprcut_platform_headless PUBLIC src)
target_link_libraries(sprcut_platform_headless PUBLIC sprcut_message_queue)

# A window program: no console window opens beside it; stderr still goes
# where the starting shell sends it.
add_executable(sprcut WIN32 src/app/main.cpp src/platform/win32/console.cpp ${program_manifest})
target_link_libraries(sprcut PRIVATE sprcut_core sprcut_platform_win32)
# The same editor as a console program, sprcut.com: typed as `sprcut` at a
# prompt, Windows takes it before sprcut.exe (PATHEXT lists .COM first), so
# the prompt waits for it: --help and the messages come before the next
# prompt and %ERRORLEVEL% holds its exit code. sprcut.exe stays the one to
# double-click, without a console window.
add_executable(sprcut_console src/app/main.cpp src/platform/win32/console.cpp ${program_manifest})
set_target_properties(sprcut_console PROPERTIES OUTPUT_NAME sprcut SUFFIX .com)
target_link_libraries(sprcut_console PRIVATE sprcut_core sprcut_platform_win32)

# sprtool with every command; PNG, BMP, GIF and JPEG through the Windows
# Imaging Component's built-in decoders, PCX and TGA by its own readers,
# PNG written through zlib as on Linux (Debian's libz-mingw-w64-dev).
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
add_library(sprcut_tool STATIC ${sprcut_tool_sources} tools/sprtool/image_module/wic_images.cpp
  tools/sprtool/codec_images_win32.cpp tools/sprtool/tga_rows.cpp tools/sprtool/codec_module/png_writer.cpp
  ${CMAKE_BINARY_DIR}/generated/sprite_blit_text.cpp)
target_compile_definitions(sprcut_tool PRIVATE SPRCUT_VERSION="${PROJECT_VERSION}")
# nlohmann-json is headers only: Debian's, copied beside the build so that
# no other Linux header is in the cross compiler's way.
file(COPY /usr/include/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/third_party)
target_include_directories(sprcut_tool PUBLIC tools)
target_include_directories(sprcut_tool SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/third_party)
target_link_libraries(sprcut_tool PUBLIC sprcut_formats ZLIB::ZLIB windowscodecs ole32 gdi32)
add_executable(sprtool tools/sprtool/main.cpp ${program_manifest})
target_link_libraries(sprtool PRIVATE sprcut_tool)

add_library(sprcut_demo_pictures STATIC tools/demo/demo_pictures.cpp)
target_include_directories(sprcut_demo_pictures PUBLIC tools)
target_link_libraries(sprcut_demo_pictures PUBLIC sprcut_formats)
add_executable(make_demo tools/demo/make_demo.cpp ${program_manifest})
target_link_libraries(make_demo PRIVATE sprcut_demo_pictures)

# The portable tests, on GoogleTest built from Debian's sources
# (libgtest-dev installs them).
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_library(sprcut_test_support STATIC tests/support/scratch_folder.cpp)
target_include_directories(sprcut_test_support PUBLIC tests/support)
target_link_libraries(sprcut_test_support PUBLIC sprcut_demo_pictures gtest)
add_executable(formats_tests ${sprcut_formats_test_sources} tests/file_io_win32_test.cpp ${program_manifest})
target_link_libraries(formats_tests PRIVATE sprcut_test_support gtest_main)
add_executable(program_tests ${sprcut_program_test_sources})
target_link_libraries(program_tests PRIVATE sprcut_core sprcut_platform_headless sprcut_test_support gtest_main)
