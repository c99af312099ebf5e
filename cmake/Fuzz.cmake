# -DLEDGERLY_FUZZ=ON (with clang, in a build folder of its own): every target
# is built with AddressSanitizer and UndefinedBehaviorSanitizer for libFuzzer,
# and the fuzz targets of tests/fuzz are added. scripts/fuzz.sh does all this.
option(LEDGERLY_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(LEDGERLY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LEDGERLY_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/fuzz ${CMAKE_BINARY_DIR}/fuzz)
endif()
