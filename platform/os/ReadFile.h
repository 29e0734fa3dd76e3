// Every file the engine or a host reads is opened here. Only a regular file is opened: a FIFO,
// a socket or a device would block the reader or never end, and a folder cannot be read. The
// check is made on the opened descriptor, so a file swapped for a pipe between a check and the
// open is refused too. Paths given wide are resolved as ResolvePath does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// The file opened for reading in binary mode, or null when it is missing, cannot be opened or
// is not a regular file. The caller closes it with fclose.
std::FILE* OpenFileForReading(std::u16string_view path);
std::FILE* OpenNativeFileForReading(const std::string& nativePath);

// The whole file's bytes; false (bytes empty) when it cannot be opened as above, a read fails,
// it is longer than maxSize bytes (told by its size before anything is read, or by a file
// that grows past it while it is read), or it is larger than the process can hold.
bool ReadFileBytes(std::u16string_view path, std::string& bytes, size_t maxSize = SIZE_MAX);
bool ReadNativeFileBytes(const std::string& nativePath, std::string& bytes, size_t maxSize = SIZE_MAX);

// The file's bytes from its start, as far as its reader needs them: after each block, done
// (given the bytes read so far and where the block began in them) says whether the rest can
// still matter; true ends the read there, with the block's bytes past what was needed kept.
// Otherwise as ReadFileBytes, the whole file when done never says so. A file larger than the
// process can hold is still refused, but only after its first block, and not when refused
// (given that block) says the reader refuses the file from it: a head that a reader refuses
// whatever follows is its reason, not the file's size.
using ReadDone = std::function<bool(std::string_view bytes, size_t from)>;
using ReadRefused = std::function<bool(std::string_view bytes)>;
bool ReadFileBytesUntil(std::u16string_view path, std::string& bytes, const ReadDone& done,
                        const ReadRefused& refused = {});

// The file's bytes as they come, never all held at once: each block read goes to data, and each
// hole the file system keeps in the file (zeros of a sparse file, which take no disk) goes to hole
// with its length instead of being read, wherever it lies, all in the file's order. Where the
// system tells of no holes every byte comes as data; a file that tells no size (as the system's
// own) is read to its end. False when the file cannot be opened as above or a read fails; what
// was handed over before a failed read stays handed over. A throw out of data or hole ends the
// read and passes on.
using ReadBlock = std::function<void(std::string_view block)>;
using ReadHole = std::function<void(uint64_t zeros)>;
bool ReadFileBlocks(std::u16string_view path, const ReadBlock& data, const ReadHole& hole);
