// Loads image files as textures through the engine control, as a host does: the control is
// created by its ProgID on an off-screen window and started, and each file is loaded with
// Texture_Load_InSB. Prints every file that does not load with the messages the engine queued for
// it, then how many of each kind loaded. The files are named one a line on standard input, or
// as arguments; for example
//
//   find /usr/share -iname '*.png' -o -iname '*.jpg' -o -iname '*.jpeg' | quelm_image_check
//
// The engine finds a texture by its name without the extension (trying dds, bmp, png and jpg), so
// each file is copied into a folder of its own under a name that only it has there, with the
// extension its kind is found by.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tools/HostedControl.h"

namespace {

namespace fs = std::filesystem;

// The extension the engine finds the file's kind by: "png" or "jpg" (for .jpg and .jpeg).
std::string KindOf(const fs::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension == ".jpeg" || extension == ".jpg" ? "jpg" : extension == ".png" ? "png" : "";
}

struct Count {
  int loaded = 0, refused = 0;
};

// Loads every file; the number of files refused.
int CheckFiles(QUELMFacade& engine, const std::vector<std::string>& files, const fs::path& folder) {
  WriteText(engine, folder.string());
  engine.Engine_SetCurrentDirectory_InSB();
  for (const std::string& message : TakeMessages(engine)) std::printf("engine message: %s\n", message.c_str());
  std::map<std::string, Count> counts;
  int refused = 0, n = 0;
  for (const std::string& file : files) {
    const std::string kind = KindOf(file);
    if (kind.empty()) continue;
    const std::string name = "image" + std::to_string(++n);
    const fs::path copy = folder / (name + "." + kind);
    std::error_code error;
    if (!fs::copy_file(file, copy, fs::copy_options::overwrite_existing, error)) {
      std::printf("skipped %s: %s\n", file.c_str(), error.message().c_str());
      continue;
    }
    WriteText(engine, name);
    const int texture = engine.Texture_Load_InSB();
    const std::vector<std::string> messages = TakeMessages(engine);
    if (texture != 0 && messages.empty()) {
      counts[kind].loaded++;
      engine.Texture_Unlock(texture);
      engine.Engine_RemoveUnusedResources();
    } else {
      counts[kind].refused++;
      refused++;
      std::printf("refused %s (%ju bytes)\n", file.c_str(), uintmax_t(fs::file_size(copy, error)));
      for (const std::string& message : messages) std::printf("  engine message: %s\n", message.c_str());
      if (texture != 0) {
        engine.Texture_Unlock(texture);
        engine.Engine_RemoveUnusedResources();
      }
    }
    fs::remove(copy, error);
  }
  for (const auto& [kind, count] : counts)
    std::printf("%s: %d of %d loaded, %d refused\n", kind.c_str(), count.loaded, count.loaded + count.refused, count.refused);
  return refused;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty())
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) files.push_back(line);
  // Relative to the folder the tool was started in: the engine's folder is set before the files
  // are read.
  for (std::string& file : files) {
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error);
    if (!error) file = absolute.string();
  }
  const fs::path folder = fs::temp_directory_path() / ("quelm_image_check_" + std::to_string(getpid()));
  fs::create_directories(folder);

  int status = 2;
  {
    HostedControl host(QUELM12_PATH, "quelm_image_check", 64, 64);
    if (QUELMFacade* engine = host.Engine()) {
      if (engine->Engine_Initiate()) {
        TakeMessages(*engine);
        status = CheckFiles(*engine, files, folder) == 0 ? 0 : 1;
      } else {
        for (const std::string& message : TakeMessages(*engine)) std::fprintf(stderr, "engine message: %s\n", message.c_str());
      }
    }
  }
  fs::remove_all(folder);
  return status;
}
