# Lists what the window module takes from the executable that loads it
# (cmake -DNM=nm -DMODULE=libmission_window.so -DSYMBOLS=... -DEXPORTS=... -P this):
# - SYMBOLS: linker options for the executable: "-u NAME" for every engine
#   symbol the module leaves undefined (so that the linker takes its code
#   from the static libraries even when the executable itself does not call
#   it), and the export list;
# - EXPORTS: the dynamic list of those symbols, and of the engine's shared
#   data the module also defines (inline variables, statics of inline
#   functions), so that both sides use the executable's one copy.
# Files are rewritten only when their text changes (no needless relinks).
execute_process(COMMAND ${NM} -D --format=posix ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(undefined)
set(exported)
foreach(line IN LISTS lines)
  # "NAME TYPE [VALUE SIZE]"; engine names are mangled with the namespace "3eng".
  if(line MATCHES "^([^ ]+) ([A-Za-z])")
    set(name ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
    if(NOT name MATCHES "^_Z.*3eng")
      continue()
    endif()
    if(type STREQUAL "U")
      list(APPEND undefined ${name})
      list(APPEND exported ${name})
    elseif(type STREQUAL "V" OR type STREQUAL "u")
      list(APPEND exported ${name})
    endif()
  endif()
endforeach()
list(SORT undefined)
list(SORT exported)

set(symbols_text "")
foreach(name IN LISTS undefined)
  string(APPEND symbols_text "-u ${name}\n")
endforeach()
string(APPEND symbols_text "--dynamic-list=${EXPORTS}\n")
set(exports_text "{\n  mission_window_module;\n")
foreach(name IN LISTS exported)
  string(APPEND exports_text "  ${name};\n")
endforeach()
string(APPEND exports_text "};\n")

foreach(pair "SYMBOLS;symbols_text" "EXPORTS;exports_text")
  list(GET pair 0 file_var)
  list(GET pair 1 text_var)
  set(old "")
  if(EXISTS ${${file_var}})
    file(READ ${${file_var}} old)
  endif()
  if(NOT old STREQUAL "${${text_var}}")
    file(WRITE ${${file_var}} "${${text_var}}")
  endif()
endforeach()
