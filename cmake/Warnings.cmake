# Warnings for the project's own targets: call project_warnings(target).
# With WITH_WERROR they are errors; headers of other projects come in as
# system headers (imported targets), so their warnings do not count.
function(project_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Wpedantic)
  if(WITH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A layer's library from every .cpp of its folder (recursively when asked).
# A layer with no sources yet is an interface library, so that the layers
# above can link it already.
function(layer_library name)
  cmake_parse_arguments(L "RECURSE" "" "DEPS" ${ARGN})
  if(L_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    project_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()
