# One static library per folder; sources are found by glob so that adding a class
# needs no edit here.
function(bird_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${dir})
endfunction()

# One GoogleTest program per library, registered with CTest.
macro(bird_test_program name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock bird_test_main)
endmacro()

function(bird_test name dir)
  bird_test_program(${name} ${dir} ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# Tests that measure against the wall clock (real-time audio recordings) run
# alone, so that the rest of the suite's load cannot stretch their timing.
# FILTER is a GoogleTest filter naming them; the program's other tests stay
# parallel.
function(bird_test_with_serial name dir filter)
  bird_test_program(${name} ${dir} ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${filter}" PROPERTIES TIMEOUT 300)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}" PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endfunction()

# A libFuzzer target; `./test` replays its corpus, scripts/fuzz runs it for longer.
function(bird_fuzzer name src)
  if(BIRD_FUZZ)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
    add_test(NAME ${name}_replay COMMAND ${name} -runs=0 ${corpus})
    set_tests_properties(${name}_replay PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Fails the configure step when TARGET links, directly or through the
# libraries it links, a library built from one of the FOLDERS (relative to
# the project root): keeps a lower layer from reaching up into a higher one.
function(bird_forbid_links target)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(dir ${current} SOURCE_DIR)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
    foreach(folder ${ARGN})
      if(dir STREQUAL folder OR dir MATCHES "^${folder}/")
        message(FATAL_ERROR "${target} links ${current} from ${dir}; it may not depend on ${folder}/")
      endif()
    endforeach()
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(more ${current} ${property})
      if(more)
        list(APPEND links ${more})
      endif()
    endforeach()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
endfunction()
