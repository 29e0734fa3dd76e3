/*
 * Loads the editor's own shaders and textures into the public Shaders and Textures values. Tables
 * pair each file name with the member it fills, through pointers to members. Every load sends the
 * "Graphics/" path, calls the engine's load for the sent string, then shows the engine's messages.
 * Each positive texture reference is remembered, so IsEditorTexture can tell editor textures from
 * a model's.
 */
#include "SDK_Tools/Vandrel/foundation/EditorResources.h"

#include <algorithm>
#include <cmath>

namespace {

// Pairs a file name with the EditorShaders member its loaded reference goes into.
struct NamedValue {
  const char16_t* Name;
  int EditorShaders::*Value;
};

constexpr NamedValue kDrawShaders[] = {
    {u"Editor_D_Circle_Filled", &EditorShaders::ShaderCircleFilled},
    {u"Editor_D_Circle_EllipseCut", &EditorShaders::ShaderCircleEllipseCut},
    {u"Editor_D_FullQuad_Color", &EditorShaders::ShaderFullQuadColor},
    {u"Editor_D_ThinLine", &EditorShaders::ShaderThinLine},
    {u"Editor_D_FullQuad_1Tex", &EditorShaders::ShaderFullQuad1Tex},
    {u"Editor_D_FullQuad_Clamped_1Tex", &EditorShaders::ShaderFullQuadClamped1Tex},
    {u"Editor_D_FullQuad_Clamped_NN_1Tex", &EditorShaders::ShaderFullQuadClampedNN1Tex},
    {u"Editor_D_Stripes", &EditorShaders::ShaderStripes},
    {u"Editor_D_ThinLine_Dotted", &EditorShaders::ShaderThinLineDotted},
    {u"Editor_D_FullQuad_Border_1Tex", &EditorShaders::ShaderFullQuadBorder1Tex},
    {u"Editor_D_FullQuad_Add_Border_2Tex", &EditorShaders::ShaderFullQuadAddBorder2Tex},
};

constexpr NamedValue kMaterialShaders[] = {
    {u"Editor_M_Wire", &EditorShaders::ShaderWire},
    {u"Editor_M_WireSelection", &EditorShaders::ShaderWireSelection},
    {u"Editor_M_Wire_UV1", &EditorShaders::ShaderWireUV1},
    {u"Editor_M_WireSelection_UV1", &EditorShaders::ShaderWireSelectionUV1},
    {u"Editor_M_Wire_UV2", &EditorShaders::ShaderWireUV2},
    {u"Editor_M_WireSelection_UV2", &EditorShaders::ShaderWireSelectionUV2},
    {u"Editor_M_Position", &EditorShaders::ShaderPosition},
};

// kGridNames and kGridValues are parallel: the same index names and stores one grid, so both must
// keep the same length and order.
constexpr const char16_t* kGridNames[] = {u"Editor_2DGrid_8", u"Editor_2DGrid_16", u"Editor_2DGrid_32",
                                          u"Editor_2DGrid_64", u"Editor_2DGrid_128"};
constexpr int EditorTextures::*kGridValues[] = {&EditorTextures::TextureGrid8, &EditorTextures::TextureGrid16,
                                                &EditorTextures::TextureGrid32, &EditorTextures::TextureGrid64,
                                                &EditorTextures::TextureGrid128};

}  // namespace

// An atlas of 16 x 16 cells. 256 pixels give 16, and 200 pixels give 12.5, which rounds to 12
// under the default rounding mode.
int FontCellSize(int atlasPixels) { return static_cast<int>(std::nearbyint(atlasPixels / 16.0)); }

int EditorResources::LoadEditorDrawShader(const WString& name) {
  // The path must be sent before the load, which reads the sent string.
  m_Shell.SendString(u"Graphics/" + name);
  const int shader = m_Engine.Shader_LoadAsDrawShader_InSB();
  m_Shell.CheckEngineMessages();
  return shader;
}

int EditorResources::LoadEditorMaterialShader(const WString& name) {
  m_Shell.SendString(u"Graphics/" + name);
  const int shader = m_Engine.Shader_LoadAsMaterial_InSB();
  m_Shell.CheckEngineMessages();
  return shader;
}

int EditorResources::LoadEditorTexture(const WString& name) {
  m_Shell.SendString(u"Graphics/" + name);
  const int texture = m_Engine.Texture_Load_InSB();
  m_Shell.CheckEngineMessages();
  // Only positive references are recorded, so a failed load's 0 never counts as an editor texture.
  if (texture > 0) m_LoadedTextures.push_back(texture);
  return texture;
}

bool EditorResources::IsEditorTexture(int texture) const {
  // A linear search over every texture loaded so far.
  return std::find(m_LoadedTextures.begin(), m_LoadedTextures.end(), texture) != m_LoadedTextures.end();
}

void EditorResources::LoadEditorShaders() {
  for (const NamedValue& entry : kDrawShaders) Shaders.*entry.Value = LoadEditorDrawShader(entry.Name);
  // The next load's message check shows what making it the default said.
  m_Engine.Shader_UseAsDefaultMaterialShader(LoadEditorMaterialShader(u"Editor_DefaultMaterialShader"));
  for (const NamedValue& entry : kMaterialShaders) Shaders.*entry.Value = LoadEditorMaterialShader(entry.Name);
}

void EditorResources::LoadEditorTextures() {
  // The load checks its messages before the default is set, so a second check shows what setting
  // the default said.
  m_Engine.Texture_UseAsDefaultTexture(LoadEditorTexture(u"Editor_DefaultTexture"));
  m_Shell.CheckEngineMessages();
  for (size_t i = 0; i < std::size(kGridNames); ++i) Textures.*kGridValues[i] = LoadEditorTexture(kGridNames[i]);

  // Stores a measured size, then shows any messages the size query raised.
  auto measure = [this](int& value, int measured) {
    value = measured;
    m_Shell.CheckEngineMessages();
  };
  Textures.TextureFontAtlas = LoadEditorTexture(u"Editor_FontAtlas_LucidaConsole_10");
  // The cell size is the atlas size divided into 16 and rounded. A failed atlas load leaves 0 as
  // the reference that is queried.
  measure(Textures.FontCellWidth, FontCellSize(m_Engine.Texture_GetWidth(Textures.TextureFontAtlas)));
  measure(Textures.FontCellHeight, FontCellSize(m_Engine.Texture_GetHeight(Textures.TextureFontAtlas)));
  Textures.TextureTab = LoadEditorTexture(u"Editor_Tab");
  measure(Textures.TabWidth, m_Engine.Texture_GetWidth(Textures.TextureTab));
  Textures.TextureButtonDown = LoadEditorTexture(u"Editor_ButtonDown");
  Textures.TextureButtonUp = LoadEditorTexture(u"Editor_ButtonUp");
  // The button size is measured from the up texture only.
  measure(Textures.ButtonWidth, m_Engine.Texture_GetWidth(Textures.TextureButtonUp));
  measure(Textures.ButtonHeight, m_Engine.Texture_GetHeight(Textures.TextureButtonUp));
}
