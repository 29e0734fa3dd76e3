// Render tests that load their own material shaders: a started control whose current folder
// is a temporary folder of the test's own, where shader sources are written and loaded.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/testing/RenderTestFixture.h"
#include "platform/os/Paths.h"

class MaterialFolderTest : public FolderRenderTest {
 protected:
  // Writes the source into the folder and loads it as a material shader; its number.
  int LoadMaterial(const std::string& name, const std::string& source) {
    WriteFile(name, source);
    PutText(name);
    return Int(Id::Shader_LoadAsMaterial_InSB);
  }
  void UseAsDefaultMaterial(int shader) { Invoke(Id::Shader_UseAsDefaultMaterialShader, {VariantI4(shader)}); }
};
