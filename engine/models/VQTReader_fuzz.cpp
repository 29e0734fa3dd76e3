// Fuzz target for the model file reader: any bytes as a model file, then the writer on what
// was read and the reader once more on the written text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/models/ModelStructs.h"
#include "engine/models/ModelTestSupport.h"
#include "engine/models/VQTReader.h"
#include "engine/models/VQTWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!data) return 0;
  WString text(size, u'\0');
  for (size_t i = 0; i < size; ++i) text[i] = char16_t(data[i]);
  MessageQueue queue;
  StubLoader loader;
  VQTReader reader(&queue, &loader);
  VQTWriter writer(&queue, &loader);
  ModelClass model(&queue);
  reader.Parser_AddModelDataFromString(&model, text.c_str(), u"Fuzz/Model.vqt");
  model.UpdateGeometry();
  if (char* saved = writer.FeedTextToGeneratorString(model)) {
    WString again;
    for (const char* c = saved; *c; ++c) again.push_back(char16_t(static_cast<unsigned char>(*c)));
    ModelClass reread(&queue);
    reader.Parser_AddModelDataFromString(&reread, again.c_str(), u"Model.vqt");
    delete[] saved;
  }
  return 0;
}
