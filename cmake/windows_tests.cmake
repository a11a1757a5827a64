# The portable tests of the Windows build, on GoogleTest built from
# Debian's sources (libgtest-dev installs them); tests/windows/*.sh run
# them and the programs under Wine.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_library(sprcut_test_support STATIC tests/support/scratch_folder.cpp)
target_include_directories(sprcut_test_support PUBLIC tests/support)
target_link_libraries(sprcut_test_support PUBLIC sprcut_demo_pictures gtest)
add_executable(formats_tests ${sprcut_formats_test_sources} tests/file_io_win32_test.cpp ${program_sources})
target_link_libraries(formats_tests PRIVATE sprcut_test_support gtest_main)
add_executable(program_tests ${sprcut_program_test_sources})
target_link_libraries(program_tests PRIVATE sprcut_core sprcut_platform_headless sprcut_test_support gtest_main)
