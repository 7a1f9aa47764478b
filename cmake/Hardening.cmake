# SPDX-License-Identifier: MIT
# Hardening of optimised builds, as Debian's default build flags do it:
# fortified libc calls, stack protection, a position-independent executable
# and a read-only relocation table resolved at start. Debug builds are left
# alone (fortified calls need optimisation), and so are the sanitizer and
# fuzz builds, whose runtimes replace the same libc calls and guard the stack
# themselves.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(QUILLMOOR_HARDEN "Harden the Release, RelWithDebInfo and MinSizeRel builds" ON)

if(QUILLMOOR_HARDEN AND NOT QUILLMOOR_SANITIZE AND NOT QUILLMOOR_FUZZ)
  set(quillmoor_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  set(quillmoor_hardening_flags -fstack-protector-strong -Wformat -Werror=format-security)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "QUILLMOOR_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
      list(APPEND quillmoor_hardening_flags ${flag})
    endif()
  endforeach()
  # A fortify level the compiler or the caller's flags set already is
  # replaced, so the level is the same whoever builds.
  add_compile_options("$<${quillmoor_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;${quillmoor_hardening_flags}>")
  add_link_options("$<${quillmoor_optimised}:LINKER:-z,relro,-z,now>")

  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(QUILLMOOR_HARDENED_CONFIGS Release RelWithDebInfo MinSizeRel)
else()
  set(QUILLMOOR_HARDENED_CONFIGS)
endif()
