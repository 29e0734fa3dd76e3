// Test helpers for the model code: stand-in texture and shader records, a loader that hands
// them out by file name, and reading the queue back as UTF-8 lines.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageQueue.h"
#include "engine/core/StructHeader.h"
#include "engine/core/testing/UtilTestSupport.h"
#include "engine/models/ModelResourceLoader.h"
#include "platform/os/WideText.h"

// The records the tests hand out; like the engine's, they begin with the header.
struct Texture_Struct {
  StructHeader Header;
  WString FileName;
};
struct Shader_Struct {
  StructHeader Header;
  WString FileName;
};

inline std::vector<std::string> TakeMessages(MessageQueue& queue) { return Drain(queue); }

// Gives out one record per file-name part, as the engine's loaders do, and remembers the paths
// it was asked for. Names listed in missing are not found.
class StubLoader : public ModelResourceLoader {
 public:
  Texture_Struct* Texture_Load(const char16_t* path, bool) override {
    TexturePaths.push_back(ToUtf8(path));
    return Find(Textures, path);
  }
  Shader_Struct* Shader_Load(const char16_t* path, int, bool) override {
    ShaderPaths.push_back(ToUtf8(path));
    return Find(Shaders, path);
  }
  const char16_t* TextureFileName(const Texture_Struct* t) override { return t->FileName.c_str(); }
  const char16_t* ShaderFileName(const Shader_Struct* s) override { return s->FileName.c_str(); }

  template <class R>
  R* Add(std::deque<R>& list, const WString& name) {
    list.push_back(R{});
    list.back().FileName = name;
    return &list.back();
  }

  std::deque<Texture_Struct> Textures;
  std::deque<Shader_Struct> Shaders;
  std::vector<std::string> TexturePaths, ShaderPaths;
  std::vector<WString> Missing;

 private:
  template <class R>
  R* Find(std::deque<R>& list, const char16_t* path) {
    WString p(path);
    size_t slash = p.find_last_of(u"\\/");
    WString name = slash == WString::npos ? p : p.substr(slash + 1);
    for (const WString& m : Missing)
      if (m == name) return nullptr;
    for (R& r : list)
      if (r.FileName == name) return &r;
    return Add(list, name);
  }
};
