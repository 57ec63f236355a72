# What `cmake --install` puts where: the BL library with its SONAME links, the host program, the
# stand-ins of the engine libraries it runs with, the entry header a host includes, the shipped
# configuration, and a CMake package and a pkg-config file for hosts built elsewhere.
#
#   <prefix>/lib/libqz_bl_sh.so.1.0, .so.1, .so     (CMAKE_INSTALL_LIBDIR)
#   <prefix>/lib/libqz_pellium_client_sh.so, ...    the stand-ins and their control library
#   <prefix>/bin/qz_host
#   <prefix>/include/qz_bl/PelliumBL.h
#   <prefix>/etc/qz_bl/qz_vorel.ini, qz_deploy.json (CMAKE_INSTALL_SYSCONFDIR)
#   <prefix>/lib/cmake/qz_bl/qz_blConfig.cmake      target qz_bl::qz_bl_sh
#   <prefix>/lib/pkgconfig/qz_bl.pc
#
# Installed objects find each other through $ORIGIN run paths, so a prefix can be moved.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(NOT TARGET qz_bl_sh)
  return()
endif()

file(RELATIVE_PATH qz_bin_to_lib
     "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")

set_target_properties(qz_bl_sh PROPERTIES
  VERSION ${PROJECT_VERSION}
  INSTALL_RPATH "$ORIGIN")
install(TARGETS qz_bl_sh
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development)

foreach(standin qz_pellium_client_sh qz_pos_sh qz_pellium_window_sh qz_dbu_sh qz_platform_control)
  if(TARGET ${standin})
    set_target_properties(${standin} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${standin} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()

if(TARGET qz_host)
  set_target_properties(qz_host PROPERTIES INSTALL_RPATH "$ORIGIN/${qz_bin_to_lib}")
  install(TARGETS qz_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/main/include/qz_bl/PelliumBL.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qz_bl COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/etc/qz_vorel.ini ${PROJECT_SOURCE_DIR}/etc/qz_deploy.json
        DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/qz_bl)
# The announcement scripts the shipped configuration names, beside it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/etc/tts DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/qz_bl
        FILES_MATCHING PATTERN "*.lua")

set(QZ_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qz_bl)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/install/qz_blConfig.cmake.in
  ${PROJECT_BINARY_DIR}/install/qz_blConfig.cmake
  INSTALL_DESTINATION ${QZ_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_BINDIR
            CMAKE_INSTALL_SYSCONFDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/install/qz_blConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/install/qz_blConfig.cmake
              ${PROJECT_BINARY_DIR}/install/qz_blConfigVersion.cmake
        DESTINATION ${QZ_INSTALL_CMAKEDIR} COMPONENT Development)

# pkg-config paths from the file's own folder, so that the prefix can be chosen at install time
# (cmake --install --prefix) or moved afterwards.
file(RELATIVE_PATH qz_pc_to_prefix "/qz/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/qz")
string(REGEX REPLACE "/$" "" qz_pc_to_prefix "${qz_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/install/qz_bl.pc.in ${PROJECT_BINARY_DIR}/install/qz_bl.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/install/qz_bl.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

# The install checked: into a scratch prefix, with a tiny host built against it. Not in
# sanitizer or fuzz builds, whose library needs its runtime loaded first.
if(NOT QZ_SANITIZE AND NOT QZ_FUZZ AND TARGET qz_host)
  add_test(NAME InstallTree.InstallsAndBuildsAHostAgainstIt
           COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${PROJECT_BINARY_DIR}/install-test
                   -DSOURCE=${PROJECT_SOURCE_DIR}/cmake/install -P ${PROJECT_SOURCE_DIR}/cmake/install/InstallTest.cmake)
  set_tests_properties(InstallTree.InstallsAndBuildsAHostAgainstIt PROPERTIES TIMEOUT 300)
endif()
