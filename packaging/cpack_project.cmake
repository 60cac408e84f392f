# Read by CPack before it builds the package: the files' times and the archives' are
# SOURCE_DATE_EPOCH, the sources' date found at configure time, unless the caller set one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_DBTOOLS_SOURCE_DATE_EPOCH}")
endif()
