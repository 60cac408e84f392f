# The time the package's files carry, SOURCE_DATE_EPOCH: the caller's when it is set, else
# the time of the commit the sources are checked out at, else the time that `git archive`
# wrote into packaging/source-date-epoch, else the date of the changelog's newest entry.
# Two builds of one commit, anywhere and at any time, so make the same package.
function(dbtools_source_date_epoch out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only a work tree of these very sources counts, not one they happen to lie inside.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${PROJECT_SOURCE_DIR}" src)
    endif()
    if(rc EQUAL 0 AND top STREQUAL src)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE rc ERROR_QUIET)
      if(rc EQUAL 0 AND epoch MATCHES "^[0-9]+$")
        set(${out} "${epoch}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/source-date-epoch epoch LIMIT_COUNT 1)
  if(epoch MATCHES "^[0-9]+$")
    set(${out} "${epoch}" PARENT_SCOPE)
    return()
  endif()
  # The changelog's signature line: " -- NAME <MAIL>  Fri, 25 Dec 2026 00:00:00 +0000".
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog signature REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${signature}")
  execute_process(COMMAND date -u -d "${date}" +%s OUTPUT_VARIABLE epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no source date: no git work tree, no packaging/source-date-epoch "
                        "written by git archive, and no date in packaging/changelog")
  endif()
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()
