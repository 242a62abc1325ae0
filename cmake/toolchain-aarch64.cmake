# Cross build for 64-bit ARM (the usual station console) on Debian 12 x86-64,
# with Debian's cross compiler and Debian's arm64 packages installed beside
# the native ones (multiarch); scripts/cross-arm64 installs them and uses
# this file:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch: the arm64 libraries and their CMake packages are in the same
# tree as the native ones, under /usr/lib/aarch64-linux-gnu, which CMake
# searches first for this architecture. No root path of its own, so that the
# native packages of /usr/lib/x86_64-linux-gnu are never taken instead.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_PREFIX_PATH /usr/lib/aarch64-linux-gnu/cmake)

# moc, uic and rcc of the arm64 packages are the host's (qt6-base-dev-tools
# is installed once, for the machine's own architecture).
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# CTest runs the arm64 tests through this; the tests that start the program
# get it too (tests/CMakeLists.txt). The binaries' loader,
# /lib/ld-linux-aarch64.so.1, and the arm64 libraries are where multiarch
# installs them on the host, so the emulator needs no -L prefix: with the
# cross compiler's /usr/aarch64-linux-gnu it would load that older libc
# instead of the one the arm64 Qt packages were built against.
find_program(TOLVENAR_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVENAR_QEMU_AARCH64})
