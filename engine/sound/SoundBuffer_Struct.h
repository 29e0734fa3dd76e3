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

// The creators: a new record with its sound, or null (and no record left behind) when the sound
// could not be loaded or made.
class EngineCore;
SoundBuffer_Struct* SoundBuffer_LoadFromFile(EngineCore& engine, const char16_t* fileName, int copies,
                                             bool is3D, bool editable);
SoundBuffer_Struct* SoundBuffer_CreateEmpty(EngineCore& engine, int copies, bool is3D, int samplesPerSecond,
                                            int channels, int samplesPerChannel);
