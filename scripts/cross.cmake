# Cross-builds for another Debian architecture (DROVNA_CROSS_ARCH: arm64, armhf, s390x) from
# this machine, against the root of that architecture's packages that scripts/cross-root makes
# in build-ARCH/root (or DROVNA_CROSS_ROOT), with Debian's cross compiler. Built programs run
# under qemu-user with that root as their file system's first place to look: its loader, its C
# library and the libraries they link come from the root alone, as on a machine of that kind.
#
# The two settings reach the builds that CMake tries while it configures, too.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DROVNA_CROSS_ARCH DROVNA_CROSS_ROOT)
if(NOT DROVNA_CROSS_ARCH)
  message(FATAL_ERROR "cross.cmake needs -DDROVNA_CROSS_ARCH=arm64, armhf or s390x")
endif()
if(NOT DROVNA_CROSS_ROOT)
  set(DROVNA_CROSS_ROOT ${CMAKE_CURRENT_LIST_DIR}/../build-${DROVNA_CROSS_ARCH}/root)
endif()
get_filename_component(DROVNA_CROSS_ROOT ${DROVNA_CROSS_ROOT} ABSOLUTE)

# Debian's names for the architecture: its triplet, which names the compiler and the folders of
# its libraries, and its processor, which names the emulator.
function(drovna_debian_architecture variable output)
  execute_process(COMMAND dpkg-architecture -a${DROVNA_CROSS_ARCH} -q${variable}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(${output} ${value} PARENT_SCOPE)
endfunction()
drovna_debian_architecture(DEB_HOST_MULTIARCH triplet)
drovna_debian_architecture(DEB_HOST_GNU_CPU processor)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_SYSROOT ${DROVNA_CROSS_ROOT})
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${processor};-L;${DROVNA_CROSS_ROOT})

# Libraries, headers and CMake packages from the root only; programs (pkg-config, gzip) from this
# machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${DROVNA_CROSS_ROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    ${DROVNA_CROSS_ROOT}/usr/lib/${triplet}/pkgconfig:${DROVNA_CROSS_ROOT}/usr/share/pkgconfig)
