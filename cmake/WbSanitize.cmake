# WB_SANITIZE: address and undefined-behaviour sanitizers over the whole tree.
# WB_FUZZ (clang only): the same, plus coverage for libFuzzer and the targets of fuzz/.
if(WB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "WB_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
  endif()
  set(WB_SANITIZE ON CACHE BOOL "" FORCE)
endif()

if(WB_SANITIZE)
  # float-cast-overflow is not part of "undefined" in GCC; any finding stops the test.
  set(WB_SANITIZERS address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${WB_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${WB_SANITIZERS})
  # For tests whose programs load system libraries with leaks of their own (an X session).
  set(WB_SANITIZER_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
endif()

if(WB_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
