# Build helpers shared by every folder.
#
# Each folder under src/ may add
#   zt_core(<name> <sources...>)  a static library zt_<name>_core with no widgets,
#                                  for logic that tests and benchmarks call directly;
#   zt_ui(<sources...>)            sources of the interface library zantiro_lib.
# zantiro_lib links every core library, so the program and widget tests see all.

set(ZT_QT_CORE_LIBS Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent)
set_property(GLOBAL PROPERTY ZT_CORE_LIBS "")

function(zt_core name)
  add_library(zt_${name}_core STATIC ${ARGN})
  target_include_directories(zt_${name}_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(zt_${name}_core PUBLIC ${ZT_QT_CORE_LIBS})
  set_property(GLOBAL APPEND PROPERTY ZT_CORE_LIBS zt_${name}_core)
endfunction()

function(zt_ui)
  target_sources(zantiro_lib PRIVATE ${ARGN})
endfunction()

# zt_test(<name> SOURCES <files...> [LIBS <libs...>])
# One QtTest executable run by ctest, offscreen, from bin/ (where res/ lives).
# Without LIBS it links the whole program library.
function(zt_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LIBS)
    set(T_LIBS zantiro_lib)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} zt_test_support Qt6::Test)
  add_dependencies(${name} zt_resources)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${ZT_BIN_DIR})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZT_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZT_BIN_DIR=${ZT_BIN_DIR}"
    TIMEOUT 300)
endfunction()
