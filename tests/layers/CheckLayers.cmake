# Reads every #include of the layered source folders under ROOT and fails on
# one that points up the layers or into a room the folder may not enter:
#   kb <- engine <- platform <- common <- treatment <- diagnosis <- shell <- session <- tools <- web
# (res/ is data the platform embeds). Besides the order:
#   - Qt headers only in platform/qt/, shell/'s start-up (main.cpp,
#     SessionMain.cpp, Screenshots.cpp, QtTranslations.cpp, QtSession.cpp,
#     QtStartup.cpp) and web/ (the server,
#     which runs the program through the session tool, never by linking it);
#   - the backends (platform/qt/, platform/script/) only in the start-up and,
#     for the script backend, session/ and tools/; platform/'s interface uses
#     neither, and neither backend uses the other;
#   - the start-up, which makes the program, may also run its scripted
#     session (session/).
# A folder that does not exist is skipped. With EXPECT=N the run passes only
# when exactly N faults are found (the checker's own test).
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=DIR [-DEXPECT=N] -P CheckLayers.cmake")
endif()

get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(kLayers kb engine platform common treatment diagnosis shell session tools web)

# Rank of a top folder in the order above; -1 when it is not a layer.
function(layer_rank folder out)
  if(folder STREQUAL "res")
    set(folder platform)
  endif()
  list(FIND kLayers "${folder}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

set(faults 0)
set(scanned 0)
set(report "")
macro(fault file line reason)
  math(EXPR faults "${faults} + 1")
  string(APPEND report "  ${file}:${line}: ${reason}\n")
endmacro()

foreach(layer IN LISTS kLayers)
  if(NOT IS_DIRECTORY ${ROOT}/${layer})
    continue()
  endif()
  layer_rank(${layer} own)
  file(GLOB_RECURSE sources RELATIVE ${ROOT}
       ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.hpp ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.cc)
  foreach(file IN LISTS sources)
    get_filename_component(name ${file} NAME)
    set(qt_allowed FALSE)
    set(qt_backend_allowed FALSE)
    set(script_backend_allowed FALSE)
    set(startup FALSE)
    if(file MATCHES "^platform/qt/")
      set(qt_allowed TRUE)
      set(qt_backend_allowed TRUE)
    elseif(file MATCHES "^platform/script/")
      set(script_backend_allowed TRUE)
    elseif(file STREQUAL "shell/main.cpp" OR file STREQUAL "shell/Screenshots.cpp"
           OR file MATCHES "^shell/Qt(Translations|Session|Startup)\\.(h|cpp)$"
           OR file STREQUAL "shell/SessionMain.cpp")
      set(startup TRUE)
      set(qt_allowed TRUE)
      set(qt_backend_allowed TRUE)
      set(script_backend_allowed TRUE)
    elseif(file MATCHES "^(session|tools)/")
      set(script_backend_allowed TRUE)
    elseif(file MATCHES "^web/")
      set(qt_allowed TRUE)
    endif()

    math(EXPR scanned "${scanned} + 1")
    file(STRINGS ${ROOT}/${file} lines)
    set(n 0)
    foreach(line IN LISTS lines)
      math(EXPR n "${n} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(bracket "${CMAKE_MATCH_1}")
      set(target "${CMAKE_MATCH_2}")
      if(bracket STREQUAL "<")
        if(target MATCHES "^Q[A-Za-z0-9_]*(/|$)" AND NOT qt_allowed)
          fault(${file} ${n} "Qt header <${target}>")
        endif()
        continue()
      endif()
      if(NOT target MATCHES "/")
        continue()  # a file of the same folder
      endif()
      string(REGEX MATCH "^[^/]+" top "${target}")
      layer_rank("${top}" rank)
      if(rank GREATER own AND NOT (startup AND top STREQUAL "session"))
        fault(${file} ${n} "\"${target}\" is a layer above ${layer}/")
      elseif(target MATCHES "^platform/qt/" AND NOT qt_backend_allowed)
        fault(${file} ${n} "\"${target}\" is the Qt backend")
      elseif(target MATCHES "^platform/script/" AND NOT script_backend_allowed)
        fault(${file} ${n} "\"${target}\" is the script backend")
      endif()
    endforeach()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "no sources under ${ROOT}")
endif()
if(DEFINED EXPECT)
  if(NOT faults EQUAL EXPECT)
    message(FATAL_ERROR "expected ${EXPECT} layer faults, found ${faults}:\n${report}")
  endif()
elseif(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) break the layers:\n${report}")
endif()
