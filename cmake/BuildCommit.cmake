# The commit a build was configured from, for the records of its runs:
# CHASE_COMMIT (the full hash) and CHASE_DESCRIBE (git describe, with
# "-dirty" for uncommitted changes), both "unknown" outside a git checkout
# or without git. Taken when CMake configures, so a build made after a
# later commit without configuring again names the earlier one.
find_package(Git QUIET)
set(CHASE_COMMIT "unknown")
set(CHASE_DESCRIBE "unknown")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE commit_status
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --tags --dirty
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE describe_status
    OUTPUT_VARIABLE describe OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_status EQUAL 0 AND commit)
    set(CHASE_COMMIT "${commit}")
  endif()
  if(describe_status EQUAL 0 AND describe)
    set(CHASE_DESCRIBE "${describe}")
  endif()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/buildcommit.h.in ${PROJECT_BINARY_DIR}/generated/buildcommit.h @ONLY)
