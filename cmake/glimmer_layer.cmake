# glimmer_layer(TARGET FOLDER [INTERFACE] [WIDGETS] [ALSO FOLDER...] SOURCES ... [DEPS ...]
#               [PRIVATE_DEPS ...])
#
# A library made of one folder of src/ (FOLDER, e.g. "codecs" or "svg/common"): static, or with
# INTERFACE headers only. Its include root holds that folder alone, under its own name, and
# is public: a library sees its own headers and those of the libraries it links, and nothing
# else of src/. An include that runs the wrong way ("open_save/..." from codecs/) therefore
# fails to compile. ALSO names further folders of one library whose folders include each other.
#
# Only a library marked WIDGETS (the editor's editing/, panels/ and app/) links Qt Widgets. One
# that does not cannot include a header of it either: the Qt include
# folder that every Qt library brings holds QtWidgets/ beside QtCore/ and QtGui/, so its
# sources see, ahead of it, a folder (cmake/no_widgets/) whose QtWidgets/ headers stop the
# compile, whichever way they are named (<QtWidgets/QWidget>, <QtWidgets>; <QWidget> alone is not
# found without Qt Widgets' own folder).
#
# The picture libraries (libpng, libjpeg, OpenJPEG, libimagequant) are codecs/' alone: their headers
# lie in the system's include folder, which every compile sees, so every other library sees first
# a folder (codec_headers/ of the build) whose stand-ins of them stop the compile.
function(glimmer_layer target folder)
  cmake_parse_arguments(L "INTERFACE;WIDGETS" "" "ALSO;SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  foreach(linked ${folder} ${L_ALSO})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${linked} ${root}/${linked} SYMBOLIC)
  endforeach()
  if(L_INTERFACE)
    add_library(${target} INTERFACE ${L_SOURCES})
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${L_DEPS})
  else()
    add_library(${target} STATIC ${L_SOURCES})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  endif()
  if(L_WIDGETS)
    target_link_libraries(${target} PUBLIC Qt6::Widgets)
  endif()
  set_property(GLOBAL APPEND PROPERTY GLIMMER_LAYERS ${target})
  if(NOT L_INTERFACE AND NOT L_WIDGETS)
    glimmer_without_widgets(${target})
  endif()
  if(NOT L_INTERFACE AND NOT folder STREQUAL "codecs")
    target_include_directories(${target} BEFORE PRIVATE ${GLIMMER_CODEC_HEADERS_DIR})
  endif()
endfunction()

# The stand-ins of the picture libraries' headers, for every library but codecs/.
set(GLIMMER_CODEC_HEADERS_DIR ${CMAKE_BINARY_DIR}/codec_headers)
foreach(header png.h jpeglib.h openjpeg.h libimagequant.h)
  file(WRITE ${GLIMMER_CODEC_HEADERS_DIR}/${header}
       "#error \"A library other than codecs/ includes a picture library (${header})\"\n")
endforeach()

# The stand-ins: one for every header of Qt Widgets, each an #error.
set(GLIMMER_NO_WIDGETS_DIR ${CMAKE_BINARY_DIR}/no_widgets)
if(NOT EXISTS ${GLIMMER_NO_WIDGETS_DIR}/QtWidgets/QtWidgets)
  get_target_property(widgets_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir ${widgets_dirs})
    if(dir MATCHES "/QtWidgets$" AND EXISTS ${dir}/QtWidgets)
      file(GLOB widget_headers RELATIVE ${dir} ${dir}/*)
      foreach(header ${widget_headers})
        if(NOT IS_DIRECTORY ${dir}/${header})
          file(WRITE ${GLIMMER_NO_WIDGETS_DIR}/QtWidgets/${header}
               "#error \"A library below the editor's widgets includes Qt Widgets (QtWidgets/${header})\"\n")
        endif()
      endforeach()
    endif()
  endforeach()
endif()

# Stops the compile of any Qt Widgets header in the sources of `target` (which must not link
# Qt Widgets, directly or through a library it links).
function(glimmer_without_widgets target)
  target_include_directories(${target} BEFORE PRIVATE ${GLIMMER_NO_WIDGETS_DIR})
endfunction()
