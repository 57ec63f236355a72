# Installs the built tree into a fresh prefix, checks the layout, builds a tiny host against
# the installed CMake package and the pkg-config file, runs it, and runs the installed host.
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -DSOURCE=<this folder> -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

file(GLOB libdirs LIST_DIRECTORIES true ${prefix}/lib ${prefix}/lib/*-linux-gnu)
set(libdir "")
foreach(dir IN LISTS libdirs)
  if(EXISTS ${dir}/libqz_bl_sh.so.1.0)
    set(libdir ${dir})
  endif()
endforeach()
if(NOT libdir)
  message(FATAL_ERROR "libqz_bl_sh.so.1.0 not installed under ${prefix}/lib")
endif()
foreach(link libqz_bl_sh.so libqz_bl_sh.so.1)
  if(NOT IS_SYMLINK ${libdir}/${link})
    message(FATAL_ERROR "${libdir}/${link} is not a link")
  endif()
endforeach()
foreach(file ${libdir}/libqz_pellium_client_sh.so ${libdir}/libqz_pos_sh.so
             ${libdir}/libqz_pellium_window_sh.so ${libdir}/libqz_platform_control_sh.so
             ${libdir}/libqz_dbu_sh.so
             ${prefix}/bin/qz_host ${prefix}/include/qz_bl/PelliumBL.h
             ${prefix}/etc/qz_bl/qz_vorel.ini ${prefix}/etc/qz_bl/qz_deploy.json
             ${prefix}/etc/qz_bl/tts/warnings_eng_USA.lua ${prefix}/etc/qz_bl/tts/english_warnings.lua
             ${prefix}/etc/qz_bl/tts/traffic_eng_USA.lua ${prefix}/etc/qz_bl/tts/english_traffic.lua
             ${libdir}/cmake/qz_bl/qz_blConfig.cmake ${libdir}/cmake/qz_bl/qz_blConfigVersion.cmake
             ${libdir}/pkgconfig/qz_bl.pc)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The CMake package.
run(${CMAKE_COMMAND} -S ${SOURCE}/tinyhost -B ${WORK}/host -G Ninja -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK}/host)
run(${WORK}/host/tiny_host)
if(NOT run_output MATCHES "BL created and released")
  message(FATAL_ERROR "tiny_host said: ${run_output}")
endif()

# The pkg-config file, with the installed library found through the link's run path.
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(PKG_CONFIG)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${libdir}/pkgconfig
                          ${PKG_CONFIG} --cflags --libs qz_bl
                  RESULT_VARIABLE result OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know qz_bl")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(c++ -std=c++17 ${SOURCE}/tinyhost/main.cpp ${flags} -Wl,-rpath,${libdir} -o ${WORK}/pc_host)
  run(${WORK}/pc_host)
endif()

# The installed host finds its library and configuration in the prefix: a missing deploy script
# is its start failure (status 2), with the reason.
execute_process(COMMAND ${prefix}/bin/qz_host --config+=${prefix}/etc/qz_bl/qz_vorel.ini
                        --bl.deploy=${WORK}/none.json --interface.json_port=0
                        --main.PersistencyPath=${WORK}/persist
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT result EQUAL 2 OR NOT "${out}${err}" MATCHES "not loaded")
  message(FATAL_ERROR "installed qz_host: ${result}\n${out}\n${err}")
endif()
message(STATUS "installed into ${prefix} and built a host against it")
