# SPDX-License-Identifier: MIT
# IBM Z, 64-bit and big-endian, run under qemu-user.
set(quillmoor_triplet s390x-linux-gnu)
set(quillmoor_multiarch s390x-linux-gnu)
set(quillmoor_loader ld64.so.1)
set(quillmoor_processor s390x)
set(quillmoor_emulator qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
