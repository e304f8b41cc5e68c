# quenlo_add_library(NAME SOURCES ... [LIBS ...])
# A position-independent piece of the application library. Every piece is
# linked into libapp.so and, on its own, into the tests that need it. Pieces
# are static, except in a test tree built with QUENLO_SHARED_PIECES: there each
# piece is a shared library, so a test executable links in seconds and holds
# only its own code instead of a private copy of the whole application.
function(quenlo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(QUENLO_SHARED_PIECES)
    add_library(${name} SHARED ${ARG_SOURCES})
    # No <name>_EXPORTS define: the objects compile exactly as in a static
    # tree, so either tree's compiler cache serves the other.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  # A helper used by its own file alone is file-local (an unnamed namespace
  # or `static`): no two pieces can then define one name by accident.
  target_compile_options(${name} PRIVATE -Werror=missing-declarations)
  quenlo_undefined_checks(${name})
  # The application's pieces, for the check that no two define one name.
  file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(where MATCHES "^app(/|$)")
    set_property(GLOBAL APPEND PROPERTY QUENLO_APP_PIECES ${name})
  endif()
endfunction()

# Undefined behaviour stops the program like a memory error does, in the
# display-free part of a sanitized tree (see QUENLO_UNDEFINED_CHECKS).
function(quenlo_undefined_checks target)
  if(QUENLO_ASAN AND QUENLO_UNDEFINED_CHECKS)
    target_compile_options(${target} PRIVATE -fsanitize=undefined -fno-sanitize-recover=undefined)
  endif()
endfunction()

# quenlo_add_test(NAME SOURCES ... [LIBS ...] [LABELS unit|integration|ui] [DISPLAY])
# One GoogleTest executable registered with CTest. DISPLAY initialises GTK
# before the tests run and runs the executable on an Xvfb server of its own
# (tests/support/own_display.sh), so display tests can run side by side. Each
# test process gets its own HOME and XDG directories (tests/support/test_main.cc).
# PARTS splits a long executable into CTest tests NAME/1, NAME/2, ... that
# run side by side, each given one GoogleTest filter of the list.
function(quenlo_add_test name)
  cmake_parse_arguments(ARG "DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS;PARTS" ${ARGN})
  if(ARG_DISPLAY AND NOT QUENLO_DISPLAY_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quenlo_test_support ${ARG_LIBS} GTest::gmock)
  quenlo_undefined_checks(${name})
  if("quenlo_server_test_support" IN_LIST ARG_LIBS)
    quenlo_protocol_pch(${name})
  endif()
  if(ARG_DISPLAY)
    quenlo_road_pch_if_used(${name} ${ARG_SOURCES})
    # Every display test's units parse the toolkit's headers: one that takes
    # no precompiled header of its own (the fixture's, the protocol's) takes
    # the toolkit's, some two seconds of a core less a unit.
    get_target_property(reused ${name} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT reused)
      quenlo_gtkmm_pch(${name})
    endif()
  endif()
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
    # A display test's slowest pass takes some 200 s on a quiet machine and
    # three to four times that with every core busy (a CI machine may be):
    # its limit leaves that room.
    if(ARG_DISPLAY)
      set(ARG_TIMEOUT 900)
    else()
      set(ARG_TIMEOUT 300)
    endif()
  endif()
  if(QUENLO_TSAN)
    # ThreadSanitizer slows a test several times over; ctest's --timeout
    # does not reach a test that has a TIMEOUT of its own.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  set(runner)
  if(ARG_DISPLAY)
    set(runner bash ${PROJECT_SOURCE_DIR}/tests/support/own_display.sh --each)
  endif()
  set(tests)
  if(ARG_PARTS)
    set(index 0)
    foreach(filter IN LISTS ARG_PARTS)
      math(EXPR index "${index} + 1")
      add_test(NAME ${name}/${index} COMMAND ${runner} $<TARGET_FILE:${name}> --gtest_filter=${filter})
      list(APPEND tests ${name}/${index})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
    set(tests ${name})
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
  set_tests_properties(${tests} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${env}")
  if(ARG_DISPLAY)
    # The display tests take the longest: a run without timings of an
    # earlier one starts them first, so no long test is left for the end.
    set_tests_properties(${tests} PROPERTIES COST 10)
  endif()
endfunction()

# Precompiled headers shared across targets. quenlo_gtkmm_pch(TARGET)
# compiles TARGET with the one precompiled <gtkmm.h> of the tree instead of a
# copy of its own (each copy costs some fifteen seconds of a core).
# quenlo_protocol_pch(TARGET) does the same with gRPC's header and every
# service's generated stubs: the headers the data layer's stubs include
# (app/data/api/api_stubs.h), some 10 MB of generated code that every unit
# reaching them would parse again. Each is made once, position-independent
# as a library's code is (-fPIC): GCC refuses a header made with -fPIC in a
# unit compiled with -fPIE, so an executable that takes one compiles its own
# units with -fPIC too (it still links as a position-independent executable;
# the code differs only in how it reaches its own globals, which costs the
# tests nothing measurable). A target given both keeps the one given last (the
# toolkit's, after quenlo_add_test).
file(STRINGS ${PROJECT_SOURCE_DIR}/app/data/api/api_stubs.h quenlo_stub_lines
  REGEX "^#include \"quenlo/.*\\.grpc\\.pb\\.h\"")
set(QUENLO_PROTOCOL_HEADERS <grpcpp/grpcpp.h>)
foreach(line IN LISTS quenlo_stub_lines)
  string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "<\\1>" header "${line}")
  list(APPEND QUENLO_PROTOCOL_HEADERS ${header})
endforeach()

function(quenlo_shared_pch target kind)
  get_target_property(type ${target} TYPE)
  if(kind STREQUAL "road")
    set(from quenlo_road_pch_exe)
  else()
    set(from quenlo_${kind}_pch_lib)
  endif()
  # The running-application fixture's header holds the toolkit's: a target
  # that has it keeps it.
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(reused STREQUAL "quenlo_road_pch_exe")
    return()
  endif()
  if(NOT TARGET ${from})
    if(kind STREQUAL "road")
      add_executable(${from} ${PROJECT_SOURCE_DIR}/cmake/pch_main.cc)
    else()
      add_library(${from} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_main.cc)
    endif()
    set_target_properties(${from} PROPERTIES UNITY_BUILD OFF EXCLUDE_FROM_ALL ON)
    if(kind STREQUAL "gtkmm")
      target_link_libraries(${from} PRIVATE PkgConfig::GTKMM)
      target_precompile_headers(${from} PRIVATE <gtkmm.h>)
    elseif(kind STREQUAL "road")
      # Built with what a display test in the running application links, so
      # that its flags and defines (-fPIE, the sanitizer's, -pthread,
      # FMT_SHARED, NOMINMAX, GTEST_HAS_PTHREAD) are the tests' own: a
      # header made with other flags is refused (-Winvalid-pch says so).
      target_link_libraries(${from} PRIVATE quenlo_test_support quenlo_ui_test_support app_shell
        quenlo_fake_plugins quenlo_server_test_support widgets_test_support GTest::gmock)
      # Not the protocol's stubs: the fixture reaches few of them, and with
      # them the header doubles to 1.1 GB, whose loading costs each unit
      # more than the stubs it spares.
      target_precompile_headers(${from} PRIVATE <gtkmm.h> ${PROJECT_SOURCE_DIR}/tests/ui/app_road_fixture.h)
    else()
      # The units that take it are built with -pthread (GLib's and GTest's
      # flags), which defines _REENTRANT: so must the header.
      target_link_libraries(${from} PRIVATE quenlo_proto)
      target_compile_options(${from} PRIVATE -pthread)
      target_precompile_headers(${from} PRIVATE ${QUENLO_PROTOCOL_HEADERS})
    endif()
  endif()
  set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${from})
  add_dependencies(${target} ${from})
  if(type STREQUAL "EXECUTABLE")
    # An executable's units take the library's header only when compiled as
    # it was: -fPIC, given after CMake's -fPIE, which it overrides. Read from
    # the header the target keeps at the end: one that goes on to take the
    # running-application fixture's (made -fPIE) stays -fPIE.
    target_compile_options(${target} PRIVATE
      "$<$<IN_LIST:$<TARGET_PROPERTY:PRECOMPILE_HEADERS_REUSE_FROM>,quenlo_gtkmm_pch_lib;quenlo_protocol_pch_lib>:-fPIC>")
  endif()
