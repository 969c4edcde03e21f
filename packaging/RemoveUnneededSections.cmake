# CPack pre-build step: every ELF file about to be packaged loses its .comment and .note sections (the
# compiler's and the C library's identification), as Debian's dh_strip removes them. The DEB generator
# then moves the debug symbols into the -dbgsym package and strips what is left.
find_program(objcopy NAMES objcopy REQUIRED)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND ${objcopy} --remove-section=.comment --remove-section=.note "${file}"
                    RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "objcopy ${file}: ${error}")
    endif()
  endif()
endforeach()
