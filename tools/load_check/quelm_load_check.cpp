// Loads one file as a host loads it and tells what came of it: the result and the engine's
// messages (the importer's boxes go to standard error). The kind says how:
//
//   quelm_load_check texture|shader|model|sound|obj FILE [SAVED]
//
// texture, shader and model load the file's name without its extension from its folder, as
// Texture_Load_InSB, Shader_LoadAsMaterial_InSB and Model_LoadFromFile_InSB find it; sound loads
// it with Sound_Buffer_LoadFromFile_InSB (one copy, neither 3D nor editable); obj imports it as
// the editor's open command does. It tells how long the load took (the engine's start not
// counted); run it under /usr/bin/time -v to see the memory it took too, for example on a sparse
// file made by truncate -s 8G. With SAVED, a model loaded (model or obj) is saved there in the
// engine's model format, so that the models two builds make of one file can be compared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "SDK_Tools/Vandrel/modules/Importer_WavefrontOBJ.h"
#include "tools/HostedControl.h"

namespace {

namespace fs = std::filesystem;

int Load(QUELMFacade& engine, const std::string& kind, const fs::path& file) {
  const fs::path stem = file.filename().replace_extension();
  if (kind == "texture" || kind == "shader" || kind == "model") {
    WriteText(engine, stem.string());
    if (kind == "texture") return engine.Texture_Load_InSB();
    if (kind == "shader") return engine.Shader_LoadAsMaterial_InSB();
    return engine.Model_LoadFromFile_InSB();
  }
  if (kind == "sound") {
    WriteText(engine, file.filename().string());
    return engine.Sound_Buffer_LoadFromFile_InSB(1, 0, 0);
  }
  EngineShell shell(engine);
  Importer_WavefrontOBJ importer(engine, shell);
  importer.InitImporter();
  return importer.ImportOBJ(FromUtf8(file.filename().string()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kinds[] = {"texture", "shader", "model", "sound", "obj"};
  if ((argc != 3 && argc != 4) || std::find(std::begin(kinds), std::end(kinds), argv[1]) == std::end(kinds)) {
    std::fprintf(stderr, "usage: quelm_load_check texture|shader|model|sound|obj FILE [SAVED]\n");
    return 2;
  }
  std::error_code error;
  const fs::path file = fs::absolute(argv[2], error);
  HostedControl host(QUELM12_PATH, "quelm_load_check", 64, 64);
  QUELMFacade* engine = host.Engine();
  if (!engine) return 2;
  const bool started = engine->Engine_Initiate();
  for (const std::string& message : TakeMessages(*engine)) std::printf("engine message: %s\n", message.c_str());
  if (!started) return 2;
  // The engine's folder is the file's, so that its name finds it.
  WriteText(*engine, file.parent_path().string());
  engine->Engine_SetCurrentDirectory_InSB();
  const auto start = std::chrono::steady_clock::now();
  const int result = Load(*engine, argv[1], file);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("result: %d (the load took %.3f s)\n", result, took.count());
  const std::string kind = argv[1];
  if (argc == 4 && result > 0 && (kind == "model" || kind == "obj")) {
    WriteText(*engine, fs::absolute(argv[3], error).string());
    std::printf("saved: %d\n", engine->Model_SaveToFile_InSB(result));
  }
  for (const std::string& message : TakeMessages(*engine)) std::printf("engine message: %s\n", message.c_str());
  return 0;
}
