# Debian's own build flags for the whole tree, as dpkg-buildflags gives them with every hardening feature
# (DEB_BUILD_MAINT_OPTIONS=hardening=+all): _FORTIFY_SOURCE, -fstack-protector-strong, format checks,
# -z relro and -z now. The packaged binaries are then built the way Debian builds its own packages.
#
# The optimisation and debug-info flags stay the build type's (RelWithDebInfo: -O2 -g), so only an
# optimised build takes these: _FORTIFY_SOURCE needs optimisation and warns without it. The sanitizer and
# fuzzer legs keep their own flags (ASan replaces the fortified functions).
option(EVOLCUSTO_DEBIAN_FLAGS "Build optimised builds with Debian's dpkg-buildflags (hardening=+all)" ON)

set(EVOLCUSTO_DEBIAN_FLAGS_APPLIED OFF)
if(NOT EVOLCUSTO_DEBIAN_FLAGS OR EVOLCUSTO_SANITIZE OR EVOLCUSTO_FUZZ)
  return()
endif()
if(NOT CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$")
  message(STATUS "Debian build flags: not for build type '${CMAKE_BUILD_TYPE}' (fortify needs optimisation)")
  return()
endif()
find_program(EVOLCUSTO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT EVOLCUSTO_DPKG_BUILDFLAGS)
  message(STATUS "Debian build flags: dpkg-buildflags not found (package dpkg-dev), building without them")
  return()
endif()

function(evolcusto_dpkg_buildflags kind out)
  # Run from the source folder: the -ffile-prefix-map it gives maps that folder to "." in the binaries.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${EVOLCUSTO_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
  endif()
  separate_arguments(value UNIX_COMMAND "${value}")
  list(FILTER value EXCLUDE REGEX "^-(O[0-9sgz]?|g[0-9]?)$")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

evolcusto_dpkg_buildflags(CPPFLAGS cppflags)
evolcusto_dpkg_buildflags(CXXFLAGS cxxflags)
evolcusto_dpkg_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
set(EVOLCUSTO_DEBIAN_FLAGS_APPLIED ON)
message(STATUS "Debian build flags: ${cppflags} ${cxxflags}; link: ${ldflags}")