endfunction()

function(quenlo_gtkmm_pch target)
  quenlo_shared_pch(${target} gtkmm)
endfunction()

function(quenlo_protocol_pch target)
  quenlo_shared_pch(${target} protocol)
endfunction()

# quenlo_road_pch_if_used(TARGET SOURCES...) gives a display test whose
# sources include the running-application fixture (tests/ui/app_road_fixture.h,
# directly or through a header of tests/ui that includes it) one precompiled
# header of the toolkit and the fixture with the headers of the application
# it reaches, which some thirty display tests parse whole. Only executables
# take it (a -fPIC library would need a copy of its own). A source of such a
# test compiled apart from its unity batch that does not include the fixture
# (tests/ui/runner/x_input.cc) goes without: loading the header costs more
# than such a file's own compile.
function(quenlo_road_pch_if_used target)
  get_property(headers GLOBAL PROPERTY QUENLO_ROAD_FIXTURE_HEADERS)
  if(NOT headers)
    # The headers of tests/ui that reach the fixture, to a fixed point.
    file(GLOB_RECURSE candidates RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/ui/*.h)
    set(headers tests/ui/app_road_fixture.h)
    set(grew ON)
    while(grew)
      set(grew OFF)
      foreach(candidate IN LISTS candidates)
        if(candidate IN_LIST headers)
          continue()
        endif()
        file(STRINGS ${PROJECT_SOURCE_DIR}/${candidate} includes REGEX "^#include \"tests/ui/")
        foreach(header IN LISTS headers)
          if(includes MATCHES "\"${header}\"")
            list(APPEND headers ${candidate})
            set(grew ON)
            break()
          endif()
        endforeach()
      endforeach()
    endwhile()
    set_property(GLOBAL PROPERTY QUENLO_ROAD_FIXTURE_HEADERS ${headers})
  endif()
  set(uses OFF)
  set(apart)
  foreach(source IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    file(STRINGS ${source} includes REGEX "^#include \"tests/ui/")
    set(reaches OFF)
    foreach(header IN LISTS headers)
      if(includes MATCHES "\"${header}\"")
        set(reaches ON)
        break()
      endif()
    endforeach()
    if(reaches)
      set(uses ON)
    else()
      get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
      if(skip)
        list(APPEND apart ${source})
      endif()
    endif()
  endforeach()
  if(uses)
    quenlo_shared_pch(${target} road)
    if(apart)
      set_source_files_properties(${apart} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endfunction()
