// The editor's Shaders and Textures modules: at start-up they load, from the "Graphics/" folder
// of the editor, every shader and texture the editor draws with, make two of them the engine's
// defaults and keep the references (and a few measured sizes) in public values that the view,
// overlay and layout code read directly. A file that fails leaves 0 in its value; the engine's
// messages are shown at once and loading goes on.
#pragma once
#include <vector>

#include "hosts/engineshell/EngineShell.h"

struct EditorShaders {
  // Draw shaders of the 2D overlay.
  int ShaderCircleFilled = 0;
  int ShaderCircleEllipseCut = 0;
  int ShaderFullQuadColor = 0;
  int ShaderThinLine = 0;
  int ShaderFullQuad1Tex = 0;
  int ShaderFullQuadClamped1Tex = 0;
  int ShaderFullQuadClampedNN1Tex = 0;
  int ShaderStripes = 0;
  int ShaderThinLineDotted = 0;
  int ShaderFullQuadBorder1Tex = 0;
  int ShaderFullQuadAddBorder2Tex = 0;
  // Material shaders of the wireframes, the selection and the UV layouts.
  int ShaderWire = 0;
  int ShaderWireSelection = 0;
  int ShaderWireUV1 = 0;
  int ShaderWireSelectionUV1 = 0;
  int ShaderWireUV2 = 0;
  int ShaderWireSelectionUV2 = 0;
  int ShaderPosition = 0;
};

struct EditorTextures {
  int TextureGrid8 = 0, TextureGrid16 = 0, TextureGrid32 = 0, TextureGrid64 = 0, TextureGrid128 = 0;
  int TextureFontAtlas = 0;
  int TextureTab = 0;
  int TextureButtonDown = 0;
  int TextureButtonUp = 0;
  // Pixel sizes: a character cell of the 16 x 16 font atlas, the tab, the button.
  int FontCellWidth = 0, FontCellHeight = 0;
  int TabWidth = 0;
  int ButtonWidth = 0, ButtonHeight = 0;
};

class EditorResources {
 public:
  EditorResources(QUELMFacade& engine, EngineShell& shell) : m_Engine(engine), m_Shell(shell) {}

  // Each sends "Graphics/" + name, loads it (locked) and shows the engine's messages.
  int LoadEditorDrawShader(const WString& name);
  int LoadEditorMaterialShader(const WString& name);
  int LoadEditorTexture(const WString& name);
  // The draw shaders, the default material shader, then the material shaders, in their order.
  void LoadEditorShaders();
  // The default texture, the grids, the font atlas, the tab and the buttons, each measured
  // right after it is loaded.
  void LoadEditorTextures();

  EditorShaders Shaders;
  EditorTextures Textures;
  // Whether texture is one the editor loaded (and so locked) for itself: a model that names a
  // texture of the same file name shares it, and it must stay locked when that model goes.
  bool IsEditorTexture(int texture) const;

 private:
  QUELMFacade& m_Engine;
  EngineShell& m_Shell;
  std::vector<int> m_LoadedTextures;  // every texture LoadEditorTexture gave
};

// A pixel size divided into 16 cells, rounded to the nearest whole number (halves to even).
int FontCellSize(int atlasPixels);
