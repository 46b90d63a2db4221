# Helpers shared by every folder.

# lr51_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [GUI] [GERMAN filter] [FONTS filter]
#               [TIMEOUT seconds] [SERIAL prefix])
# One GoogleTest program per call; its cases are registered with CTest one by one.
# Every test runs with TZ and the locale pinned so that no result depends on the
# machine it runs on. GUI tests get a main() that makes the QApplication and run on
# Qt's offscreen platform. GERMAN registers the cases matching the gtest filter once
# more under de_DE.UTF-8, to prove that numbers and times do not follow the locale.
# Label worker/window tests "threads": the ThreadSanitizer build of .ci/run runs those.
# Every case runs with a runtime folder of its own (cmake/run-with-own-runtime), so no
# lr51-sim of the user's can take part in a test. A parameterised case is named by the
# name its suite gives it, without the printed parameter, which can hold the bytes of a
# structure and change from build to build. FONTS registers the matching cases once
# more under exactly the fonts scripts/setup installs (the font packages of
# scripts/packages.txt, whatever else the machine has), at 96 and at 120 dpi: what a
# window shows on a fresh machine.
# Each case may take LR51_TEST_TIMEOUT seconds, or the TIMEOUT its program names where its
# cases need more: a case that hangs fails within that, instead of holding a run of the
# suite for minutes. The figures they rest on (the longest cases under the sanitizers on
# two loaded cores) are in docs/figures.md.
# SERIAL names the cases (the beginning of their names) that measure when
# readings arrive: they run alone, since beside the other tests on two cores the reader is
# held off its core and what it reads comes back to back, whatever the bus does.
set(LR51_TEST_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/run-with-own-runtime")
set(LR51_TEST_TIMEOUT 60 CACHE STRING "Seconds a test case may take unless its program names its own")
# The fonts of the setup, for FONTS: a fontconfig configuration whose only fonts are links
# to the files of the font packages in scripts/packages.txt (the system's rules apply as
# they do on any machine). A package that is not installed is named to the cases, which
# then skip: scripts/setup installs it.
function(lr51_setup_fonts)
  set(list ${PROJECT_SOURCE_DIR}/scripts/packages.txt)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} packages REGEX "^fonts-")
  set(folder ${PROJECT_BINARY_DIR}/setup-fonts)
  file(REMOVE_RECURSE ${folder}/fonts)
  file(MAKE_DIRECTORY ${folder}/fonts ${folder}/cache)
  set(missing "")
  foreach(package IN LISTS packages)
    string(STRIP "${package}" package)
    execute_process(COMMAND dpkg-query -L ${package} OUTPUT_VARIABLE files RESULT_VARIABLE status
                    ERROR_QUIET)
    string(REPLACE "\n" ";" files "${files}")
    list(FILTER files INCLUDE REGEX "\\.(ttf|otf|ttc)$")
    set(fonts ${files})
    if(NOT status EQUAL 0 OR NOT fonts)
      list(APPEND missing ${package})
    endif()
    foreach(font IN LISTS fonts)
      get_filename_component(name ${font} NAME)
      file(CREATE_LINK ${font} ${folder}/fonts/${name} SYMBOLIC)
    endforeach()
  endforeach()
  file(WRITE ${folder}/fonts.conf [[<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>]] ${folder}/fonts [[</dir>
  <cachedir>]] ${folder}/cache [[</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
]])
  foreach(dpi 96 120)
    file(WRITE ${folder}/screen-${dpi}.json
         "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": 2400, \"height\": 1400, \"logicalDpi\": ${dpi}, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
  endforeach()
  string(REPLACE ";" "," missing "${missing}")
  set(LR51_SETUP_FONTS_FOLDER ${folder} PARENT_SCOPE)
  set(LR51_SETUP_FONTS_MISSING "${missing}" PARENT_SCOPE)
  string(REPLACE ";" "," packages "${packages}")
  set(LR51_SETUP_FONT_PACKAGES "${packages}" PARENT_SCOPE)
endfunction()
lr51_setup_fonts()

function(lr51_add_test)
  cmake_parse_arguments(T "GUI" "NAME;GERMAN;FONTS;TIMEOUT;SERIAL" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${LR51_TEST_TIMEOUT})
  endif()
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
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  set(props "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
  file(CONFIGURE OUTPUT "${props}" @ONLY CONTENT [[
foreach(test IN LISTS @T_NAME@_TESTS)
  set_tests_properties("${test}" PROPERTIES ENVIRONMENT "@env@" LABELS "@T_LABELS@")
  string(FIND "${test}" "@T_SERIAL@" at)
  if(NOT "@T_SERIAL@" STREQUAL "" AND at EQUAL 0)
    set_tests_properties("${test}" PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
]])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props}")
  if("threads" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY LR51_THREAD_TESTS ${T_NAME})
  endif()
  if(T_FONTS)
    # At 120 dpi without Qt's scaling the fonts grow in pixels, as the dialog units do (with
    # the scaling, the layout in logical pixels is the one of 96 dpi).
    foreach(dpi 96 120)
      add_test(NAME ${T_NAME}.fonts_${dpi}dpi COMMAND ${T_NAME} --gtest_filter=${T_FONTS})
      set_tests_properties(${T_NAME}.fonts_${dpi}dpi PROPERTIES
        ENVIRONMENT "TZ=Europe/Berlin;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen:configfile=${LR51_SETUP_FONTS_FOLDER}/screen-${dpi}.json;QT_ENABLE_HIGHDPI_SCALING=0;FONTCONFIG_FILE=${LR51_SETUP_FONTS_FOLDER}/fonts.conf;LR51_SETUP_FONTS=${LR51_SETUP_FONT_PACKAGES};LR51_SETUP_FONTS_MISSING=${LR51_SETUP_FONTS_MISSING}"
        LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endforeach()
  endif()
  if(T_GERMAN)
    add_test(NAME ${T_NAME}.de_DE COMMAND ${T_NAME} --gtest_filter=${T_GERMAN})
    set_tests_properties(${T_NAME}.de_DE PROPERTIES
      ENVIRONMENT "TZ=Europe/Berlin;LC_ALL=de_DE.UTF-8;QT_QPA_PLATFORM=offscreen"
      LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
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
