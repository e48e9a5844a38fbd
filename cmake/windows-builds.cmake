# The Windows programs, cross-built with MinGW-w64 beside the Linux build,
# each into a build folder of its own, when this machine has what they need
# (scripts/setup.sh --test installs the compilers and Wine; ./test.sh builds
# the toolkits and fetches the runtimes once per machine). Sets:
#   QUARVEL_WIN32_BUILD      the 32-bit build's folder, when it is built
#   QUARVEL_WIN32_PROGRAM    true when Quarvel.exe builds there too
#   QUARVEL_WIN64_BUILD      the 64-bit build's folder, when it is built
#   QUARVEL_WIN64_SKIP       why the 64-bit program is not built, if it is not
#   QUARVEL_WIN64_JAVA_MAJORS  the major versions of the pinned Java runtimes
#                            for 64-bit Windows, in the order of their pins
#   QUARVEL_WIN64_JAVA_<MAJOR> that runtime's folder, when it is at hand
include(ExternalProject)

set(QUARVEL_WIN32_BUILD "")
set(QUARVEL_WIN32_PROGRAM FALSE)
find_program(QUARVEL_MINGW32_CXX i686-w64-mingw32-g++-posix)
find_program(QUARVEL_WINE wine)
if(QUARVEL_MINGW32_CXX AND QUARVEL_WINE)
  set(QUARVEL_WIN32_BUILD "${CMAKE_BINARY_DIR}/win32")
  # Quarvel.exe builds too when the toolkit's Windows build is in its cache;
  # the bridge and the programs that test it always build.
  execute_process(
    COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/build-win-toolkit.sh" --print-prefix
    OUTPUT_VARIABLE win32_toolkit OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE win32_toolkit_missing)
  set(win32_program_args)
  if(win32_toolkit_missing EQUAL 0)
    set(QUARVEL_WIN32_PROGRAM TRUE)
    set(win32_program_args "-DwxWidgets_CONFIG_EXECUTABLE=${win32_toolkit}/bin/wx-config")
  else()
    message(STATUS "No Windows build of the toolkit: Quarvel.exe is not built (scripts/build-win-toolkit.sh)")
  endif()
  ExternalProject_Add(win32_programs
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${QUARVEL_WIN32_BUILD}"
    CMAKE_ARGS
      "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw32.cmake"
      "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
      ${win32_program_args}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endif()

# 64-bit: the program with real Java runtimes for 64-bit Windows. No 32-bit
# Windows runtime can be had here: the 32-bit program is tested with a
# stand-in.
set(QUARVEL_WIN64_BUILD "")
set(QUARVEL_WIN64_SKIP "")
set(QUARVEL_WIN64_JAVA_MAJORS "")
find_program(QUARVEL_MINGW64_CXX x86_64-w64-mingw32-g++-posix)
find_program(QUARVEL_WINE64 wine64 PATHS /usr/lib/wine)
if(NOT QUARVEL_MINGW64_CXX OR NOT QUARVEL_WINE)
  set(QUARVEL_WIN64_SKIP "no x86_64 MinGW-w64 compiler or no Wine (scripts/setup.sh --test)")
elseif(NOT QUARVEL_WINE64)
  set(QUARVEL_WIN64_SKIP "no 64-bit Wine (scripts/setup.sh --test)")
else()
  execute_process(
    COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/build-win-toolkit.sh" --host x86_64-w64-mingw32 --print-prefix
    OUTPUT_VARIABLE win64_toolkit OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE win64_toolkit_missing)
  if(NOT win64_toolkit_missing EQUAL 0)
    set(QUARVEL_WIN64_SKIP "no 64-bit Windows toolkit (scripts/build-win-toolkit.sh --host x86_64-w64-mingw32): the 64-bit Quarvel.exe was neither built nor tested")
  else()
    set(QUARVEL_WIN64_BUILD "${CMAKE_BINARY_DIR}/win64")
    ExternalProject_Add(win64_programs
      SOURCE_DIR "${CMAKE_SOURCE_DIR}"
      BINARY_DIR "${QUARVEL_WIN64_BUILD}"
      CMAKE_ARGS
        "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw64.cmake"
        "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
        "-DwxWidgets_CONFIG_EXECUTABLE=${win64_toolkit}/bin/wx-config"
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON)
    # The runtimes' versions are those pinned in scripts/win-java-runtimes.sha256.
    set(fetch_win_java "${CMAKE_SOURCE_DIR}/scripts/fetch-win-java.sh")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      "${CMAKE_SOURCE_DIR}/scripts/win-java-runtimes.sha256")
    execute_process(COMMAND bash "${fetch_win_java}" --list
      OUTPUT_VARIABLE versions OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" versions "${versions}")
    foreach(version IN LISTS versions)
      execute_process(COMMAND bash "${fetch_win_java}" --print-path ${version}
        OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE runtime_missing)
      string(REGEX REPLACE "\\..*" "" major "${version}")
      list(APPEND QUARVEL_WIN64_JAVA_MAJORS ${major})
      if(runtime_missing EQUAL 0)
        set(QUARVEL_WIN64_JAVA_${major} "${runtime}")
      endif()
    endforeach()
  endif()
endif()
