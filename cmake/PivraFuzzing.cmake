# PIVRA_FUZZ=ON (the "fuzz" preset) builds the libFuzzer programs of tests/fuzz. It instruments
# the whole build for coverage, AddressSanitizer and UndefinedBehaviorSanitizer, so it lives in
# a build folder of its own; the normal build is not affected.
option(PIVRA_FUZZ "Build the libFuzzer programs of tests/fuzz (clang with libclang-rt)" OFF)

if(PIVRA_FUZZ)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer")
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }
  ]] PIVRA_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT PIVRA_HAVE_LIBFUZZER)
    message(FATAL_ERROR "PIVRA_FUZZ needs clang with libFuzzer (Debian: clang-16 libclang-rt-16-dev)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
