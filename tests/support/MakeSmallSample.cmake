# cmake -DTOOL=<evolcusto-db> -DOUT=<small.db> -P MakeSmallSample.cmake
# Makes the small sample unless OUT is already newer than the tool; writes a temporary file first and
# renames it, so that a test never sees half a database.
if(EXISTS "${OUT}" AND "${OUT}" IS_NEWER_THAN "${TOOL}")
  message(STATUS "small sample up to date: ${OUT}")
  return()
endif()
if(NOT EXISTS "${TOOL}")
  message(FATAL_ERROR "evolcusto-db not built: ${TOOL}")
endif()
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(tmp "${OUT}.tmp")
execute_process(COMMAND "${TOOL}" create --sample small --replace "${tmp}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${tmp}" "${tmp}-wal" "${tmp}-shm")
  message(FATAL_ERROR "evolcusto-db create --sample small failed (${rc})")
endif()
file(RENAME "${tmp}" "${OUT}")
