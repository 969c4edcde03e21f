# The Debian changelog of the packages: the hand-written history (debian/changelog.in, newest entry first)
# and, when the package version being built is newer than its top entry, an entry for that version on top,
# so the changelog always follows the version without a source edit. The entry's date is the last
# commit's (or SOURCE_DATE_EPOCH's), so two builds of one commit make the same file.
function(evolcusto_debian_changelog template output)
  configure_file(${template} ${output}.history @ONLY)
  file(STRINGS ${output}.history first LIMIT_COUNT 1)
  if(NOT first MATCHES "^evolcusto \\(([^)]+)\\) ")
    message(FATAL_ERROR "${template}: the first line is not a changelog entry's: '${first}'")
  endif()
  set(top ${CMAKE_MATCH_1})
  file(READ ${output}.history history)
  if(top STREQUAL EVOLCUSTO_DEB_VERSION)
    file(CONFIGURE OUTPUT ${output} CONTENT "${history}" @ONLY)
    return()
  endif()
  execute_process(COMMAND dpkg --compare-versions ${EVOLCUSTO_DEB_VERSION} gt ${top} RESULT_VARIABLE older)
  if(NOT older EQUAL 0)
    message(FATAL_ERROR "The package version ${EVOLCUSTO_DEB_VERSION} is not newer than the changelog's "
                        "${top} (${template}): raise EVOLCUSTO_DEB_RELEASE or the project version")
  endif()
  if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git)
    if(git EQUAL 0 AND epoch MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    endif()
  endif()
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  if(top MATCHES "^${PROJECT_VERSION}-")
    set(what "Debian release ${EVOLCUSTO_DEB_RELEASE} of version ${PROJECT_VERSION}, built from the same source.")
  else()
    set(what "Version ${PROJECT_VERSION}, Debian release ${EVOLCUSTO_DEB_RELEASE}.")
  endif()
  file(CONFIGURE OUTPUT ${output} @ONLY CONTENT
"evolcusto (${EVOLCUSTO_DEB_VERSION}) bookworm; urgency=medium

  * ${what}

 -- ${EVOLCUSTO_DEB_MAINTAINER}  ${date}

${history}")
endfunction()
