# quenlo_add_library(NAME SOURCES ... [LIBS ...])
# A static, position-independent piece of the application library. Every piece
# is linked into libapp.so and, on its own, into the tests that need it.
function(quenlo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# quenlo_add_test(NAME SOURCES ... [LIBS ...] [LABELS unit|integration|ui] [DISPLAY])
# One GoogleTest executable registered with CTest. DISPLAY initialises GTK
# before the tests run and runs the executable on an Xvfb server of its own
# (tests/support/own_display.sh), so display tests can run side by side. Each
# test process gets its own HOME and XDG directories (tests/support/test_main.cc).
function(quenlo_add_test name)
  cmake_parse_arguments(ARG "DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quenlo_test_support ${ARG_LIBS} GTest::gmock)
  if(ARG_DISPLAY)
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,quenlo_ui_test_support>")
    if(NOT ARG_LABELS)
      set(ARG_LABELS ui)
    endif()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_DISPLAY)
    add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/own_display.sh --each
                                  $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(env "QUENLO_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "QUENLO_BUNDLE_DIR=${QUENLO_BUNDLE_DIR}")
  if(QUENLO_ASAN)
    # GLib's slice allocator hides blocks from AddressSanitizer. Leaks are
    # not reported: the toolkit, gRPC and the secret service keep caches for
    # the life of the process.
    list(APPEND env "G_SLICE=always-malloc"
      "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:detect_odr_violation=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${env}")
endfunction()
