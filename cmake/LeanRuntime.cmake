# wf_lean_runtime(target): the static GNU C++ runtime without its printing terminate handler (see
# src/win32/TerminateHandler.cpp). For the binaries we ship.
function(wf_lean_runtime target)
  if(MINGW)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/win32/TerminateHandler.cpp)
  endif()
endfunction()
