# glimmer_layer(TARGET FOLDER SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#
# A static library made of one folder of src/ (FOLDER, e.g. "codecs" or "svg/common"). Its
# include root holds that folder alone, under its own name, and is public: a library sees its
# own headers and those of the libraries it links, and nothing else of src/. An include that
# runs the wrong way ("open_save/..." from codecs/) therefore fails to compile.
function(glimmer_layer target folder)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${L_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY GLIMMER_LAYERS ${target})
endfunction()
