// Shaders and textures loaded from files, shared by file name (the file-name part, any case):
// a name that is loaded already returns its record, with the lock added when asked for.
#pragma once
#include "engine/render/RenderRecords.h"

class EngineCore;

// type 0 material, 1 post effect, 2 draw shader. Null with a message when nothing was loaded;
// a source that does not compile still gives a record, marked as not compiled.
Shader_Struct* Shader_Load(EngineCore& engine, const char16_t* path, int type, bool lock);
int Shader_FindIndexByName(EngineCore& engine, const char16_t* fileName);

// Finds the file under the name with the extensions dds, bmp, png and jpg; null with a message.
Texture_Struct* Texture_Load(EngineCore& engine, const char16_t* fileName, bool lock);
int Texture_FindByName(EngineCore& engine, const char16_t* fileNamePart);
