# The hardening flags of Debian: those dpkg-buildflags gives with hardening=+all (stack
# protector, format checks, _FORTIFY_SOURCE, full RELRO with immediate binding), in every
# build but the sanitizer and fuzzing ones, whose run-time checks they would get in the way
# of. The Debian package is made from such a build (cpack), and the tests run the same
# programs. Only the hardening flags are taken: the build type keeps its own -O and -g,
# and the debug information its paths; _FORTIFY_SOURCE needs the optimizer, so the builds
# without it (Debug) go without.
option(LR51_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
if(NOT LR51_HARDENING OR LR51_SANITIZE OR LR51_FUZZ)
  return()
endif()
find_program(LR51_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT LR51_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: the build has no hardening flags")
  return()
endif()

# lr51_buildflags(var CPPFLAGS|CXXFLAGS|LDFLAGS)
function(lr51_buildflags var which)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${LR51_DPKG_BUILDFLAGS} --get ${which}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${which} failed (${status})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g[0-9]*|O.*|f(file|debug|macro)-prefix-map=.*)$")
  set(${var} ${flags} PARENT_SCOPE)
endfunction()

lr51_buildflags(cppflags CPPFLAGS)
lr51_buildflags(cxxflags CXXFLAGS)
lr51_buildflags(ldflags LDFLAGS)
set(optimized $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
foreach(flag IN LISTS cppflags)
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    add_compile_options($<${optimized}:-U_FORTIFY_SOURCE> $<${optimized}:${flag}>)
  else()
    add_compile_options(${flag})
  endif()
endforeach()
add_compile_options(${cxxflags})
add_link_options(${ldflags})
message(STATUS "Hardening flags of dpkg-buildflags: ${cppflags} ${cxxflags} ${ldflags}")
