# The editor's material shaders, written by the build from the templates in this folder. The
# engine's shader loader has no #include, so each shader is one whole text:
# - Editor_M_Position.hlsl.in (the positions alone, shaded, in the instance colour) and
#   Editor_M_Wire.hlsl.in (the six wireframes) take the drag preview of the model's positions
#   (PreviewPosition.hlsl) or of a texture channel (PreviewTexCoord.hlsl); the wireframes also
#   where a corner lies and which lines they keep, from the table below. They go into the
#   program's Graphics/ folder.
# - M_Multiply.hlsl.in, the lit default material with 0, 1 or 2 textures, goes into
#   DefaultShaders/ (copied beside new and imported models) and, with one texture, into
#   Graphics/ as the editor's default material shader; M_Shadow_Solid.hlsl.in, the shadow pass's
#   solid shape, into DefaultShaders/. Both pose their vertices by their bones (Skinning.hlsl).
#
# Included from a CMakeLists.txt with VANDREL_GRAPHICS and VANDREL_DEFAULT_SHADERS_DIR set, it
# adds the build step and sets VANDREL_MATERIAL_SHADERS to the files it writes; run with
# cmake -DGRAPHICS_DIR=... -DDEFAULT_SHADERS_DIR=... -P, it writes them.

# Name | layout of the corners (MODEL, UV1 or UV2) | the lines kept (ALL or SELECTED) | the
# description at the top of the file, a field a line.
set(VANDREL_WIRE_SHADERS
  "Editor_M_Wire|MODEL|ALL|The model's triangles as a wireframe in the instance colour, with the drag preview applied."
  "Editor_M_WireSelection|MODEL|SELECTED|The edges at the selected corners in the instance colour, with the drag preview applied."
  "Editor_M_Wire_UV1|UV1|ALL|The triangles laid out by the first texture coordinates, in the instance colour, with the drag|preview applied."
  "Editor_M_WireSelection_UV1|UV1|SELECTED|The selection laid out by the first texture coordinates, in the instance colour, with the drag|preview applied."
  "Editor_M_Wire_UV2|UV2|ALL|The triangles laid out by the second texture coordinates, in the instance colour, with the drag|preview applied."
  "Editor_M_WireSelection_UV2|UV2|SELECTED|The selection laid out by the second texture coordinates, in the instance colour, with the drag|preview applied.")

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(_dir ${CMAKE_CURRENT_LIST_DIR})
  set(VANDREL_MATERIAL_SHADERS ${VANDREL_GRAPHICS}/Editor_M_Position.hlsl ${VANDREL_GRAPHICS}/Editor_DefaultMaterialShader.hlsl)
  foreach(_row IN LISTS VANDREL_WIRE_SHADERS)
    string(REGEX REPLACE "\\|.*" "" _name "${_row}")
    list(APPEND VANDREL_MATERIAL_SHADERS ${VANDREL_GRAPHICS}/${_name}.hlsl)
  endforeach()
  foreach(_textures 0 1 2)
    list(APPEND VANDREL_MATERIAL_SHADERS ${VANDREL_DEFAULT_SHADERS_DIR}/M_Multiply_${_textures}Tex.hlsl)
  endforeach()
  list(APPEND VANDREL_MATERIAL_SHADERS ${VANDREL_DEFAULT_SHADERS_DIR}/M_Shadow_Solid.hlsl)
  add_custom_command(OUTPUT ${VANDREL_MATERIAL_SHADERS}
    COMMAND ${CMAKE_COMMAND} -DGRAPHICS_DIR=${VANDREL_GRAPHICS} -DDEFAULT_SHADERS_DIR=${VANDREL_DEFAULT_SHADERS_DIR}
      -P ${_dir}/MaterialShaders.cmake
    DEPENDS ${_dir}/MaterialShaders.cmake ${_dir}/Editor_M_Position.hlsl.in ${_dir}/Editor_M_Wire.hlsl.in
      ${_dir}/PreviewPosition.hlsl ${_dir}/PreviewTexCoord.hlsl ${_dir}/M_Multiply.hlsl.in
      ${_dir}/M_Shadow_Solid.hlsl.in ${_dir}/Skinning.hlsl
    COMMENT "Writing the editor's material shaders")
  return()
