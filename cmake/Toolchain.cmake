# Compiler settings shared by every target: warnings, sanitizers, ccache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

set(PX_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined | thread | empty")

add_compile_options(-Wall -Wextra)
if(PX_SANITIZE)
  add_compile_options(-fsanitize=${PX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${PX_SANITIZE})
endif()

# libFuzzer only steers by the coverage it sees: every library and program of a libFuzzer build
# carries the coverage hooks, the fuzz harnesses alone link libFuzzer's main (px_add_fuzz).
option(PX_LIBFUZZER "Build fuzz targets with libFuzzer (clang only)" OFF)
if(PX_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PX_LIBFUZZER needs clang (use the fuzz preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
