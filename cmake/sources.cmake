# The portable sources, shared by the Linux and the Windows build; each
# adds its own file I/O and platform backend.
set(sprcut_formats_sources
  src/formats/pixel_format.cpp
  src/formats/pcx.cpp
  src/formats/pcx_header.cpp
  src/formats/sprite_file.cpp
  src/formats/picture_header.cpp
  src/formats/pixel_objects.cpp
  src/formats/file_io_parts.cpp
  src/formats/staged_files.cpp
  src/formats/windows_names.cpp
  src/formats/json_text.cpp
  src/formats/cut_list.cpp)
set(sprcut_core_sources
  src/display/display.cpp
  src/editor/editor_state.cpp
  src/editor/report.cpp
  src/editor/picture.cpp
  src/editor/sprites.cpp
  src/editor/blit.cpp
  src/editor/frame.cpp
  src/editor/frame_inputs.cpp
  src/editor/keys.cpp
  src/editor/box_rules.cpp
  src/editor/key_steps.cpp
  src/editor/key_help.cpp
  src/editor/help_card.cpp
  src/editor/mouse.cpp
  src/editor/snap.cpp
  src/editor/zoom.cpp
  src/editor/picture_view.cpp
  src/editor/overview.cpp
  src/editor/startup.cpp
  src/editor/cut_list_file.cpp
  src/editor/save_record.cpp
  src/editor/sprite_marks.cpp
  src/editor/animation_preview.cpp
  src/editor/file_watch.cpp
  src/editor/work_keys.cpp
  src/app/app.cpp
  src/app/command_line.cpp)
# The tests that run on both, driven through the headless backend.
set(sprcut_formats_test_sources pixel_format_test.cpp pcx_test.cpp sprite_file_test.cpp file_io_test.cpp
  windows_names_test.cpp
  staged_files_test.cpp
  cut_list_test.cpp)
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
  frame_inputs_test.cpp
  editor_tools_test.cpp
  command_line_test.cpp
  large_picture_test.cpp
  work_test.cpp)
list(TRANSFORM sprcut_formats_test_sources PREPEND ${PROJECT_SOURCE_DIR}/tests/)
list(TRANSFORM sprcut_program_test_sources PREPEND ${PROJECT_SOURCE_DIR}/tests/)
# sprtool's commands; each build adds where its image functions come from.
set(sprcut_tool_sources
  tools/sprtool/sprtool_commands.cpp
  tools/sprtool/args.cpp
  tools/sprtool/options.cpp
  tools/sprtool/output_plan.cpp
  tools/sprtool/reports.cpp
  tools/sprtool/tool_files.cpp
  tools/sprtool/sprite_pixels.cpp
  tools/sprtool/picture_reading.cpp
  tools/sprtool/image_files.cpp
  tools/sprtool/transparency.cpp
  tools/sprtool/atlas.cpp
  tools/sprtool/cut.cpp
  tools/sprtool/convert.cpp
  tools/sprtool/info.cpp
  tools/sprtool/grid.cpp
  tools/sprtool/auto_cut.cpp
  tools/sprtool/reading_order.cpp
  tools/sprtool/sheet.cpp
  tools/sprtool/carray.cpp
  tools/sprtool/carray_atlas.cpp
  tools/sprtool/carray_palette.cpp
  tools/sprtool/carray_package.cpp
  tools/sprtool/c_names.cpp
  tools/sprtool/packer.cpp
  tools/sprtool/atlas_reader.cpp
  tools/sprtool/pack_inputs.cpp
  tools/sprtool/pack_cuts.cpp
  tools/sprtool/pack_page_names.cpp
  tools/sprtool/pack_pages.cpp
  tools/sprtool/pack.cpp
  tools/sprtool/recut.cpp
  tools/sprtool/sprite_writer.cpp
  tools/sprtool/numbered_run.cpp)

# The blitter that carray writes beside its arrays, kept as a header of its
# own in the tree and compiled into sprtool as text.
file(READ ${PROJECT_SOURCE_DIR}/tools/sprtool/embedded/sprite_blit.h sprite_blit_text)
file(WRITE ${CMAKE_BINARY_DIR}/generated/sprite_blit_text.cpp.new
  "// Made by the build from tools/sprtool/embedded/sprite_blit.h.\nextern const char* const kSpriteBlitHeader;\nconst char* const kSpriteBlitHeader = R\"sprite_blit(${sprite_blit_text})sprite_blit\";\n")
file(COPY_FILE ${CMAKE_BINARY_DIR}/generated/sprite_blit_text.cpp.new ${CMAKE_BINARY_DIR}/generated/sprite_blit_text.cpp
  ONLY_IF_DIFFERENT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/sprtool/embedded/sprite_blit.h)
