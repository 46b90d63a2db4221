# libFuzzer target of the shell: the search for the version record in a program file,
# which may be any file from outside.
if(TARGET lr51::shell)
  lr51_fuzz_target(NAME fuzz_elf_section SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_elf_section.cpp
    LIBS lr51::shell)
endif()
