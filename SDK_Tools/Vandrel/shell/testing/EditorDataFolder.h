// Tests of the started editor: the editor's data files (Graphics and DefaultShaders) copied into
// a temporary folder of the test's own, so that the shader cache written beside them is never
// shared with another test program, and the options of a run from that folder with the render
// timer left to the test. The folder goes when the object does.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "SDK_Tools/Vandrel/shell/frmMain.h"

class EditorDataFolder {
 public:
  // appDir is the built program's folder; Root() stays empty when no folder could be made.
  EditorDataFolder(const std::filesystem::path& appDir, const char* name) {
    std::string pattern = "/tmp/" + std::string(name) + "_XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    m_Root = pattern;
    for (const char* folder : {"Graphics", "DefaultShaders"})
      std::filesystem::copy(appDir / folder, m_Root / folder, std::filesystem::copy_options::recursive);
  }
  ~EditorDataFolder() {
    // The editor changes the current folder to the model's; leave it before removing it.
    if (chdir("/") != 0) return;
    if (!m_Root.empty()) std::filesystem::remove_all(m_Root);
  }
  EditorDataFolder(const EditorDataFolder&) = delete;
  EditorDataFolder& operator=(const EditorDataFolder&) = delete;

  const std::filesystem::path& Root() const { return m_Root; }
  EditorOptions Options() const {
    EditorOptions options;
    options.AppPath = FromUtf8(m_Root.string());
    options.StartRenderTimer = false;
    return options;
  }

 private:
  std::filesystem::path m_Root;
};
