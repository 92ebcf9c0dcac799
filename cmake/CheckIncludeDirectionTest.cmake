# Shows that CheckIncludeDirection.cmake catches each kind of include it should refuse: it plants
# one include at a time into a copy of src/ and expects the check to fail naming that file, and
# expects the untouched copy to pass.
#   cmake -DSOURCE_DIR=<repo>/src -DWORK_DIR=<scratch> -P CheckIncludeDirectionTest.cmake
set(check "${CMAKE_CURRENT_LIST_DIR}/CheckIncludeDirection.cmake")

# file | line planted at its top | words the failure must carry
set(cases
  "Main/Widgets/Card.cpp|#include \"Main/History/HistoryV2View.h\"|Main/Widgets/Card.cpp (Main/Widgets) includes Main/History/HistoryV2View.h"
  "Main/Dictionary/DictionaryV2View.cpp|#include \"Main/Topics/TopicFigures.h\"|(Main/Dictionary) includes Main/Topics/TopicFigures.h"
  "Main/Page/Page.cpp|#include \"Main/Window/MainView.h\"|(Main/Page) includes Main/Window/MainView.h"
  "Data/Insights/Calendar.cpp|#include \"Data/Store/SessionStore.h\"|(Data/Insights) includes Data/Store/SessionStore.h"
  "Data/Store/SessionStore.cpp|#include \"Data/Topics/TopicTagger.h\"|(Data/Store) includes Data/Topics/TopicTagger.h"
  "Capture/Audio/AudioRecorder.cpp|#include \"Capture/Dictation/DictationController.h\"|(Capture/Audio) includes Capture/Dictation/DictationController.h"
  "Capture/Dictation/DictationController.cpp|#include \"Capture/Practice/PracticeController.h\"|(Capture/Dictation) includes Capture/Practice/PracticeController.h"
  "Main/Page/Page.cpp|#include \"../Widgets/Card.h\"|includes \"../Widgets/Card.h\" relative to its own folder"
  "Main/Widgets/Tile.cpp|#include \"Card.h\"|includes \"Card.h\" relative to its own folder"
  "Main/Page/Page.cpp|#include \"Main/Widgets/../Charts/Sparkline.h\"|through ./ or ../"
  "Main/Page/Page.cpp|#include <Main/Widgets/Card.h>|includes <Main/Widgets/Card.h> in angle brackets"
  "Main/Coach/CoachLoad.cpp|#include <sqlite3.h>|includes sqlite3.h: only Data/ speaks SQL"
  "Main/SettingsPage/AllDataEraser.cpp|#include <SQLiteCpp/Statement.h>|includes SQLiteCpp/Statement.h: only Data/ speaks SQL"
  "Main/History/HistoryV2View.cpp|#include \"Data/Store/RawStatement.h\"|includes Data/Store/RawStatement.h: only Data/ speaks SQL"
  "Main/Unranked/New.cpp|#include \"App/Base/Log.h\"|Main/Unranked/New.cpp lies in a folder the order does not name"
)

function(run_check dir result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${dir} -P ${check}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

set(copy "${WORK_DIR}/src")
file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${SOURCE_DIR}/" DESTINATION "${copy}")

run_check("${copy}" code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The untouched tree fails the check:\n${out}")
endif()

set(missed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  set(target "${copy}/${file}")
  set(original "")
  if(EXISTS "${target}")
    file(READ "${target}" original)
  endif()
  file(WRITE "${target}" "${line}\n${original}")
  run_check("${copy}" code out)
  string(FIND "${out}" "${expected}" at)
  if(code EQUAL 0 OR at EQUAL -1)
    list(APPEND missed "  ${file}: ${line}")
  endif()
  if(original STREQUAL "")
    file(REMOVE "${target}")
  else()
    file(WRITE "${target}" "${original}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

if(missed)
  list(JOIN missed "\n" text)
  message(FATAL_ERROR "The include check let these planted includes pass:\n${text}")
endif()
list(LENGTH cases count)
message(STATUS "The include check caught all ${count} planted includes")
