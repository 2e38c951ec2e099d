# kordane_add_test(<name> SOURCES <files...> LIBRARIES <targets...>)
#
# Builds one Qt Test binary, registers it with CTest and gives it a private
# home, data, config and temporary folder, so tests can run in parallel and
# never touch a developer's own files.
# In a sanitized build every finding ends the test; leaks are not looked
# for, as Qt and WebKit keep their singletons until the process ends.
if(KORDANE_SANITIZE)
    set(KORDANE_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# kordane_fresh_home_command(<out> <home> <command...>)
#
# The command line that empties <home>, makes its private runtime folder and
# then runs <command>: every run starts from an empty home, whatever earlier
# runs or a copied build tree left there. The runtime folder must be
# private, or Qt warns on every start.
function(kordane_fresh_home_command out home)
    set(${out} sh -c "rm -rf \"$0\" && mkdir -p \"$0/tmp\" && chmod 700 \"$0/tmp\" && exec \"$@\""
        ${home} ${ARGN} PARENT_SCOPE)
endfunction()

function(kordane_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBRARIES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(home ${CMAKE_BINARY_DIR}/tests/home/${name})
    kordane_fresh_home_command(command ${home} $<TARGET_FILE:${name}>)
    add_test(NAME ${name} COMMAND ${command})
    set(environment "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/tmp;TMPDIR=${home}/tmp;KORDANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};KORDANE_PROGRAM_DIR=${KORDANE_PROGRAM_DIR}")
    list(APPEND environment ${KORDANE_SANITIZER_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 120
        ENVIRONMENT "${environment}")
endfunction()
