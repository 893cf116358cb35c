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

# CTest runs a test program in SHARDS processes, each running one run of
# consecutive tests in the program's order (BIRD_TEST_PART, read by the tests'
# main), so that a program's start-up (the sanitizers' runtime, the loader,
# the environments) is paid once a shard rather than once a test, and its
# shards still run side by side. The tests are NAME-1-of-N ... (NAME is the
# program unless given); a failing shard's output starts with its failures
# (tests/support/failures-first).
# FILTER keeps a GoogleTest filter, SERIAL runs the shards alone, COST ranks
# the shards for CTest's first run (longest first).
function(bird_test_shards program shards)
  cmake_parse_arguments(arg "SERIAL" "NAME;FILTER;COST" "" ${ARGN})
  set(label ${program})
  if(arg_NAME)
    set(label ${arg_NAME})
  endif()
  set(args)
  if(arg_FILTER)
    set(args --gtest_filter=${arg_FILTER})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test ${label}-${number}-of-${shards})
    add_test(NAME ${test} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/failures-first $<TARGET_FILE:${program}> ${args})
    set_tests_properties(${test} PROPERTIES TIMEOUT 1500
                         ENVIRONMENT "BIRD_TEST_PART=${number}/${shards}")
    if(arg_SERIAL)
      set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(arg_COST)
      set_tests_properties(${test} PROPERTIES COST ${arg_COST})
    endif()
  endforeach()
endfunction()

# bird_test(NAME DIR LIBRARIES...): the program in 4 shards; a program whose
# tests take longer sets its own with bird_test_shards after bird_test_program.
function(bird_test name dir)
  bird_test_program(${name} ${dir} ${ARGN})
  bird_test_shards(${name} 4)
endfunction()

# Tests that measure against the wall clock (real-time audio recordings) run
# alone, so that the rest of the suite's load cannot stretch their timing.
# FILTER is a GoogleTest filter naming them; the program's other tests stay
# parallel.
function(bird_test_with_serial name dir filter)
  bird_test_program(${name} ${dir} ${ARGN})
  bird_test_shards(${name} 4 FILTER "-${filter}")
  bird_test_shards(${name} 1 NAME ${name}-serial FILTER "${filter}" SERIAL)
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

# Unity builds: a target's C++ sources are compiled a few at a time, each
# batch one generated file that includes its members by their path from the
# project root. The root is on the batches' include path, so the generated
# files read the same in every clone and a compiler cache shared between
# clones finds them. Batches follow the sources' sorted order, so an edit to
# one file recompiles its batch only.
option(BIRD_UNITY "Compile each target's sources in batches of several files" ON)
set(BIRD_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

function(bird_unity target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY)$")
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(members)
  foreach(src ${srcs})
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} NORMALIZE inside)
    get_source_file_property(alone ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(inside AND NOT alone)
      list(APPEND members ${path})
    endif()
  endforeach()
  if(NOT members)
    return()
  endif()
  list(REMOVE_DUPLICATES members)
  list(SORT members)
  list(LENGTH members total)
  math(EXPR last "${total} - 1")
  set(batches)
  set(index 0)
  foreach(first RANGE 0 ${last} ${BIRD_UNITY_BATCH})
    list(SUBLIST members ${first} ${BIRD_UNITY_BATCH} batch_members)
    set(content "// Generated: one unity batch of ${target}.\n")
    foreach(path ${batch_members})
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(batch ${binary_dir}/unity/${target}/${index}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "${content}")
    list(APPEND batches ${batch})
    math(EXPR index "${index} + 1")
  endforeach()
  set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# Every target defined in DIR and below it.
function(bird_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    bird_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once every target has its sources.
function(bird_unity_all)
  if(NOT BIRD_UNITY)
    return()
  endif()
  bird_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    bird_unity(${target})
  endforeach()
endfunction()

# Gives TARGET the path of PROGRAM's file as the macro NAME, read through
# birdBuildPath (tests/support/BuildPaths.h) so that the target's objects do
# not name the build folder.
function(bird_program_path target name program)
  target_compile_definitions(${target} PRIVATE
    "${name}=birdBuildPath(\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${program}>,${CMAKE_BINARY_DIR}>\")")
  target_link_libraries(${target} PRIVATE bird_build_paths)
endfunction()
