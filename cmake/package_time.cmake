# Read by cpack: the time the package's files carry.  Two builds of the same
# commit give the same bytes only when it is fixed, so where the caller set
# no SOURCE_DATE_EPOCH it is the time of the last commit, and without git
# the time of the changelog's last entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  get_filename_component(zerath_source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  execute_process(COMMAND git -C "${zerath_source}" log -1 --format=%ct
                  OUTPUT_VARIABLE zerath_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE zerath_git ERROR_QUIET)
  if(NOT zerath_git EQUAL 0 OR zerath_epoch STREQUAL "")
    execute_process(COMMAND dpkg-parsechangelog -l "${zerath_source}/share/doc/changelog" -S Timestamp
                    OUTPUT_VARIABLE zerath_epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT zerath_epoch STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${zerath_epoch}")
  endif()
endif()
