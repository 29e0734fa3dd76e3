// The VQT model text writer: turns a model into the complete text of a "VQT1" file, with LF
// line ends as the reader takes it or with the CR LF of the file on disk, in one walk over the
// model into a buffer that grows as it fills.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class MessageQueue;
class ModelClass;
class ModelResourceLoader;
struct ModelFloat3;
struct ModelPart;

// The text "%f" gives for value (six decimals, the exact binary value rounded half to even),
// without a terminator limit: buffer holds at least 64 characters. Returns the length.
int FormatFloatFixed6(float value, char* buffer);

class VQTWriter {
 public:
  VQTWriter(MessageQueue* queue, ModelResourceLoader* loader) : m_pQueue(queue), m_pLoader(loader) {}

  // The file text, zero-terminated, for the caller to delete[]; null after a queued message
  // when it cannot be allocated or a name holds a character the format cannot store.
  char* FeedTextToGeneratorString(ModelClass& model);
  // The same text as the file stores it (Windows text mode: every LF, in names too, as CR LF),
  // zero-terminated, with its length in size; null as above.
  char* FeedFileBytes(ModelClass& model, size_t& size);
  // The same bytes handed to take a piece at a time as they are made, so that only a few pieces
  // are ever held in memory; the triangles of a large part are made on several threads while
  // take writes those before them. False after a queued message where FeedFileBytes gives null
  // (what take was given is then not a whole file).
  using PieceSink = std::function<void(const char* bytes, size_t size)>;
  bool WriteFileBytes(ModelClass& model, const PieceSink& take);

 private:
  char* Feed(ModelClass& model, bool crlf, size_t& size, const PieceSink* take = nullptr);
  void Walk(ModelClass& m);
  // The triangles first to last - 1 of part.
  void Triangles(const ModelPart& part, int first, int last);
  // All triangles of part, made over several threads; with a sink only.
  void ParallelTriangles(const ModelPart& part, int triangles);
  void Hand(const char* bytes, size_t size);
  // Triangles a worker makes at a time: some 1.4 megabytes of a typical model's text.
  static constexpr int kChunkTriangles = 4096;
  // Room for n more characters at the end, or null once the text has failed (no memory, or a
  // name the format cannot store: the rest is not worth writing).
  // With a sink, a full piece is handed to it first.
  char* Room(size_t n);
  void Append(std::string_view text);
  // A line end, then indent.
  void Line(std::string_view indent = {});
  void AppendName(const char16_t* name, const char16_t* kind);
  // "<name>[<index>](<value>)", the index left out when negative.
  void Statement(std::string_view name, float value, int index = -1);
  void IntStatement(std::string_view name, int value, int index = -1);
  void NameStatement(std::string_view name, const char16_t* text, const char16_t* kind, int index = -1);
  void Statements(const std::string_view (&names)[3], const ModelFloat3& values);
  // The text of a value as Statement writes it; room for 48 characters at out.
  char* PutValue(char* out, float value);

  MessageQueue* m_pQueue;
  ModelResourceLoader* m_pLoader;
  bool m_CrLf = false;
  bool m_OutOfMemory = false;
  const PieceSink* m_Take = nullptr;
  char* m_Text = nullptr;
  size_t m_Length = 0;
  size_t m_Capacity = 0;
  const char16_t* m_BadName = nullptr;  // the first name that cannot be stored, and its kind
  const char16_t* m_BadKind = nullptr;
  // The texts of values written lately, by the bits of the value (length 0: none).
  struct ValueText {
    uint32_t bits = 0;
    uint8_t length = 0;
    char text[27] = {};
  };
  static constexpr int kValueTextBits = 12;
  static constexpr size_t kValueTexts = size_t(1) << kValueTextBits;
  std::unique_ptr<ValueText[]> m_Values;
};
