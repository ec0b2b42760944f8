# Checks the lists of CMakeLists.txt that name tests (run by CTest as
# "test_lists"): every entry of the job-slot list (Suite.Name=slots) names a
# test ctest has registered, and that test takes the slots the entry gives;
# every entry of the waiting and alone lists (folder/stem) names a test
# file. A test renamed later would otherwise lose its slots, or its file
# its program, without a word.
# Usage: cmake -DCTEST=<ctest> -DBUILD_DIR=<build> -DSOURCE_DIR=<root>
#              -DSLOTS=<entries joined by ":"> -DFILES=<entries joined by ":">
#              -P tests/test_lists.cmake
cmake_minimum_required(VERSION 3.25)
foreach(setting CTEST BUILD_DIR SOURCE_DIR SLOTS FILES)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "${setting} is not set")
  endif()
endforeach()

set(faults 0)
function(fault text)
  message(SEND_ERROR "${text}")
  math(EXPR count "${faults} + 1")
  set(faults ${count} PARENT_SCOPE)
endfunction()

# The registered tests named exactly name, as ctest lists them (JSON).
function(registered name out)
  string(REPLACE "." "\\." pattern "${name}")
  execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -N --show-only=json-v1 -R "^${pattern}$"
                  OUTPUT_VARIABLE json RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ctest could not list the tests of ${BUILD_DIR}")
  endif()
  set(${out} "${json}" PARENT_SCOPE)
endfunction()

# The value of the property named property of the test at index, or
# default when ctest lists none (it leaves out PROCESSORS when it is 1).
function(test_property json index property default out)
  set(value "${default}")
  string(JSON count LENGTH "${json}" tests ${index} properties)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${json}" tests ${index} properties ${i} name)
      if(name STREQUAL property)
        string(JSON value GET "${json}" tests ${index} properties ${i} value)
      endif()
    endforeach()
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

string(REPLACE ":" ";" slot_entries "${SLOTS}")
foreach(entry IN LISTS slot_entries)
  if(NOT entry MATCHES "^([^=]+)=([0-9]+)$")
    fault("job-slot list: \"${entry}\" is not Suite.Name=slots")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  set(slots ${CMAKE_MATCH_2})
  registered(${name} json)
  string(JSON count LENGTH "${json}" tests)
  if(count EQUAL 0)
    fault("job-slot list: \"${entry}\" names no registered test")
    continue()
  endif()
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    test_property("${json}" ${index} PROCESSORS 1 processors)
    if(NOT processors STREQUAL slots)
      fault("job-slot list: \"${entry}\": the test takes ${processors} slots")
    endif()
  endforeach()
endforeach()

string(REPLACE ":" ";" file_entries "${FILES}")
foreach(entry IN LISTS file_entries)
  if(NOT EXISTS ${SOURCE_DIR}/tests/${entry}_test.cpp)
    fault("test file list: \"${entry}\" names no test file (tests/${entry}_test.cpp)")
  endif()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} entries of the test lists are wrong")
endif()
