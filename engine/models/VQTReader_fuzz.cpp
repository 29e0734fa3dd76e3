// Fuzz target for the model file reader: any bytes as a model file, read both as the file's raw
// bytes and as the text that text mode makes of them, which must give the same model; then the
// writer on what was read (whose file bytes must be the text-mode form of its text) and the
// reader once more on the written text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/models/ModelStructs.h"
#include "engine/models/testing/ModelTestSupport.h"
#include "engine/models/VQTReader.h"
#include "engine/models/VQTWriter.h"
#include "platform/os/TextModeFile.h"
#include "platform/os/testing/TextModeCopy.h"

namespace {

std::string Saved(VQTWriter& writer, ModelClass& model) {
  char* text = writer.FeedTextToGeneratorString(model);
  std::string out = text ? text : "";
  delete[] text;
  return out;
}

WString Widen(std::string_view bytes) {
  WString text(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) text[i] = char16_t(static_cast<unsigned char>(bytes[i]));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!data) return 0;
  const std::string raw(reinterpret_cast<const char*>(data), size);
  MessageQueue queue, bytesQueue;
  StubLoader loader;
  VQTReader reader(&queue, &loader), bytesReader(&bytesQueue, &loader);
  VQTWriter writer(&queue, &loader);
  ModelClass fromBytes(&bytesQueue), model(&queue);
  bytesReader.Parser_AddModelDataFromFileBytes(&fromBytes, raw.c_str(), raw.size(), u"Fuzz/Model.vqt");
  reader.Parser_AddModelDataFromString(&model, Widen(os_test::FromTextMode(raw)).c_str(), u"Fuzz/Model.vqt");
  if (TakeMessages(bytesQueue) != TakeMessages(queue)) std::abort();
  model.UpdateGeometry();
  fromBytes.UpdateGeometry();
  const std::string saved = Saved(writer, model);
  if (Saved(writer, fromBytes) != saved) std::abort();
  size_t fileSize = 0;
  char* file = writer.FeedFileBytes(model, fileSize);
  if ((file ? std::string(file, fileSize) : std::string()) != (file ? ToTextMode(saved) : std::string())) std::abort();
  delete[] file;
  ModelClass reread(&queue);
  reader.Parser_AddModelDataFromString(&reread, Widen(saved).c_str(), u"Model.vqt");
  return 0;
}
