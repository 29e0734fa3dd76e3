// Render tests that load their own material shaders: a started control whose current folder
// is a temporary folder of the test's own, where shader sources are written and loaded.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/RenderTestFixture.h"
#include "platform/os/Paths.h"

class MaterialFolderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    m_Dir = std::filesystem::temp_directory_path() /
            ("quelm_camera_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_Dir);
    m_OldFolder = GetCurrentDirectoryW();
    SetCurrentDirectoryW(FromUtf8(m_Dir.string()).c_str());
  }
  void TearDown() override {
    SetCurrentDirectoryW(m_OldFolder.c_str());
    std::filesystem::remove_all(m_Dir);
    RenderTest::TearDown();
  }
  // Writes the source into the folder and loads it as a material shader; its number.
  int LoadMaterial(const std::string& name, const std::string& source) {
    std::ofstream(m_Dir / name) << source;
    PutText(name);
    return Int(Id::Shader_LoadAsMaterial_InSB);
  }
  void UseAsDefaultMaterial(int shader) { Invoke(Id::Shader_UseAsDefaultMaterialShader, {VariantI4(shader)}); }

  std::filesystem::path m_Dir;
  WString m_OldFolder;
};
