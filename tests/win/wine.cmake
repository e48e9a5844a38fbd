# The Windows programs' suites under Wine, on the display (Xvfb when
# headless), one scratch prefix per suite. Included from tests/; the programs
# are those that cmake/windows-builds.cmake builds from the top folder.

# quarvel_wine_prefix(NAME SCRIPT FIXTURE ARGS...): the tests NAME.prefix.up
# and NAME.prefix.down that make and remove the suite's scratch prefix
# ("SCRIPT ARGS... up" and "... down"), as the set-up and clean-up of FIXTURE.
# quarvel_wine_cases(SCRIPT OUT): the cases that "SCRIPT cases" lists.
function(quarvel_wine_prefix name script fixture)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${script}")
  add_test(NAME ${name}.prefix.up COMMAND bash "${script}" ${ARGN} up)
  add_test(NAME ${name}.prefix.down COMMAND bash "${script}" ${ARGN} down)
  set_tests_properties(${name}.prefix.up PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 300)
  set_tests_properties(${name}.prefix.down PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
endfunction()
function(quarvel_wine_cases script out)
  execute_process(COMMAND bash "${script}" cases
    OUTPUT_VARIABLE cases OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" cases "${cases}")
  set(${out} ${cases} PARENT_SCOPE)
endfunction()

# The 32-bit bridge against Wine's registry, without a display.
if(QUARVEL_WIN32_BUILD)
  set(wine_bridge "${CMAKE_CURRENT_LIST_DIR}/wine_bridge.sh")
  set(wine_args "${CMAKE_CURRENT_BINARY_DIR}/wineprefix" "${QUARVEL_WIN32_BUILD}/tests/win")
  quarvel_wine_prefix(wine "${wine_bridge}" wineprefix ${wine_args})
  quarvel_wine_cases("${wine_bridge}" wine_cases)
  foreach(case IN LISTS wine_cases)
    add_test(NAME wine.${case} COMMAND bash "${wine_bridge}" ${wine_args} ${case})
    # The cases share the prefix's registry, so they run one at a time.
    set_tests_properties(wine.${case} PROPERTIES
      FIXTURES_REQUIRED wineprefix RESOURCE_LOCK wineprefix TIMEOUT 120)
  endforeach()

  # The whole 32-bit program, with a stand-in runtime.
  if(QUARVEL_WIN32_PROGRAM)
    set(wine_app "${CMAKE_CURRENT_LIST_DIR}/wine_app.sh")
    set(wine_app_args "${CMAKE_CURRENT_BINARY_DIR}/wineprefix-app" "${QUARVEL_WIN32_BUILD}")
    quarvel_wine_prefix(wine.app "${wine_app}" wineappprefix ${wine_app_args})
    quarvel_wine_cases("${wine_app}" wine_app_cases)
    foreach(case IN LISTS wine_app_cases)
      add_test(NAME wine.app.${case} COMMAND bash "${wine_app}" ${wine_app_args} ${case})
      # One display and one registry: one case at a time.
      set_tests_properties(wine.app.${case} PROPERTIES
        FIXTURES_REQUIRED wineappprefix RESOURCE_LOCK wineappprefix TIMEOUT 120)
    endforeach()
    # The installer's case installs the program and removes it.
    set_tests_properties(wine.app.msi-installs-and-starts PROPERTIES TIMEOUT 300)
  else()
    add_test(NAME wine.app.absent COMMAND sh -c
      "echo 'no Windows toolkit (scripts/build-win-toolkit.sh): Quarvel.exe was neither built nor tested'; exit 77")
    set_tests_properties(wine.app.absent PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endif()

# The 64-bit program with real Java runtimes: every case with the first
# pinned runtime, these with each later one.
set(win64_later_runtime_cases command-line-pdf open-url close-button-destroys-vm)
if(QUARVEL_WIN64_SKIP)
  add_test(NAME wine64.absent COMMAND sh -c "echo '${QUARVEL_WIN64_SKIP}'; exit 77")
  set_tests_properties(wine64.absent PROPERTIES SKIP_RETURN_CODE 77)
elseif(QUARVEL_WIN64_JAVA_MAJORS)
  set(runtimes "")
  foreach(major IN LISTS QUARVEL_WIN64_JAVA_MAJORS)
    if(QUARVEL_WIN64_JAVA_${major})
      list(APPEND runtimes "${QUARVEL_WIN64_JAVA_${major}}")
    else()
      add_test(NAME wine64.java${major}.absent COMMAND sh -c
        "echo 'no Java ${major} for 64-bit Windows (scripts/fetch-win-java.sh): its cases were not run'; exit 77")
      set_tests_properties(wine64.java${major}.absent PROPERTIES SKIP_RETURN_CODE 77)
    endif()
  endforeach()
  if(runtimes)
    set(wine_java "${CMAKE_CURRENT_LIST_DIR}/wine_java.sh")
    set(wine_java_prefix "${CMAKE_CURRENT_BINARY_DIR}/wineprefix-java")
    set(wine_java_env
      "QUARVEL_STAGE=${QUARVEL_STAGE_DIR};QUARVEL_FIXTURES=${QUARVEL_FIXTURES};EXTRACTTEXT=$<TARGET_FILE:extracttext>;HTTPSERVE=$<TARGET_FILE:httpserve>")
    # One scratch 64-bit prefix (about 1.2 GB) holding every runtime, for all
    # the cases, removed after them.
    string(REPLACE ";" ":" runtimes_arg "${runtimes}")
    quarvel_wine_prefix(wine64 "${wine_java}" winejavaprefix
      "${wine_java_prefix}" "${QUARVEL_WIN64_BUILD}" "${runtimes_arg}")
    set_tests_properties(wine64.prefix.up wine64.prefix.down PROPERTIES ENVIRONMENT "${wine_java_env}")
    quarvel_wine_cases("${wine_java}" wine_java_cases)
    list(GET QUARVEL_WIN64_JAVA_MAJORS 0 first_major)
    foreach(major IN LISTS QUARVEL_WIN64_JAVA_MAJORS)
      if(NOT QUARVEL_WIN64_JAVA_${major})
        continue()
      endif()
      set(cases ${win64_later_runtime_cases})
      if(major EQUAL first_major)
        set(cases ${wine_java_cases})
      endif()
      foreach(case IN LISTS cases)
        add_test(NAME wine64.java${major}.${case}
          COMMAND bash "${wine_java}" "${wine_java_prefix}" "${QUARVEL_WIN64_BUILD}"
                  "${QUARVEL_WIN64_JAVA_${major}}" ${case})
        # One display, one clipboard and one registry: one case at a time.
        set_tests_properties(wine64.java${major}.${case} PROPERTIES
          ENVIRONMENT "${wine_java_env}"
          FIXTURES_REQUIRED winejavaprefix RESOURCE_LOCK winejavaprefix TIMEOUT 180)
      endforeach()
    endforeach()
    # That one waits out the engine's deadline on a document that never ends.
    if(TEST wine64.java${first_major}.deadline-then-next)
      set_tests_properties(wine64.java${first_major}.deadline-then-next PROPERTIES TIMEOUT 360)
    endif()
    # The installer's cases install and remove it, one of them twice over.
    foreach(case IN ITEMS msi-installs-and-opens-from-another-folder msi-uninstall-leaves-nothing
                          msi-replaces-an-older-one)
      if(TEST wine64.java${first_major}.${case})
        set_tests_properties(wine64.java${first_major}.${case} PROPERTIES TIMEOUT 420)
      endif()
    endforeach()
  endif()
endif()

# Registered from tests/, beside its other tests: the suite's label goes to
# its own alone.
get_property(wine_tests DIRECTORY PROPERTY TESTS)
list(FILTER wine_tests INCLUDE REGEX "^wine")
if(wine_tests)
  set_tests_properties(${wine_tests} PROPERTIES LABELS wine)
endif()
