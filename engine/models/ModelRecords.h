// The engine side of models: creating model records, and the engine's texture and shader
// loaders as the model file reader and writer reach them.
#pragma once
#include "engine/models/ModelResourceLoader.h"

class EngineCore;
struct Model_Struct;

// A new, empty model record in the model collection, or null: before the engine runs (with
// "You can't create a model before starting the engine.") or when no record can be had.
Model_Struct* Model_CreateEmpty(EngineCore& engine);

// Loads through EngineCore::Texture_Load and EngineCore::Shader_Load, unlocked as the reader
// asks; names come from the records' file names.
class EngineModelResources : public ModelResourceLoader {
 public:
  explicit EngineModelResources(EngineCore& engine) : m_Engine(engine) {}
  Texture_Struct* Texture_Load(const char16_t* path, bool locked) override;
  Shader_Struct* Shader_Load(const char16_t* path, int kind, bool locked) override;
  const char16_t* TextureFileName(const Texture_Struct* texture) override;
  const char16_t* ShaderFileName(const Shader_Struct* shader) override;

 private:
  EngineCore& m_Engine;
};
