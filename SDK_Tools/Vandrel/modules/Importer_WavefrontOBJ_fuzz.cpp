// Fuzz target for the OBJ and MTL reader: the bytes up to the first zero byte as an MTL text, the
// rest as an OBJ file's bytes, cut into lines as a file's reading cuts them, each byte 1 standing
// for a hole of the file's and the blocks ending where the bytes say; then the model built from
// them on a facade without a control, so that every engine call does nothing. Boxes are
// recorded, never shown.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "SDK_Tools/Vandrel/modules/Importer_WavefrontOBJ.h"
#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "platform/os/testing/MessageBoxRecorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!data) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t split = bytes.find('\0');
  const std::string_view mtl = bytes.substr(0, split == std::string_view::npos ? 0 : split);
  const std::string_view obj = split == std::string_view::npos ? bytes : bytes.substr(split + 1);
  MessageBoxRecorder boxes;
  QUELMFacade none;
  EngineShell shell(none);
  Importer_WavefrontOBJ importer(none, shell);
  importer.InitImporter();
  LineCutter materials([&](std::u16string_view line) { importer.TakeMTLLine(line); });
  materials.Bytes(mtl);
  materials.End();
  // An "mtllib" line would read a file named by the input; the MTL text above stands for it.
  std::string text(obj);
  for (size_t at = text.find("mtllib"); at != std::string::npos; at = text.find("mtllib", at)) text[at] = '#';
  LineCutter cutter([&](std::u16string_view line) { importer.TakeOBJLine(line); });
  // A block ends after each byte 2, so that lines and runs of NULs cross blocks.
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find_first_of("\1\2", at), text.size());
    cutter.Bytes(std::string_view(text).substr(at, end - at + (end < text.size() && text[end] == 2)));
    if (end < text.size() && text[end] == 1) cutter.Hole();
    at = end + 1;
  }
  cutter.End();
  importer.BuildImportedModel();
  return 0;
}
