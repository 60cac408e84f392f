# What `cmake --install` puts where, and the Debian package that CPack builds from it.
include(GNUInstallDirs)
# Folders made by the install get these modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(DBTOOLS_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
# The examples are data the harness runs on, not documents: Debian's minimal images leave
# /usr/share/doc out.
set(DBTOOLS_EXAMPLESDIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/examples)
set(DBTOOLS_HELPERDIR ${CMAKE_INSTALL_LIBEXECDIR}/${PROJECT_NAME})

install(TARGETS scrscan dbdef RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The harness, installed as dbdef-generate: the copy names the folder of its helper script
# relative to its own, and then runs the programs installed next to it.
file(READ ${PROJECT_SOURCE_DIR}/tools/generate.sh harness)
file(RELATIVE_PATH helpers_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/${PROJECT_NAME})
string(REPLACE "\ninstalled_helpers=\n" "\ninstalled_helpers=${helpers_from_bin}\n"
       installed_harness "${harness}")
if(installed_harness STREQUAL harness)
  message(FATAL_ERROR "tools/generate.sh lacks the line 'installed_helpers=' that the install fills in")
endif()
set(before "${installed_harness}")
string(REPLACE "\ninstalled_version=\n" "\ninstalled_version=${PROJECT_VERSION}\n"
       installed_harness "${installed_harness}")
if(installed_harness STREQUAL before)
  message(FATAL_ERROR "tools/generate.sh lacks the line 'installed_version=' that the install fills in")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/dbdef-generate "${installed_harness}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/tools/generate.sh)
install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/dbdef-generate
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/show_work_files.sh
        DESTINATION ${DBTOOLS_HELPERDIR} RENAME show-work-files)

install(FILES ${PROJECT_SOURCE_DIR}/docs/man/scrscan.1 ${PROJECT_SOURCE_DIR}/docs/man/dbdef.1
              ${PROJECT_SOURCE_DIR}/docs/man/dbdef-generate.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The documents, the Debian copyright file and changelog.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/harness.md
              ${PROJECT_SOURCE_DIR}/docs/include-file.md
              ${PROJECT_SOURCE_DIR}/docs/screen-attribute-file.md
              ${PROJECT_SOURCE_DIR}/docs/work-files.md
              ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${DBTOOLS_DOCDIR})

# The examples, file by file: what a run leaves in an example folder (last.inc) stays out.
set(example_files
    orders/screens.lst orders/CUSTSCR.ATR orders/ORDSCR.ATR orders/ORDSRCH.ATR
    shop/screens.lst shop/CLIMAIN.ATR shop/CLICONT.ATR shop/CLINOTE.ATR shop/CLISRCH.ATR
    shop/ARTMAIN.ATR shop/ARTSIZE.ATR shop/ARTSUPP.ATR shop/ARTSRCH.ATR shop/SALEHEAD.ATR
    shop/SALELINE.ATR shop/SALESRCH.ATR shop/MAINMENU.ATR)
foreach(file IN LISTS example_files)
  get_filename_component(app ${file} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/${file} DESTINATION ${DBTOOLS_EXAMPLESDIR}/${app})
endforeach()

# The changelog's newest entry must carry the project version; Debian wants it compressed
# without a timestamp.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${changelog_head}\"; its newest "
                      "entry must be for ${PROJECT_NAME} ${PROJECT_VERSION}")
endif()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${DBTOOLS_DOCDIR})

# --- the Debian package -----------------------------------------------------------------
# Reproducible: the same commit gives the same package wherever and whenever it is built.
# The files' times are the sources' date; folders get fixed modes whatever the umask
# (tools/package.sh sets the umask for the archives CPack writes); the compiler leaves
# no build path in the programs (-ffile-prefix-map, CMakeLists.txt).
include(${PROJECT_SOURCE_DIR}/packaging/source_date.cmake)
dbtools_source_date_epoch(CPACK_DBTOOLS_SOURCE_DATE_EPOCH)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the dbtools authors")
set(CPACK_PACKAGE_CONTACT "dbtools maintainers <maintainers@dbtools.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
Two text-mode tools that serve an application generator. scrscan reads the
screen attribute files of an application's data entry screens and writes the
work files; dbdef, the Database Definition Screen, lets the user arrange the
databases those screens name in levels, with screens, links, search screens
and indexes, and writes the include file that the code generator's templates
read. dbdef-generate runs both on an application folder; two example
applications are included.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian wants manual pages compressed; the plain install keeps them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/compress_man_pages.cmake)
include(CPack)
