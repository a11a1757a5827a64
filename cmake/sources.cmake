# The portable sources, shared by the Linux and the Windows build; each
# adds its own file I/O and platform backend.
set(sprcut_formats_sources
  src/formats/pixel_format.cpp
  src/formats/pcx.cpp
  src/formats/sprite_file.cpp
  src/formats/picture_header.cpp
  src/formats/pixel_objects.cpp
  src/formats/file_io_parts.cpp)
set(sprcut_core_sources
  src/display/display.cpp
  src/editor/editor_state.cpp
  src/editor/report.cpp
  src/editor/picture.cpp
  src/editor/sprites.cpp
  src/editor/blit.cpp
  src/editor/frame.cpp
  src/editor/keys.cpp
  src/editor/key_steps.cpp
  src/editor/key_help.cpp
  src/editor/help_card.cpp
  src/editor/mouse.cpp
  src/editor/snap.cpp
  src/editor/zoom.cpp
  src/editor/picture_view.cpp
  src/editor/overview.cpp
  src/editor/startup.cpp
  src/app/app.cpp
  src/app/command_line.cpp)
# The tests that run on both, driven through the headless backend.
set(sprcut_formats_test_sources pixel_format_test.cpp pcx_test.cpp sprite_file_test.cpp file_io_test.cpp)
set(sprcut_program_test_sources
  support/program_run.cpp
  display_test.cpp
  app_test.cpp
  editor_state_test.cpp
  picture_test.cpp
  sprites_test.cpp
  frame_test.cpp
  keys_test.cpp
  bad_input_test.cpp
  plain_frames_test.cpp
  editor_tools_test.cpp
  command_line_test.cpp
  large_picture_test.cpp)
list(TRANSFORM sprcut_formats_test_sources PREPEND ${PROJECT_SOURCE_DIR}/tests/)
list(TRANSFORM sprcut_program_test_sources PREPEND ${PROJECT_SOURCE_DIR}/tests/)
