# The Windows build: the Windows file I/O, the Win32 backend (window, GDI
# screen and text), and sprtool's image functions built in. Included by the
# top-level CMakeLists when cross-building with cmake/mingw-w64-x86_64.cmake.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
enable_language(RC)
# Each program carries the manifest that lets it take long paths.
set(program_sources src/platform/win32/program.rc)
set_property(SOURCE ${program_sources} APPEND PROPERTY
  OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/win32/program.manifest)

set(system_formats_sources src/formats/file_io_win32.cpp src/formats/win32_text.cpp
  src/formats/program_text_win32.cpp src/formats/file_stamp_win32.cpp)
set(system_formats_libraries shell32)

add_library(sprcut_platform_win32 STATIC
  src/platform/win32/window.cpp
  src/platform/win32/screen.cpp
  src/platform/win32/text.cpp)
target_include_directories(sprcut_platform_win32 PUBLIC src)
target_link_libraries(sprcut_platform_win32 PUBLIC sprcut_message_queue gdi32 user32 winmm dwmapi)
set(editor_backend sprcut_platform_win32)
# A window program: no console window opens beside it; stderr still goes
# where the starting shell sends it.
set(editor_program_kind WIN32)
set(editor_program_sources src/platform/win32/console.cpp ${program_sources})

# The same editor as a console program, sprcut.com: typed as `sprcut` at a
# prompt, Windows takes it before sprcut.exe (PATHEXT lists .COM first), so
# the prompt waits for it: --help and the messages come before the next
# prompt and %ERRORLEVEL% holds its exit code. sprcut.exe stays the one to
# double-click, without a console window.
add_executable(sprcut_console src/app/main.cpp src/platform/win32/console.cpp ${program_sources})
set_target_properties(sprcut_console PROPERTIES OUTPUT_NAME sprcut SUFFIX .com)
target_link_libraries(sprcut_console PRIVATE sprcut_core sprcut_platform_win32)

# sprtool's image functions (tools/sprtool/windows/): PNG, BMP, GIF and
# JPEG through the Windows Imaging Component's built-in decoders, PCX and
# TGA by its own readers, PNG written by the codec module's writer linked
# in, through zlib as on Linux (Debian's libz-mingw-w64-dev).
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
set(system_tool_sources tools/sprtool/windows/wic_images.cpp tools/sprtool/windows/codec_images_win32.cpp
  tools/sprtool/windows/tga_rows.cpp tools/sprtool_codecs/png_writer.cpp)
# nlohmann-json is headers only: Debian's, copied beside the build so that
# no other Linux header is in the cross compiler's way.
file(COPY /usr/include/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/third_party)
add_library(sprcut_json_headers INTERFACE)
target_include_directories(sprcut_json_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third_party)
set(system_tool_libraries sprcut_json_headers ZLIB::ZLIB windowscodecs ole32 gdi32)
