# Writes OUTPUT with the build-time settings; run as a script by version.cmake.
set(revision "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse HEAD
    OUTPUT_VARIABLE revision
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(revision "")
  endif()
endif()
if(revision MATCHES "^[0-9a-f]+$")
  string(SUBSTRING "${revision}" 0 7 revision)
endif()
if(NOT revision MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
  set(revision "unknown")
endif()
set(content "// Generated at build time; do not edit.
#pragma once
#define POKER_VERSION \"${revision}\"
#define POKER_DEFAULT_ADDR \"${DEFAULT_ADDR}\"
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
