# The Debian package's build: the compiler and linker flags that Debian's
# dpkg-buildflags gives, with every hardening feature (stack protector,
# _FORTIFY_SOURCE, read-only relocations bound at start).  It runs in the
# source folder, so that its -ffile-prefix-map writes the sources' paths
# as "." into what is built; the build folder is written as "." too (it is
# the folder the compiler runs in), so that the programs' build ids are the
# same whichever folder the build is in.
option(ZERATH_DEBIAN_FLAGS "Build with the flags of dpkg-buildflags, as the Debian package" OFF)
if(ZERATH_DEBIAN_FLAGS)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE zerath_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${zerath_CPPFLAGS} ${zerath_CXXFLAGS} -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${zerath_LDFLAGS}")
endif()
