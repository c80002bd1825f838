# Cross-builds for another Debian architecture (DROVNA_CROSS_ARCH: arm64, armhf, s390x) from
# this machine, against the root of that architecture's packages that scripts/cross-root makes
# in build-ARCH/root, with Debian's cross compiler (the presets arm64, armhf and s390x; scripts/test
# installs both). Built programs run under qemu-user, with the root as the first place their files
# are looked for: their loader, their C library and the libraries they link come from the root
# alone, as on a machine of that kind. On a machine of that architecture itself, the plain build.
#
# The setting reaches the builds that CMake tries while it configures, too.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DROVNA_CROSS_ARCH)
if(NOT DROVNA_CROSS_ARCH)
  message(FATAL_ERROR "cross.cmake needs -DDROVNA_CROSS_ARCH=arm64, armhf or s390x")
endif()
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/../build-${DROVNA_CROSS_ARCH}/root ABSOLUTE)

# Debian's names for the architecture: its triplet, which names the compiler and the folders of
# its libraries, its processor, and the byte order of its numbers beside this machine's.
function(drovna_debian_architecture variable output)
  execute_process(COMMAND dpkg-architecture -a${DROVNA_CROSS_ARCH} -q${variable}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(${output} ${value} PARENT_SCOPE)
endfunction()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE own_architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(DROVNA_CROSS_ARCH STREQUAL own_architecture)
  return()
endif()
drovna_debian_architecture(DEB_HOST_MULTIARCH triplet)
drovna_debian_architecture(DEB_HOST_GNU_CPU processor)
drovna_debian_architecture(DEB_HOST_ARCH_ENDIAN byte_order)
drovna_debian_architecture(DEB_BUILD_ARCH_ENDIAN own_byte_order)
# Whether the other architecture stores its numbers in the other byte order than this machine's,
# for the program tests (tests/program/).
if(NOT byte_order STREQUAL own_byte_order)
  set(DROVNA_CROSS_OTHER_BYTE_ORDER ON)
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_SYSROOT ${root})
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${processor};-L;${root})

# Libraries, headers and CMake packages from the root only; programs (pkg-config, gzip) from this
# machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${root})
set(ENV{PKG_CONFIG_LIBDIR}
    ${root}/usr/lib/${triplet}/pkgconfig:${root}/usr/share/pkgconfig)
