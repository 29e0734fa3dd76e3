// The engine's own HLSL texts: the header of each shader kind, which every source of that kind
// is compiled after, and the sources of the built-in vertex and line shaders.
#pragma once

// Shader kinds, which choose the header and the stages a source supplies.
enum ShaderKind : int {
  ShaderKind_Material = 0,
  ShaderKind_PostEffect = 1,
  ShaderKind_Draw = 2,
  ShaderKind_Line = 3,
};
constexpr int kNumberOfShaderKinds = 4;

extern const char kShaderText_MaterialHeader[];
extern const char kShaderText_PostEffectHeader[];
extern const char kShaderText_DrawHeader[];
extern const char kShaderText_LineHeader[];
extern const char kShaderText_PostEffectVS[];
extern const char kShaderText_DrawVS[];
extern const char kShaderText_LineVS[];
extern const char kShaderText_LinePS[];

// The header text of a kind, indexed by the kind; null for a kind outside 0 to 3.
const char* ShaderHeaderText(int kind);

// Lines the header puts before a source: 1 + its line feeds, because a line feed joins it to
// the source. Line n of a source is line n + this count of the combined text.
int ShaderHeaderLineCount(const char* header);
