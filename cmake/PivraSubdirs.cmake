# pivra_add_subdirectories(<glob>) adds every folder matching <glob> (relative to the current
# source folder) that has a CMakeLists.txt, so tests, tools and benchmarks can be added in
# folders of their own without editing a shared list.
function(pivra_add_subdirectories pattern)
  file(GLOB candidates LIST_DIRECTORIES true CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
  list(SORT candidates)
  foreach(dir ${candidates})
    if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/CMakeLists.txt")
      add_subdirectory("${dir}")
    endif()
  endforeach()
endfunction()
