# Writes OUTPUT, a C++ source with one zero-terminated char array per shader text file, so that
# the headers and built-in shaders are part of the library and never looked up on disk.
# Arguments: -DOUTPUT=file -DINPUTS=a.hlsl|b.hlsl (each becomes kShaderText_<file name>).
set(body "// Generated from engine/render/shaders at build time.\n#include \"engine/render/ShaderTexts.h\"\n")
string(REPLACE "|" ";" inputs "${INPUTS}")
foreach(input ${inputs})
  get_filename_component(name ${input} NAME_WE)
  file(READ ${input} hex HEX)
  string(REGEX REPLACE "(..)" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "extern const char kShaderText_${name}[] = {${bytes}0};\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
