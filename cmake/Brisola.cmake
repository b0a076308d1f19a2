# brisola_library(NAME folder DEPS ... [EXCLUDE sub/folder ...]): one static
# library per source folder, made of every .cpp/.h in it (sub-folders
# included, but for the EXCLUDEd ones, which build targets of their own), so
# new files need no edit here.
function(brisola_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Left-out folders are compared as path prefixes, never as patterns: the
  # checkout's path may hold any character ("c++", "brisola (Kopie)").
  foreach(sub IN LISTS ARG_EXCLUDE)
    set(prefix "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
    string(LENGTH "${prefix}" prefix_length)
    set(kept)
    foreach(src IN LISTS srcs)
      string(SUBSTRING "${src}" 0 ${prefix_length} head)
      if(NOT head STREQUAL prefix)
        list(APPEND kept "${src}")
      endif()
    endforeach()
    set(srcs ${kept})
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// empty until the folder has sources\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  # With Ninja, moc's own dependency file only knows the headers it saw last
  # time: a header added later (found by the glob) would never be moc'ed in an
  # existing build tree. Listing the sources makes the autogen step rerun.
  set_target_properties(${name} PROPERTIES AUTOGEN_TARGET_DEPENDS "${srcs}")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_definitions(${name} PUBLIC
    BRISOLA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    BRISOLA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    BRISOLA_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    BRISOLA_BUILD_NUMBER=${BRISOLA_BUILD_NUMBER}
    BRISOLA_VERSION_TEXT="${PROJECT_VERSION}")
endfunction()

# Where the test peers keep their state and their Unix sockets: a folder of
# this build tree's own under /tmp, whose path is short whatever the build
# folder's (a socket's path holds at most 107 bytes).
execute_process(COMMAND id -u OUTPUT_VARIABLE brisola_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
string(MD5 brisola_tree "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${brisola_tree}" 0 10 brisola_tree)
set(BRISOLA_PEER_STATE /tmp/brisola-peers-${brisola_uid}-${brisola_tree})

# What a developer's shell may hold that would change a test's result: its
# printer choice, its proxies (every peer is on loopback), and Qt's scale,
# font DPI, style, platform theme and input method. No test or peer sees
# them; tests/support/TestMain.cpp clears the same list when an executable
# is run by hand. A test about one of them sets it itself.
set(BRISOLA_SHELL_VARIABLES PRINTER LPDEST
    http_proxy https_proxy ftp_proxy all_proxy no_proxy HTTP_PROXY HTTPS_PROXY FTP_PROXY ALL_PROXY NO_PROXY
    QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING
    QT_SCALE_FACTOR_ROUNDING_POLICY QT_USE_PHYSICAL_DPI QT_FONT_DPI QT_DEVICE_PIXEL_RATIO
    QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME QT_IM_MODULE)

# brisola_test_env(VAR fixtures...): the environment every test runs in,
# whatever the shell's: VAR for ENVIRONMENT, VAR_unset for
# ENVIRONMENT_MODIFICATION (see brisola_test_world). Its locale and time zone
# are set, the shell's variables above are removed. Printing reaches only a
# private cupsd the test names in FIXTURES (tests/peers/cupsd.cmake); a test
# that names none gets CUPS pointed at no server and at a settings folder
# that does not exist, so neither the machine's queues and default printer
# nor anything the test does (a printer choice, a job) crosses with the
# machine's printing system. BRISOLA_PEERS names the peers the test needs,
# which it checks before its first case.
function(brisola_test_env var)
  set(envs LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= TZ=UTC
           BRISOLA_PEER_DIR=${BRISOLA_PEER_STATE}
           CUPS_SERVER=${BRISOLA_PEER_STATE}/no-cupsd/cups.sock
           CUPS_SERVERROOT=${BRISOLA_PEER_STATE}/no-cupsd/etc)
  foreach(f IN LISTS ARGN)
    if(f MATCHES "^cupsd")
      list(FILTER envs EXCLUDE REGEX "^CUPS_SERVER")
      list(APPEND envs CUPS_SERVER=${BRISOLA_PEER_STATE}/${f}/cups.sock
                       CUPS_SERVERROOT=${BRISOLA_PEER_STATE}/${f}/etc)
    endif()
  endforeach()
  if(ARGN)
    string(JOIN "," peers ${ARGN})
    list(APPEND envs BRISOLA_PEERS=${peers})
  endif()
  set(unset)
  foreach(v IN LISTS BRISOLA_SHELL_VARIABLES)
    list(APPEND unset "${v}=unset:")
  endforeach()
  set(${var} ${envs} PARENT_SCOPE)
  set(${var}_unset ${unset} PARENT_SCOPE)
endfunction()

# brisola_test_world(TEST envs unset): gives TEST the environment that
# brisola_test_env made.
function(brisola_test_world test envs unset)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${envs}" ENVIRONMENT_MODIFICATION "${unset}")
endfunction()

# brisola_whole_test(NAME timeout envs unset labels fixtures locks): the
# executable NAME run whole as test NAME.whole (see brisola_test).
function(brisola_whole_test name timeout envs unset labels fixtures locks)
  add_test(NAME ${name}.whole COMMAND ${name} --gtest_shuffle)
  math(EXPR whole_timeout "${timeout} * 5")
  set_tests_properties(${name}.whole PROPERTIES TIMEOUT ${whole_timeout} LABELS "whole;${labels}")
  brisola_test_world(${name}.whole "${envs}" "${unset}")
  if(fixtures)
    set_tests_properties(${name}.whole PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
  if(locks)
    set_tests_properties(${name}.whole PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
endfunction()

# brisola_test(NAME SOURCES ... LIBS ... [FIXTURES ...] [LOCKS ...] [LABELS ...])
# One GoogleTest executable; each test case runs as its own CTest test (its own
# process, so its own temporary home, see tests/support/TestMain.cpp). Once
# more the executable runs whole, every case in one process in shuffled order
# (test NAME.whole, label "whole"), with the same peers: a case that leaves
# state behind for the next fails there. The order's seed is
# GTEST_RANDOM_SEED from the environment (scripts/test sets and prints it);
# without it Google Test picks one and prints it.
function(brisola_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;FIXTURES;LOCKS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE brisola_testsupport ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  brisola_test_env(envs ${ARG_FIXTURES})
  list(APPEND envs QT_QPA_PLATFORM=offscreen BRISOLA_PLUGIN_DIR=${BRISOLA_PLUGIN_DIR}
                   BRISOLA_CREDENTIAL_STORE=memory ${ARG_ENV})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # List-valued properties do not survive gtest_discover_tests' PROPERTIES
  # (its lists are flattened), so a second include file, read after the
  # discovered tests, sets them on every test of this executable.
  set(script "foreach(t IN LISTS ${name}_TESTS)\n")
  string(APPEND script "  set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT \"${envs}\"\n")
  string(APPEND script "                       ENVIRONMENT_MODIFICATION \"${envs_unset}\")\n")
  if(ARG_LABELS)
    string(APPEND script "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${ARG_LABELS}\")\n")
  endif()
  if(ARG_FIXTURES)
    string(APPEND script "  set_tests_properties(\"\${t}\" PROPERTIES FIXTURES_REQUIRED \"${ARG_FIXTURES}\")\n")
  endif()
  if(ARG_LOCKS)
    string(APPEND script "  set_tests_properties(\"\${t}\" PROPERTIES RESOURCE_LOCK \"${ARG_LOCKS}\")\n")
  endif()
  string(APPEND script "endforeach()\n")
  # The whole executable in one process, shuffled.
  brisola_whole_test(${name} "${ARG_TIMEOUT}" "${envs}" "${envs_unset}" "${ARG_LABELS}" "${ARG_FIXTURES}" "${ARG_LOCKS}")
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_props.cmake)
  file(WRITE ${props_file} "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

# brisola_xvfb_test(NAME EXECUTABLE FILTER [TIMEOUT s] [LABELS ...] [ENV ...])
# The cases of EXECUTABLE that FILTER (a --gtest_filter) names, once more on
# a real X server (xvfb-run), as the test NAME.UnderXvfb; the pictures they
# take are kept in <build>/artifacts. Secrets stay in memory there too.
function(brisola_xvfb_test name exe filter)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;ENV;FIXTURES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  brisola_test_env(envs ${ARG_FIXTURES})
  list(APPEND envs QT_QPA_PLATFORM=xcb BRISOLA_CREDENTIAL_STORE=memory ${ARG_ENV})
  add_test(NAME ${name}.UnderXvfb COMMAND xvfb-run -a $<TARGET_FILE:${exe}> --gtest_filter=${filter})
  set_tests_properties(${name}.UnderXvfb PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  brisola_test_world(${name}.UnderXvfb "${envs}" "${envs_unset}")
  if(ARG_LABELS)
    set_tests_properties(${name}.UnderXvfb PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_FIXTURES)
    set_tests_properties(${name}.UnderXvfb PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()
