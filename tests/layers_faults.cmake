# Plants one include against the layers at a time in a small tree of its
# own and expects tests/layers.cmake to name the planted file; the tree as
# it stands, with the includes the layers allow, passes (run by CTest as
# "layers_faults").
# Usage: cmake -DSOURCE_DIR=<root> -DWORK_DIR=<scratch folder> -P tests/layers_faults.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "SOURCE_DIR and WORK_DIR must be set")
endif()

set(tree ${WORK_DIR}/tree)

# Every file of the small tree and its text; each line of text is an
# include the layers allow there.
set(allowed_files
    base/timer.h "#include <cstdint>"
    chess/position.h "#include \"base/timer.h\""
    games/game.h "#include <chess/position.h>\n#include \"./base/timer.h\""
    archive/sql.h "#include \"base/timer.h\""
    archive/odbc.cpp "#include <sql.h>\n#include <sqlext.h>\n#include \"archive/sql.h\""
    archive/table.cpp "#include \"archive/sql.h\""
    tests/chess/board_support.h "#include \"chess/position.h\""
    tests/games/game_test.cpp "#include <tests/chess/board_support.h>"
    tests/archive/odbc_test.cpp "#include <sqlext.h>"
    fuzz/game_fuzz.cpp "#include \"games/game.h\"\n#include <base/timer.h>"
    bench/odbc.cpp "#include <sql.h>")

# Writes the small tree afresh.
function(write_tree)
  file(REMOVE_RECURSE ${tree})
  set(pairs ${allowed_files})
  while(pairs)
    list(POP_FRONT pairs file text)
    file(WRITE ${tree}/${file} "${text}\n")
  endwhile()
endfunction()

# Runs the check on the small tree; rc and output come back.
function(run_check rc output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${SOURCE_DIR}/tests/layers.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${rc} ${result} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

set(failures "")

write_tree()
run_check(rc output)
if(NOT rc EQUAL 0)
  list(APPEND failures "the tree as it stands fails:\n${output}")
endif()

# Each case: the file, then the include planted at its end.
set(cases
    base/timer.h "#include <chess/position.h>"
    base/timer.h "#include \"base/../chess/position.h\""
    base/timer.h "#include \"../chess/position.h\""
    base/timer.h "#  include <games/../chess/position.h>"
    base/timer.h "#include <./chess/position.h>"
    chess/position.h "#include \"chess/../base/timer.h\""
    chess/position.h "#include <base/../../tree/games/game.h>"
    archive/table.cpp "#include <archive/../archive/sql.h>"
    chess/position.h "#include <sqltypes.h>"
    chess/position.h "#include <sqlucode.h>"
    archive/sql.h "#include <odbcinst.h>"
    archive/sql.h "#include <unixODBC/unixodbc_conf.h>"
    tests/chess/board_support.h "#include \"sql.h\""
    tests/chess/board_support.h "#include <sqlext.h>"
    archive/table.cpp "#include <sql.h>"
    tests/games/game_test.cpp "#include <tests/archive/../archive/odbc_test.cpp>"
    fuzz/game_fuzz.cpp "#include <archive/sql.h>")
while(cases)
  list(POP_FRONT cases file include)
  write_tree()
  file(APPEND ${tree}/${file} "${include}\n")
  run_check(rc output)
  if(rc EQUAL 0 OR NOT output MATCHES "${file}: ")
    list(APPEND failures "${include} in ${file} passes:\n${output}")
  endif()
endwhile()

file(REMOVE_RECURSE ${tree})
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "Every planted include fails the check")