endif()

set(_dir ${CMAKE_CURRENT_LIST_DIR})

# Writes the template with the values set at the call, every time: the build runs this only
# when an input has changed, and a file left untouched would make it run again. With CRLF the
# lines end in carriage return and line feed, as in the default shaders.
function(write_shader template file)
  file(READ ${_dir}/${template} _text)
  string(CONFIGURE "${_text}" _text @ONLY)
  if(ARGV2 STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" _text "${_text}")
  endif()
  file(WRITE ${file} "${_text}")
endfunction()

file(READ ${_dir}/PreviewPosition.hlsl _preview_MODEL)
file(READ ${_dir}/PreviewTexCoord.hlsl _preview_TEXCOORD)
file(READ ${_dir}/Skinning.hlsl SKIN)
string(REGEX REPLACE "\n$" "" _preview_MODEL "${_preview_MODEL}")
string(REGEX REPLACE "\n$" "" _preview_TEXCOORD "${_preview_TEXCOORD}")
string(REGEX REPLACE "\n$" "" SKIN "${SKIN}")
set(_preview_UV1 "${_preview_TEXCOORD}")
set(_preview_UV2 "${_preview_TEXCOORD}")
set(_corner_MODEL "PreviewPosition(In.Pos.xyz, In.Selected), 1.0")
set(_corner_UV1 "PreviewTexCoord(In.Tex.xy, In.Selected, 1.0), 0.0, 1.0")
set(_corner_UV2 "PreviewTexCoord(In.Tex.zw, In.Selected, 2.0), 0.0, 1.0")
set(_keep_ALL "1.0")
set(_keep_SELECTED "(In.Selected > 0.5 ? 1.0 : 0.0)")

set(PREVIEW "${_preview_MODEL}")
write_shader(Editor_M_Position.hlsl.in ${GRAPHICS_DIR}/Editor_M_Position.hlsl)
foreach(_row IN LISTS VANDREL_WIRE_SHADERS)
  string(REPLACE "|" ";" _fields "${_row}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _layout)
  list(GET _fields 2 _kept)
  list(SUBLIST _fields 3 -1 _description)
  list(JOIN _description "\n// " DESCRIPTION)
  set(DESCRIPTION "// ${DESCRIPTION}")
  set(PREVIEW "${_preview_${_layout}}")
  set(CORNER "${_corner_${_layout}}")
  set(KEEP "${_keep_${_kept}}")
  write_shader(Editor_M_Wire.hlsl.in ${GRAPHICS_DIR}/${_name}.hlsl)
endforeach()

# The default material multiplies its colour by texture channel i with the i-th texture
# coordinates.
set(SAMPLES "")
foreach(TEXTURES 0 1 2)
  if(TEXTURES GREATER 0)
    math(EXPR _channel "${TEXTURES} - 1")
    string(APPEND SAMPLES "\n\tAlbedo *= tex_${_channel}.Sample(samMipmap, In.UV${TEXTURES});")
  endif()
  write_shader(M_Multiply.hlsl.in ${DEFAULT_SHADERS_DIR}/M_Multiply_${TEXTURES}Tex.hlsl CRLF)
  if(TEXTURES EQUAL 1)
    write_shader(M_Multiply.hlsl.in ${GRAPHICS_DIR}/Editor_DefaultMaterialShader.hlsl CRLF)
  endif()
endforeach()
write_shader(M_Shadow_Solid.hlsl.in ${DEFAULT_SHADERS_DIR}/M_Shadow_Solid.hlsl CRLF)
