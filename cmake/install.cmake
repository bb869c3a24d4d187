# What `cmake --install` puts where (Debian's layout under the prefix), and
# the .deb that CPack makes of it (scripts/build-deb.sh).
include(GNUInstallDirs)

install(TARGETS zbx zbx-profiles RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The screen files, the sample door.cfg and the demo game data.
file(GLOB ZBX_SHARED_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.ans)
install(FILES ${ZBX_SHARED_FILES} ${CMAKE_SOURCE_DIR}/assets/door.cfg
              ${CMAKE_SOURCE_DIR}/assets/player.lst
              ${CMAKE_SOURCE_DIR}/assets/profile.lst
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zbx)
install(FILES ${CMAKE_BINARY_DIR}/man/zbx.1.gz ${CMAKE_BINARY_DIR}/man/zbx-profiles.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian wants copyright beside the docs and the changelog compressed with
# no time stamp inside (changelog.gz: the package is its own upstream).
set(ZBX_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${ZBX_CHANGELOG}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${ZBX_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(changelog ALL DEPENDS ${ZBX_CHANGELOG})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/bbs-recipes.md
              ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${ZBX_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What a sysop copies to hook the door up: xinetd, systemd, sshd, ENiGMA½
# and Synchronet entries and their wrapper scripts (docs/bbs-recipes.md).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        USE_SOURCE_PERMISSIONS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zbx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT
    "Zembrayl profile door authors <maintainers@users.noreply.c-seed-2e7648f8.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS door for player profiles of a space game")
# CPack puts the summary first and indents these lines itself.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Zembrayl 32 bit IGM - Profile: a BBS starts the door for one caller, who"
  "pages through every player's profile and writes their own, in a store all"
  "nodes share. It reads the common drop files (DOOR32.SYS, DOOR.SYS,"
  "DORINFOx.DEF, EXITINFO.BBS, CHAIN.TXT, SFDOORS.DAT, CALLINFO.BBS), talks"
  "to the caller over a telnet socket, a terminal or serial line, or standard"
  "input/output, and shows the sysop a console with sysop keys."
  "."
  "zbx-profiles lists, removes, renames, exports, imports and checks the"
  "shared profiles safely while callers are on.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Directories owned by the system are not the package's to create.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
