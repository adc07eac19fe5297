# Build-wide checks switched on by options: warnings as errors (CI) and the
# sanitizer build.  Both apply to every target, tests included.
if(KV_WERROR)
  add_compile_options(-Werror)
endif()

if(KV_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KV_SANITIZE needs GCC or Clang")
  endif()
  # Undefined behaviour stops the program at the first report instead of
  # printing and carrying on, so a test cannot pass over it.
  set(_kv_san -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(${_kv_san})
  # GCC's flow analysis sees through the instrumentation poorly and reports
  # maybe-uninitialized inside the standard library; the normal build keeps
  # the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()
