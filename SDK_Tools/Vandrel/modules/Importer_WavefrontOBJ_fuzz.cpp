// Fuzz target for the OBJ and MTL reader: the bytes up to the first zero byte as an MTL text, the
// rest as an OBJ text, then the model built from them on a facade without a control, so that
// every engine call does nothing. Boxes are recorded, never shown.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SDK_Tools/Vandrel/modules/Importer_WavefrontOBJ.h"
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
  importer.ParseMTLText(FromAnsi(mtl));
  // An "mtllib" line would read a file named by the input; the MTL text above stands for it.
  WString text = FromAnsi(obj);
  for (size_t at = text.find(u"mtllib"); at != WString::npos; at = text.find(u"mtllib", at)) text[at] = u'#';
  importer.ParseOBJText(text);
  importer.BuildImportedModel();
  return 0;
}
