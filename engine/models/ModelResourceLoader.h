// What the model file reader and writer need of the renderer: loading a texture or a material
// shader by path, and the file name a record carries. EngineCore implements it with
// EngineCore::Texture_Load and EngineCore::Shader_Load.
#pragma once

struct Texture_Struct;
struct Shader_Struct;

class ModelResourceLoader {
 public:
  virtual ~ModelResourceLoader() = default;
  // The record loaded (or already loaded) for path, or null after the loader's own message.
  virtual Texture_Struct* Texture_Load(const char16_t* path, bool locked) = 0;
  virtual Shader_Struct* Shader_Load(const char16_t* path, int kind, bool locked) = 0;
  // The file-name part of the path the record was loaded with, as the writer stores it.
  virtual const char16_t* TextureFileName(const Texture_Struct* texture) = 0;
  virtual const char16_t* ShaderFileName(const Shader_Struct* shader) = 0;
};
