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

// The file's bytes as far as it holds data, otherwise as ReadFileBytes: the zeros at its end that
// the file system keeps as a hole (a sparse file's, which take no disk) are not read, and
// zerosAfter tells how many there are. Where the system tells of no holes the whole file is read;
// a file longer than the process can hold is refused by its length, its hole counted.
bool ReadFileBytesBeforeHole(std::u16string_view path, std::string& bytes, uint64_t& zerosAfter);
