# The layers of src/ as libraries that see only what they link.
#
# Every header is included by its path under src/ ("engine/world.h"), but no
# target gets src/ itself as an include folder: each layer has a view, a
# folder of the build tree holding links to that layer's headers and nothing
# else, and a target's include path is made of the views of what it links.
# So a lower layer that includes a higher layer's header does not build.
get_filename_component(ZERATH_SRC ${CMAKE_CURRENT_LIST_DIR}/../src ABSOLUTE)

# Makes the view of src/<dir> (its headers, not its subfolders: the backends
# under platform/ are layers of their own) and stores its path in <out>.
function(zerath_layer_view dir out)
  string(REPLACE "/" "_" leaf ${dir})
  set(view ${CMAKE_BINARY_DIR}/layers/${leaf})
  file(GLOB headers CONFIGURE_DEPENDS ${ZERATH_SRC}/${dir}/*.h)
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view}/${dir})
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${view}/${dir}/${name} SYMBOLIC)
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# zerath_layer(<target> <dir under src> [LINKS <targets>...] [PRIVATE_LINKS <targets>...])
# A static library of the .cpp files of src/<dir> (a header-only layer is an
# interface library), showing its view and the views of its LINKS.
function(zerath_layer name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LINKS;PRIVATE_LINKS")
  zerath_layer_view(${dir} view)
  file(GLOB srcs CONFIGURE_DEPENDS ${ZERATH_SRC}/${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${view})
    target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE ${arg_PRIVATE_LINKS} zerath_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${view})
    target_link_libraries(${name} INTERFACE ${arg_LINKS} ${arg_PRIVATE_LINKS})
  endif()
endfunction()
