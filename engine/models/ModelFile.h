// Model files on disk: a load reads the file's bytes in one block for the reader, which applies
// text mode itself; a save goes to a temporary file beside the target that then replaces it, so
// a failed write never loses the old file.
#pragma once
#include <cstddef>
#include <string>

class ModelClass;
class VQTWriter;

// The file's bytes as they are on disk (path resolved as the engine resolves paths), followed
// by 8 zero bytes: from its start to past where the reader stops, at the end of its text or
// where the text shows it does not begin as a model file does; what follows is not read. Not
// read when it is not a regular file, cannot be opened or read, or does not fit in memory.
struct ModelFileBytes {
  std::string Bytes;
  size_t Size = 0;  // the bytes read, without the zeros
  bool Read = false;
};
ModelFileBytes LoadModelFileBytes(const char16_t* path);
// The name of the byte-order mark that the file's text begins with once read in text mode, or
// null (as GetByteOrderMarkName names them).
const char16_t* ModelFileByteOrderMark(const ModelFileBytes& file);

// Writes the file's bytes as they are (VQTWriter::FeedFileBytes gives them) to path; false,
// with path untouched, on failure.
bool SaveModelBytesReplacing(const char16_t* path, const char* bytes, size_t size);
// The same for the bytes of model, written while writer makes them. NotMade: the writer queued
// why it could not make them; NotSaved: they could not be written. Both leave path untouched.
enum class ModelSave { Saved, NotMade, NotSaved };
ModelSave SaveModelReplacing(const char16_t* path, VQTWriter& writer, ModelClass& model);
// Writes text (LF line ends) in text mode to path; false, with path untouched, on failure.
bool SaveModelTextReplacing(const char16_t* path, const char* text);
