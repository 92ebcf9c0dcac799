# Fails when a file under src/ includes one of our headers from a folder above its own.
#   cmake -DSOURCE_DIR=<repo>/src -P CheckIncludeDirection.cmake
#
# Folders from the bottom up. A folder may include its own headers and those of any folder on a
# line below it; folders on one line stand side by side and include nothing of each other. A file
# belongs to the longest folder of the table it lies in ("." is src/ itself: main.cpp).
set(layers
  "App/Base"
  "App/Async"
  "Platform"
  "Platform/Audio|Platform/LocalModel|Platform/Qt|App/Style"
  "Platform/Linux"
  "Data/Records"
  "Refine"
  "Transcription|Insertion"
  "Data|Updater"
  "Capture"
  "Settings"
  "Main"
  "App/Shell"
  "."
)

set(folders "")
set(ranks "")
set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE "|" ";" names "${layer}")
  foreach(name IN LISTS names)
    list(APPEND folders "${name}")
    list(APPEND ranks ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

# Sets <out>_folder and <out>_rank for a path relative to src/.
function(place path out)
  set(best ".")
  set(best_length 0)
  list(LENGTH folders count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET folders ${i} folder)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      set(best "${folder}")
      set(best_length ${length})
    endif()
  endforeach()
  list(FIND folders "${best}" index)
  list(GET ranks ${index} r)
  set(${out}_folder "${best}" PARENT_SCOPE)
  set(${out}_rank ${r} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(failures "")
foreach(source IN LISTS sources)
  place("${source}" from)
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT EXISTS "${SOURCE_DIR}/${header}")
      continue() # not one of ours (generated files, or a path relative to the file)
    endif()
    place("${header}" to)
    if(to_folder STREQUAL from_folder)
      continue()
    endif()
    if(NOT to_rank LESS from_rank)
      list(APPEND failures "  ${source} (${from_folder}) includes ${header} (${to_folder})")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Includes that point up the folder order (see cmake/CheckIncludeDirection.cmake):\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, every include points down the folder order")
