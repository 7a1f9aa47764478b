# SPDX-License-Identifier: MIT
# Read by cpack before it builds a package. A Debian package needs a
# maintainer: the packager names one, at configure time or to cpack, as
# -DQUILLMOOR_MAINTAINER="Name <address>".
if(DEFINED QUILLMOOR_MAINTAINER AND NOT QUILLMOOR_MAINTAINER STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLMOOR_MAINTAINER}")
endif()
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
  message(FATAL_ERROR "The package needs a maintainer: configure with "
    "-DQUILLMOOR_MAINTAINER=\"Name <address>\", or run cpack with it")
endif()
