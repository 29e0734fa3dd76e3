// The VQT model text writer: turns a model into the complete text of a "VQT1" file. It walks
// the model twice, first only counting, then filling one allocation of exactly that size.
#pragma once
#include <cstddef>
#include <string_view>

class MessageQueue;
class ModelClass;
class ModelResourceLoader;
struct ModelFloat3;

// The text "%f" gives for value (six decimals, the exact binary value rounded half to even),
// without a terminator limit: buffer holds at least 64 characters. Returns the length.
int FormatFloatFixed6(float value, char* buffer);

class VQTWriter {
 public:
  VQTWriter(MessageQueue* queue, ModelResourceLoader* loader) : m_pQueue(queue), m_pLoader(loader) {}

  // The file text, zero-terminated, for the caller to delete[]; null after a queued message
  // when it cannot be allocated or a name holds a character the format cannot store.
  char* FeedTextToGeneratorString(ModelClass& model);

 private:
  void Walk(ModelClass& m);
  void Append(std::string_view text);
  void AppendName(const char16_t* name, const char16_t* kind);
  void AppendFloat(float value);
  void AppendInt(int value);
  // "<name>[<index>](<value>)", the index left out when negative.
  void Index(int index);
  void Statement(std::string_view name, float value, int index = -1);
  void IntStatement(std::string_view name, int value, int index = -1);
  void NameStatement(std::string_view name, const char16_t* text, const char16_t* kind, int index = -1);
  void Statements(const std::string_view (&names)[3], const ModelFloat3& values);

  MessageQueue* m_pQueue;
  ModelResourceLoader* m_pLoader;
  bool m_Measuring = false;
  size_t m_MeasuredLength = 0;
  char* m_Text = nullptr;
  size_t m_Length = 0;
  const char16_t* m_BadName = nullptr;  // the first name that cannot be stored, and its kind
  const char16_t* m_BadKind = nullptr;
  char m_NumberText[64] = {};  // room for any float in "%f" form
};
