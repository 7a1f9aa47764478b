# SPDX-License-Identifier: MIT
# 32-bit x86 (32-bit long and pointers, 4-byte aligned doubles); an x86-64
# kernel runs its programs itself.
set(quillmoor_triplet i686-linux-gnu)
set(quillmoor_multiarch i386-linux-gnu)
set(quillmoor_loader ld-linux.so.2)
set(quillmoor_processor i686)
set(quillmoor_emulator "")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
