# Every compile goes through compile-dated-at-start (beside this file), which
# dates the object at the moment its compile began, so that a source edited
# during a build is compiled again by the next one.
#
# Compiles also go through ccache when it is installed, set so that a clone in
# another folder finds what this one left: paths below the project root are
# made relative before hashing, and the build folder is not hashed (the debug
# information does not name it either). The cache holds the test,
# ThreadSanitizer, GCC and Release builds at once.
option(BIRD_CCACHE "Compile through ccache when it is installed" ON)
if(BIRD_CCACHE AND NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(BIRD_CCACHE_PROGRAM ccache)
  if(BIRD_CCACHE_PROGRAM)
    set(bird_launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=include_file_ctime,include_file_mtime
        "CCACHE_IGNOREOPTIONS=-fmacro-prefix-map=/*" CCACHE_MAXSIZE=12G ${BIRD_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${bird_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${bird_launcher})
  endif()
endif()
list(PREPEND CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/compile-dated-at-start)
list(PREPEND CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/compile-dated-at-start)
