# Fails when a file under src/ includes one of our headers against the folder order.
#   cmake -DSOURCE_DIR=<repo>/src -P CheckIncludeDirection.cmake
#
# Folders from the bottom up. A folder may include its own headers and those of any folder on a
# line below it; folders on one line stand side by side and include nothing of each other. A file
# belongs to the longest folder of the table it lies in ("." is src/ itself: main.cpp); a file in a
# folder the table does not name fails, so a new folder takes its place here first.
#
# Besides the order, the check refuses:
#   - an include of our header that is not written from src/ ("../Widgets/Card.h", "Card.h"), or
#     written in angle brackets (<Main/Widgets/Card.h>): every include names its folder;
#   - SQL outside Data/: the statement helper, SQLiteCpp and sqlite3.h, since only the store knows
#     the schema.
set(layers
  "App/Base"
  "App/Async"
  "Platform"
  "Platform/Audio|Platform/LocalModel|Platform/Qt|App/Style"
  "Platform/Linux"
  "Data/Records"
  "Refine"
  "Transcription|Insertion|Updater"
  "Data/Insights"
  "Data/Store"
  "Data/Recordings|Data/Topics"
  "Data/Backup"
  "Capture/Audio|Capture/Hotkey|Capture/Desktop"
  "Capture/Dictation"
  "Capture/Practice"
  "Onboarding"
  "Main/Charts"
  "Main/Widgets"
  "Main/Page"
  "Main/Dashboard|Main/History|Main/Dictionary|Main/Coach|Main/Topics|Main/SettingsPage|Main/FileTranscribe"
  "Main/Window"
  "Shell"
  "."
)
# Headers that only files under Data/ may include.
set(sql_headers "Data/Store/RawStatement.h" "SQLiteCpp/" "sqlite3.h")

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

# Sets <out>_folder and <out>_rank for a path relative to src/; <out>_folder is empty for a file in
# a folder the table does not name.
function(place path out)
  set(best "")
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
  if(best STREQUAL "" AND NOT path MATCHES "/")
    set(best ".")
  endif()
  set(${out}_rank "" PARENT_SCOPE)
  if(NOT best STREQUAL "")
    list(FIND folders "${best}" index)
    list(GET ranks ${index} r)
    set(${out}_rank ${r} PARENT_SCOPE)
  endif()
  set(${out}_folder "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(failures "")
foreach(source IN LISTS sources)
  place("${source}" from)
  if(from_folder STREQUAL "")
    list(APPEND failures "  ${source} lies in a folder the order does not name")
    continue()
  endif()
  get_filename_component(source_dir "${SOURCE_DIR}/${source}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
    string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*<" angled "${line}")

    foreach(sql IN LISTS sql_headers)
      string(FIND "${header}" "${sql}" at)
      if(at EQUAL 0 AND NOT source MATCHES "^Data/")
        list(APPEND failures "  ${source} includes ${header}: only Data/ speaks SQL")
      endif()
    endforeach()

    set(ours FALSE)
    if(EXISTS "${SOURCE_DIR}/${header}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${header}")
      set(ours TRUE)
    endif()
    if(NOT angled AND NOT ours AND EXISTS "${source_dir}/${header}" AND NOT IS_DIRECTORY "${source_dir}/${header}")
      list(APPEND failures "  ${source} includes \"${header}\" relative to its own folder: write it from src/")
      continue()
    endif()
    if(NOT ours)
      continue() # a library's header, or a generated one
    endif()
    if(header MATCHES "(^|/)\\.\\.?/")
      list(APPEND failures "  ${source} includes \"${header}\" through ./ or ../: write it from src/")
      continue()
    endif()
    if(angled)
      list(APPEND failures "  ${source} includes <${header}> in angle brackets: our headers are quoted")
      continue()
    endif()
    place("${header}" to)
    if(to_folder STREQUAL from_folder OR to_folder STREQUAL "")
      continue()
    endif()
    if(NOT to_rank LESS from_rank)
      list(APPEND failures "  ${source} (${from_folder}) includes ${header} (${to_folder})")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Includes against the folder order (see cmake/CheckIncludeDirection.cmake):\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, every include points down the folder order")
