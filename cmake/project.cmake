# The version text is the short git revision of the sources. It is worked out
# at every build (not only at configure time) so that a rebuild after a commit
# reports the new revision; the header is rewritten only when it changes.
set(POKER_VERSION_HEADER ${CMAKE_BINARY_DIR}/generated/poker_version.h)
add_custom_target(poker_version_header
  COMMAND ${CMAKE_COMMAND}
          -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DOUTPUT=${POKER_VERSION_HEADER}
          -DDEFAULT_ADDR=${POKER_DEFAULT_ADDR}
          -P ${CMAKE_SOURCE_DIR}/cmake/write_version.cmake
  BYPRODUCTS ${POKER_VERSION_HEADER}
  COMMENT "Checking the source revision"
  VERBATIM)
add_library(poker_version INTERFACE)
add_dependencies(poker_version poker_version_header)
target_include_directories(poker_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# Files for one operating system carry its name: foo_posix.cpp (and the
# posix_*.cpp helpers) or foo_windows.cpp. Each build takes its own.
if(WIN32)
  set(POKER_OTHER_PLATFORM_FILES "(_posix\\.cpp|/posix_[^/]*\\.cpp)$")
else()
  set(POKER_OTHER_PLATFORM_FILES "_windows\\.cpp$")
endif()

# poker_library(<name> <dir>): a library of every .cpp file in <dir> that is
# meant for this platform (an interface library while the folder holds none).
function(poker_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(REMOVE_ITEM sources ${dir}/main.cpp)
  list(FILTER sources EXCLUDE REGEX "${POKER_OTHER_PLATFORM_FILES}")
  if(sources OR ARGN)
    add_library(${name} ${sources} ${ARGN})
    set(${name}_KIND PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    set(${name}_KIND INTERFACE PARENT_SCOPE)
  endif()
endfunction()
