# pivra_add_test(<name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>] [LABELS <labels...>]
#                [NEEDS_SERVICE] [ENV <VAR=value...>])
# pivra_add_test(<name> SCRIPT <file> [ARGS <arguments...>] [TIMEOUT <s>] ...)
#
# Builds one Qt Test executable and registers it with CTest. Every test runs with the
# offscreen platform, a timeout (so a test that waits on something that never answers fails
# instead of stalling the run) and a fresh temporary HOME of its own. NEEDS_SERVICE passes the path of the stand-in service
# in PIVRA_SERVICE_BIN, so the test can start its own instance on a free port. SCRIPT registers
# an executable script (run with ARGS) instead of building a test program.
function(pivra_add_test name)
  cmake_parse_arguments(T "NEEDS_SERVICE" "TIMEOUT;SCRIPT" "SOURCES;LIBS;LABELS;ENV;ARGS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_SCRIPT)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-in-temp-home.sh ${T_SCRIPT} ${T_ARGS})
  else()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-in-temp-home.sh $<TARGET_FILE:${name}>)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen" "QT_QUICK_CONTROLS_STYLE=Material"
          "PIVRA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" ${T_ENV})
  if(T_NEEDS_SERVICE AND NOT T_SCRIPT)
    add_dependencies(${name} pivra-service)
    list(APPEND env "PIVRA_SERVICE_BIN=$<TARGET_FILE:pivra-service>")
    list(APPEND T_LABELS service)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
