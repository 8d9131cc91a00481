# The labelling screens' spoken descriptions: one WAV per line of speech.tsv,
# spoken by espeak-ng into the clip folder (MISSION_CLIP_DIR, engine/audio).
# Without espeak-ng the game still runs: the clips keep the lengths their
# scenes give and the audio writes one warning.
find_program(ESPEAK_NG espeak-ng)
set(speech_list ${CMAKE_CURRENT_LIST_DIR}/speech.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${speech_list})
if(NOT ESPEAK_NG)
  message(STATUS "game: espeak-ng missing; no spoken descriptions (tools/deps.sh installs it)")
  return()
endif()
file(STRINGS ${speech_list} speech_lines ENCODING UTF-8)
set(speech_files)
foreach(line IN LISTS speech_lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 clip)
  list(GET fields 1 voice)
  list(GET fields 2 text)
  set(wav ${MISSION_CLIP_DIR}/${clip}.wav)
  add_custom_command(OUTPUT ${wav}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MISSION_CLIP_DIR}
    COMMAND ${ESPEAK_NG} -v ${voice} -w ${wav} "${text}"
    DEPENDS ${speech_list}
    COMMENT "Speaking ${clip}"
    VERBATIM)
  list(APPEND speech_files ${wav})
endforeach()
add_custom_target(speech_clips ALL DEPENDS ${speech_files})
add_dependencies(game speech_clips)
