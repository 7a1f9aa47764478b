# SPDX-License-Identifier: MIT
# 64-bit ARM (plain char is unsigned there), run under qemu-user.
set(quillmoor_triplet aarch64-linux-gnu)
set(quillmoor_multiarch aarch64-linux-gnu)
set(quillmoor_loader ld-linux-aarch64.so.1)
set(quillmoor_processor aarch64)
set(quillmoor_emulator qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
