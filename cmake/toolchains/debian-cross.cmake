# SPDX-License-Identifier: MIT
# A build for another architecture with Debian's cross compiler for it
# (g++-<triplet>). The target's libraries (ncurses, zlib, GoogleTest) are
# looked for only in a sysroot folder that holds them unpacked from their
# Debian packages (scripts/cross-test makes it); the target's C and C++
# libraries come with the cross compiler, in /usr/<triplet>.
#
# The including file sets quillmoor_triplet (the compiler's prefix),
# quillmoor_multiarch (the Debian library folder), quillmoor_loader (the
# dynamic loader's name) and quillmoor_processor, and quillmoor_emulator
# where the host cannot run the target's programs itself.
#
# The sysroot is $QUILLMOOR_SYSROOT or, without it, build/cross/<triplet>/sysroot
# in the source tree.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${quillmoor_processor})
set(CMAKE_C_COMPILER ${quillmoor_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${quillmoor_triplet}-g++)

if(DEFINED ENV{QUILLMOOR_SYSROOT})
  set(quillmoor_sysroot "$ENV{QUILLMOOR_SYSROOT}")
else()
  cmake_path(SET quillmoor_sysroot NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../../build/cross/${quillmoor_triplet}/sysroot")
endif()

set(CMAKE_FIND_ROOT_PATH "${quillmoor_sysroot}" "/usr/${quillmoor_triplet}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${quillmoor_multiarch})

# The programs run on this machine without an installed system of the
# target's: they name the cross compiler's loader, and find the C and C++
# libraries and the sysroot's by a search path of their own. DT_RPATH, not
# DT_RUNPATH, so that the libraries' own dependencies (ncurses' libtinfo)
# are found there too.
set(quillmoor_library_dirs
  "${quillmoor_sysroot}/usr/lib/${quillmoor_multiarch}"
  "${quillmoor_sysroot}/lib/${quillmoor_multiarch}"
  "/usr/${quillmoor_triplet}/lib")
list(JOIN quillmoor_library_dirs ":" quillmoor_rpath)
list(TRANSFORM quillmoor_library_dirs PREPEND "-L" OUTPUT_VARIABLE quillmoor_link_dirs)
list(JOIN quillmoor_link_dirs " " quillmoor_link_dirs)
set(quillmoor_link_flags
  "${quillmoor_link_dirs} -Wl,--disable-new-dtags -Wl,-rpath,${quillmoor_rpath}")
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "${quillmoor_link_flags} -Wl,--dynamic-linker=/usr/${quillmoor_triplet}/lib/${quillmoor_loader}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${quillmoor_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${quillmoor_link_flags}")

# The emulator gives the programs the sysroot's locales (C.UTF-8 among
# them): the C library cannot read this machine's where the target's byte
# order differs.
if(quillmoor_emulator)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${quillmoor_emulator} -E "LOCPATH=${quillmoor_sysroot}/usr/lib/locale")
endif()
