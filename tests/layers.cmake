# Checks the layers of the sources (run by CTest as "layers"): every
# #include "..." of a file names its file by its path from the source root,
# and the folder it names is the file's own folder or one below it in its
# chain:
#   base <- chess <- games <- app
#   base <- expr <- fields <- archive <- app
# A test under tests/<folder>/ stands on <folder> (tests/e2e on app) and may
# also use the test helpers of the folders below it and tests/support, which
# stands on base. A fuzz target or a benchmark driver stands on the highest
# folder it includes: everything else it includes must lie below that one.
# No header includes the driver headers of ODBC: they stay in archive/odbc.cpp.
# Usage: cmake -DSOURCE_DIR=<root> -P tests/layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(below_base base)
set(below_chess base chess)
set(below_games base chess games)
set(below_expr base expr)
set(below_fields base expr fields)
set(below_archive base expr fields archive)
set(below_app base chess games expr fields archive app)
set(layers base chess games expr fields archive app)

set(faults "")

# The quoted includes of file, as paths.
function(quoted_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(paths "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" path "${line}")
    list(APPEND paths ${path})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# Adds a fault for every include of file (a path from the source root) that
# does not name a file from the root, names a project folder outside
# allowed, or names the test helpers of a folder outside allowedTests.
function(check_file file allowed allowedTests)
  quoted_includes(${SOURCE_DIR}/${file} paths)
  set(found ${faults})
  foreach(path IN LISTS paths)
    if(NOT EXISTS ${SOURCE_DIR}/${path})
      list(APPEND found "${file}: \"${path}\" is not a path from the source root")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" top "${path}")
    if(top STREQUAL "tests")
      string(REGEX MATCH "^tests/([^/]+)/" unused "${path}")
      if(NOT CMAKE_MATCH_1 IN_LIST allowedTests)
        list(APPEND found "${file}: includes ${path}")
      endif()
    elseif(top IN_LIST layers AND NOT top IN_LIST allowed)
      list(APPEND found "${file}: includes ${path}")
    endif()
  endforeach()
  set(faults ${found} PARENT_SCOPE)
endfunction()

# The sources of a folder, as paths from the root.
function(sources folder out)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS layers)
  sources(${folder} files)
  foreach(file IN LISTS files)
    check_file(${file} "${below_${folder}}" "")
  endforeach()
endforeach()

file(GLOB test_dirs RELATIVE ${SOURCE_DIR}/tests LIST_DIRECTORIES true ${SOURCE_DIR}/tests/*)
foreach(dir IN LISTS test_dirs)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/tests/${dir})
    continue()
  endif()
  if(dir STREQUAL "e2e")
    set(layer app)
  elseif(dir STREQUAL "support")
    set(layer base)
  else()
    set(layer ${dir})
  endif()
  if(NOT DEFINED below_${layer})
    continue()  # fixtures
  endif()
  sources(tests/${dir} files)
  foreach(file IN LISTS files)
    check_file(${file} "${below_${layer}}" "support;${dir};${below_${layer}}")
  endforeach()
endforeach()

# A program of its own: the highest folder it includes, where all the
# others lie below, is the one it stands on.
foreach(folder fuzz bench)
  sources(${folder} files)
  foreach(file IN LISTS files)
    quoted_includes(${SOURCE_DIR}/${file} paths)
    set(used "")
    foreach(path IN LISTS paths)
      string(REGEX MATCH "^[^/]+" top "${path}")
      if(top IN_LIST layers)
        list(APPEND used ${top})
      endif()
    endforeach()
    set(stands base)
    foreach(top IN LISTS used)
      if(NOT stands IN_LIST below_${top})
        continue()
      endif()
      set(stands ${top})
    endforeach()
    check_file(${file} "${below_${stands}}" "")
  endforeach()
endforeach()

# The driver headers of ODBC in a header of the project.
foreach(folder IN LISTS layers ITEMS tests fuzz bench)
  file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h)
  foreach(file IN LISTS headers)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<sql(ext)?\\.h>")
    if(lines)
      list(APPEND faults "${file}: includes the ODBC driver headers")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
message(STATUS "Every include follows the layers")
