# CPack post-build step for the -dbgsym packages (.ddeb) of CMake 3.25's DEB generator, which lists
# absolute build paths in their md5sums and gives them no documentation folder. Each is unpacked, its
# md5sums rewritten with the installed paths, given the link /usr/share/doc/PKG-dbgsym -> PKG that
# debhelper gives its own debug packages (the copyright and changelog of the package they belong to), and
# packed again.
find_program(dpkg_deb NAMES dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${dpkg_deb} -R "${package}" "${tree}" RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -R ${package}: ${error}")
  endif()
  file(STRINGS "${tree}/DEBIAN/control" name REGEX "^Package: ")
  string(REGEX REPLACE "^Package: " "" name "${name}")
  string(REGEX REPLACE "-dbgsym$" "" owner "${name}")

  file(STRINGS "${tree}/DEBIAN/md5sums" sums)
  set(fixed "")
  foreach(line IN LISTS sums)
    string(REGEX REPLACE "^([0-9a-f]+)  .*-dbgsym/(usr/.*)$" "\\1  \\2" line "${line}")
    string(APPEND fixed "${line}\n")
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${fixed}")

  file(MAKE_DIRECTORY "${tree}/usr/share/doc")
  file(CREATE_LINK "${owner}" "${tree}/usr/share/doc/${name}" SYMBOLIC)

  execute_process(COMMAND ${dpkg_deb} --root-owner-group -Zxz -b "${tree}" "${package}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -b ${package}: ${error}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
