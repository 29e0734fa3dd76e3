// The engine record of a sound buffer (type code 9): the common header, then its sound. A
// record whose sound could not be made has no SoundClass; its release checks for that.
#pragma once
#include "engine/core/StructHeader.h"

class SoundClass;

struct SoundBuffer_Struct {
  StructHeader Header;
  SoundClass* pSoundClass = nullptr;  // owned
};

// Destroys the record's sound, if any, and clears the pointer.
void SoundBuffer_Struct_Release(SoundBuffer_Struct* record);
