# Checks the layers of the sources (run by CTest as "layers"): every
# #include "..." of a file names its file by its path from the source root,
# no include holds a ".." segment (a path from the root needs none, and one
# could climb out of the root and back in), and every include that names a
# file of the tree, in quotes or in angle brackets, names a folder that is
# the file's own folder or one below it in its chain:
#   base <- chess <- games <- app
#   base <- expr <- fields <- archive <- app
# A test under tests/<folder>/ stands on <folder> (tests/e2e on app) and may
# also use the test helpers of the folders below it and tests/support, which
# stands on base. A fuzz target or a benchmark driver stands on the highest
# folder it includes: everything else it includes must lie below that one.
# The headers of ODBC stay out of every header of the tree; among the
# sources of the program and the fuzz targets only archive/odbc.cpp includes
# them (tests and benchmark drivers may, to reach the driver directly).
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

# The includes of file, each as its bracket (" or <) followed by the path.
function(includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(found "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*$" "\\1\\2" include "${line}")
    list(APPEND found "${include}")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The include's path when it holds a ".." segment, which no path from the
# root needs; empty otherwise.
function(climbing include out)
  string(SUBSTRING "${include}" 1 -1 path)
  set(${out} "" PARENT_SCOPE)
  if(path MATCHES "(^|/)\\.\\.(/|$)")
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

# The file of the tree an include names, as a path from the root ("./"
# dropped); empty when it names none (a system or library header) or
# climbs with "..".
function(tree_file include out)
  string(SUBSTRING "${include}" 1 -1 path)
  climbing("${include}" climbs)
  set(${out} "" PARENT_SCOPE)
  if(climbs OR path MATCHES "^/")
    return()
  endif()
  cmake_path(NORMAL_PATH path)
  if(EXISTS ${SOURCE_DIR}/${path} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${path})
    set(${out} ${path} PARENT_SCOPE)
  endif()
endfunction()

# The files of the tree that file includes.
function(tree_includes file out)
  includes(${SOURCE_DIR}/${file} found)
  set(paths "")
  foreach(include IN LISTS found)
    tree_file("${include}" path)
    if(path)
      list(APPEND paths ${path})
    endif()
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# Adds a fault for every include of file (a path from the source root) that
# holds a ".." segment, every one in quotes that does not name a file from
# the root, and every include of a file of the tree that names a project
# folder outside allowed or the test helpers of a folder outside
# allowedTests.
function(check_file file allowed allowedTests)
  includes(${SOURCE_DIR}/${file} found)
  set(faults_here ${faults})
  foreach(include IN LISTS found)
    climbing("${include}" climbs)
    if(climbs)
      list(APPEND faults_here "${file}: ${climbs} holds a \"..\" segment")
      continue()
    endif()
    tree_file("${include}" path)
    if(NOT path)
      if(include MATCHES "^\"")
        string(SUBSTRING "${include}" 1 -1 written)
        list(APPEND faults_here "${file}: \"${written}\" is not a path from the source root")
      endif()
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" top "${path}")
    if(top STREQUAL "tests")
      string(REGEX MATCH "^tests/([^/]+)/" unused "${path}")
      if(NOT CMAKE_MATCH_1 IN_LIST allowedTests)
        list(APPEND faults_here "${file}: includes ${path}")
      endif()
    elseif(top IN_LIST layers AND NOT top IN_LIST allowed)
      list(APPEND faults_here "${file}: includes ${path}")
    endif()
  endforeach()
  set(faults ${faults_here} PARENT_SCOPE)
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
    tree_includes(${file} paths)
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

# The headers of ODBC (unixODBC's, by name, whatever folder they are
# reached through; archive/sql.h is the tree's own): in a header, or in a
# source of the program or a fuzz target other than archive/odbc.cpp.
set(odbc_headers sql.h sqlext.h sqltypes.h sqlucode.h sqlspi.h odbcinst.h odbcinstext.h uodbc_extras.h
    uodbc_stats.h unixodbc.h unixodbc_conf.h)
foreach(folder IN LISTS layers ITEMS tests fuzz bench)
  sources(${folder} files)
  foreach(file IN LISTS files)
    if(NOT file MATCHES "\\.h$" AND (file MATCHES "^(tests|bench)/" OR file STREQUAL "archive/odbc.cpp"))
      continue()
    endif()
    includes(${SOURCE_DIR}/${file} found)
    foreach(include IN LISTS found)
      tree_file("${include}" own)
      string(SUBSTRING "${include}" 1 -1 path)
      cmake_path(GET path FILENAME name)
      if(NOT own AND name IN_LIST odbc_headers)
        list(APPEND faults "${file}: includes the ODBC header ${path}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
message(STATUS "Every include follows the layers")
