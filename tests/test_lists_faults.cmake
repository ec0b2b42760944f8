# Plants one wrong entry at a time in the lists tests/test_lists.cmake
# checks and expects the check to fail and name the entry; the entries
# around it are right (run by CTest as "test_lists_faults").
# Usage: cmake -DCTEST=<ctest> -DBUILD_DIR=<build> -DSOURCE_DIR=<root> -P tests/test_lists_faults.cmake
cmake_minimum_required(VERSION 3.25)
foreach(setting CTEST BUILD_DIR SOURCE_DIR)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "${setting} is not set")
  endif()
endforeach()

# Entries that are right in every build of the tests.
set(right_slots "TeardownTest.Game=2")
set(right_files "games/teardown")

# Each case: the list ("slots" or "files"), then the planted entry.
set(cases
    slots "TeardownTest.Gamee=2"
    slots "TeardownTest.Game=3"
    slots "TeardownTest.Game"
    files "games/teardownn")

set(failures "")
while(cases)
  list(POP_FRONT cases list entry)
  set(slots ${right_slots})
  set(files ${right_files})
  string(APPEND ${list} ":${entry}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCTEST=${CTEST} -DBUILD_DIR=${BUILD_DIR} -DSOURCE_DIR=${SOURCE_DIR}
                          -DSLOTS=${slots} -DFILES=${files} -P ${SOURCE_DIR}/tests/test_lists.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")  # CMake wraps its messages
  if(rc EQUAL 0 OR NOT output MATCHES "\"${entry}\"")
    list(APPEND failures "${entry} in the ${list} list passes or is not named:\n${output}")
  endif()
endwhile()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
