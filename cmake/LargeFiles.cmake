# SPDX-License-Identifier: MIT
# 64-bit file offsets, inode numbers and times in every build. A 32-bit
# system's C library otherwise gives open() and stat() 32-bit fields: a
# league beyond 2 GiB then fails to open with EOVERFLOW before the program
# can say what is wrong with it, and on a file system with 64-bit inode
# numbers (XFS, btrfs) every stat fails the same way. On 64-bit systems the
# definitions change nothing. 64-bit time_t needs a C library that offers it
# (glibc 2.34 or later); where the definition is honoured, it is set.
include(CheckCXXSourceCompiles)

add_compile_definitions(_FILE_OFFSET_BITS=64)

set(CMAKE_REQUIRED_DEFINITIONS -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("
#include <ctime>
static_assert(sizeof(std::time_t) >= 8, \"32-bit time\");
int main() { return 0; }" QUILLMOOR_HAS_TIME_BITS_64)
unset(CMAKE_REQUIRED_DEFINITIONS)
unset(CMAKE_REQUIRED_QUIET)
if(QUILLMOOR_HAS_TIME_BITS_64)
  add_compile_definitions(_TIME_BITS=64)
endif()
