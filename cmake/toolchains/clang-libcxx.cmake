# SPDX-License-Identifier: MIT
# clang++ with LLVM's C++ library (libc++ and libc++abi) in place of GCC's.
# Every C++ library linked in must be built the same way: GoogleTest is
# built from its sources for it (scripts/cross-test) and found through
# CMAKE_PREFIX_PATH.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-stdlib=libc++")
