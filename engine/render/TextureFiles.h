// Where a texture name is found on disk: the name with its extension replaced by "dds", then
// "bmp", "png" and "jpg", the first that exists; the extension the name carried plays no part.
#pragma once

class MessageQueue;

// True with the found path in found (260 characters); false with the not-found or too-long
// message queued.
bool Texture_FindFile(MessageQueue& queue, const char16_t* fileName, char16_t* found);
