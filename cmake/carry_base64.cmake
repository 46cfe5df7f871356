# glimmer_carry_base64(TARGET HEADER NAMESPACE NAME=FILE...)
#
# Generates ${CMAKE_BINARY_DIR}/generated/HEADER, which carries each FILE as base64 text under
# NAME in NAMESPACE (see tools/embed_base64), and makes TARGET depend on it; sources of TARGET
# include it as "HEADER". The header is made again whenever one of the files changes.
add_executable(glimmer_embed_base64 ${PROJECT_SOURCE_DIR}/tools/embed_base64/embed_base64.cpp)

function(glimmer_carry_base64 target header namespace)
  set(generated ${CMAKE_BINARY_DIR}/generated)
  get_filename_component(out_dir ${generated}/${header} DIRECTORY)
  set(files)
  foreach(pair ${ARGN})
    string(REGEX REPLACE "^[^=]*=" "" file "${pair}")
    list(APPEND files ${file})
  endforeach()
  add_custom_command(
    OUTPUT ${generated}/${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND glimmer_embed_base64 ${generated}/${header} ${namespace} ${ARGN}
    DEPENDS glimmer_embed_base64 ${files}
    COMMENT "Carrying ${header} as base64 text"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "glimmer_carry_${header}" custom_target)
  add_custom_target(${custom_target} DEPENDS ${generated}/${header})
  add_dependencies(${target} ${custom_target})
  target_include_directories(${target} PRIVATE ${generated})
endfunction()
