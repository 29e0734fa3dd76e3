// The VQT model text reader: fills an existing model from the whole text of a "VQT1" file in
// one pass, applying each statement as soon as it is read. Problems never stop it: each one is
// queued and the reader goes on with the next token. One parse at a time per reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class MessageQueue;
class ModelClass;
class ModelResourceLoader;
struct StepFault;

class VQTReader {
 public:
  enum Namespace : int { Main = 0, Part = 1, Triangle = 2, Bone = 3, Shape = 4, Point = 5 };

  // fault: the guards' test interface (engine/core/Guard.h), null outside tests.
  VQTReader(MessageQueue* queue, ModelResourceLoader* loader, StepFault* fault = nullptr)
      : m_pQueue(queue), m_pLoader(loader), m_pStepFault(fault) {}

  // text: the file's characters, one per byte, zero-terminated; modelFileName: the path the
  // file was opened with (its folder is where textures and shaders are looked for).
  void Parser_AddModelDataFromString(ModelClass* model, const char16_t* text, const char16_t* modelFileName);
  // The same for a file's raw bytes as they are on disk: size bytes followed by a zero, read in
  // text mode on the way (CR LF counts as LF, a byte 26 ends the text) and up to the first zero.
  // Reads exactly what the string form reads from the translated text, without a translated
  // copy of the file.
  void Parser_AddModelDataFromFileBytes(ModelClass* model, const char* bytes, size_t size,
                                        const char16_t* modelFileName);

 private:
  template <typename Char>
  void Parse(ModelClass* model, const Char* text, const char16_t* modelFileName, bool textMode);
  template <typename Char>
  void Tokenize(const Char* text, const uint8_t* classes);
  template <typename Char>
  void Parser_ReadToken(const Char* first, const Char* last);
  template <typename Char>
  void ReadToken(const Char* first, const Char* last);
  void Parser_ChangeNamespace(const char16_t* name);
  void EnterNamespace(int target);  // one of Namespace
  // value..value+valueLength is the text between the round brackets.
  template <typename Char>
  void Parser_SetProperty(const Char* value, int valueLength);
  template <typename Char>
  void SetProperty(const Char* value, int valueLength);
  void SetResource(bool texture, const char16_t* value, int valueLength);
  template <typename Char>
  const Char* Parser_ReadVertexStatements(const Char* p);
  template <typename Char>
  const Char* TextModeToken(const Char* first, int& length);
  void Report(const char16_t* format, ...);
  // Runs step under its guard; when it throws, queues text formatted with args and is false.
  template <class Step, class... Args>
  bool Guard(const char16_t* text, Step&& step, Args... args);
  // The same for the guards of a property's steps, whose texts show the property's name, index
  // and value.
  template <typename Char, class Step>
  bool PropertyGuard(const char16_t* text, const Char* value, int valueLength, Step&& step);

  MessageQueue* m_pQueue;
  ModelResourceLoader* m_pLoader;
  StepFault* m_pStepFault;
  ModelClass* m_pModel = nullptr;
  const char* m_TextEnd = nullptr;  // the end of the file's bytes, while they are read
  bool m_TextMode = false;   // the text is a file's raw bytes: CR LF inside tokens counts as LF
  int m_StatementState = 0;  // 1 after a property name
  int m_Namespace = Main;
  int m_Index = 0;
  // Set when the element of the current namespace could not be created (a limit or an
  // allocation): its properties are ignored until the next element, so that they never land
  // on the element before it.
  bool m_ElementRefused = false;
  bool m_PartRefused = false;   // the last part, which triangles would go into
  bool m_ShapeRefused = false;  // the last shape, which points would go into
  // The property name in upper case, packed 8 bits a character; names longer than 16
  // characters or with characters beyond ASCII match no property.
  uint64_t m_PropertyKey[2] = {};
  bool m_PropertyKeyValid = false;
  int m_NextProperty = 0;  // where the search starts: files list properties in table order
  std::string m_Scratch;   // a token with CR LF translated, for the few tokens that have one
  std::u16string m_Wide;   // a long number's characters for ParseFloat
  char16_t m_PropertyName[260] = {};
  char16_t m_NamespaceName[260] = {};
  char16_t m_ModelFolder[260] = {};
};
