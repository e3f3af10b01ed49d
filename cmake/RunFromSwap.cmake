# wf_run_from_swap(target): Windows copies the image into the paging file before it runs it from a
# removable or network drive, so a pulled stick or a lost share cannot take the running program's
# code away from under it.
function(wf_run_from_swap target)
  if(MSVC)
    target_link_options(${target} PRIVATE /SWAPRUN:CD /SWAPRUN:NET)
    return()
  endif()
  # GNU ld has no option for these two header bits: set them once the image is linked.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/pe-run-from-swap.py $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# wf_page_aligned(target): sections laid out in the file at page boundaries, so that the loader can
# map the image as it is, shared with the file, instead of copying it into the process's private
# memory (which Wine does for images aligned to less than a page).
function(wf_page_aligned target)
  if(NOT MSVC)
    target_link_options(${target} PRIVATE -Wl,--file-alignment,0x1000)
  endif()
endfunction()
