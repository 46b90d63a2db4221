# Helpers shared by every folder.

# lr51_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [GUI] [GERMAN filter])
# One GoogleTest program per call; its cases are registered with CTest one by one.
# Every test runs with TZ and the locale pinned so that no result depends on the
# machine it runs on. GUI tests get a main() that makes the QApplication and run on
# Qt's offscreen platform. GERMAN registers the cases matching the gtest filter once
# more under de_DE.UTF-8, to prove that numbers and times do not follow the locale.
# Label worker/window tests "threads": the ThreadSanitizer build of .ci/run runs those.
# Every case runs with a runtime folder of its own (cmake/run-with-own-runtime), so no
# lr51-sim of the user's can take part in a test. A parameterised case is named by the
# name its suite gives it, without the printed parameter, which can hold the bytes of a
# structure and change from build to build.
set(LR51_TEST_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/run-with-own-runtime")
function(lr51_add_test)
  cmake_parse_arguments(T "GUI" "NAME;GERMAN" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  # CTest puts the target's emulator before the program, for discovered cases as for
  # add_test.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${LR51_TEST_LAUNCHER}")
  set(env "TZ=Europe/Berlin" "LC_ALL=C.UTF-8")
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE lr51_gui_test_main Qt6::Test)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  # gtest_discover_tests splits a list-valued property into separate arguments (the
  # environment would lose all but its first variable and the labels would be lost), so
  # environment and labels are set on the discovered cases by an include file of our own,
  # which CTest reads after the discovered list.
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
  set(props "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
  file(CONFIGURE OUTPUT "${props}" @ONLY CONTENT [[
foreach(test IN LISTS @T_NAME@_TESTS)
  set_tests_properties("${test}" PROPERTIES ENVIRONMENT "@env@" LABELS "@T_LABELS@")
endforeach()
]])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props}")
  if("threads" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY LR51_THREAD_TESTS ${T_NAME})
  endif()
  if(T_GERMAN)
    add_test(NAME ${T_NAME}.de_DE COMMAND ${T_NAME} --gtest_filter=${T_GERMAN})
    set_tests_properties(${T_NAME}.de_DE PROPERTIES
      ENVIRONMENT "TZ=Europe/Berlin;LC_ALL=de_DE.UTF-8;QT_QPA_PLATFORM=offscreen"
      LABELS "${T_LABELS}" TIMEOUT 300)
  endif()
endfunction()

# lr51_fuzz_target(NAME name SOURCES ... LIBS ...): a libFuzzer program, built with -DLR51_FUZZ=ON (clang).
# The libraries it links are instrumented for coverage by the top-level -fsanitize=fuzzer-no-link;
# the target alone links libFuzzer and its main().
function(lr51_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT LR51_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES AUTOMOC OFF)
  set_property(GLOBAL APPEND PROPERTY LR51_FUZZ_TARGETS ${F_NAME})
endfunction()

# lr51_tool_program(target SOURCES...): the program of one of the five tools. Its file is
# named as its desktop entry, lumenrider51-<target in lower case> (the target Monitor
# builds lumenrider51-monitor), in the build as where it is installed, so that what the
# tests start is what is installed; the window captions and the window class keep the
# tool's own name.
function(lr51_tool_program target)
  add_executable(${target} ${ARGN})
  string(TOLOWER ${target} lower)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME lumenrider51-${lower})
endfunction()
