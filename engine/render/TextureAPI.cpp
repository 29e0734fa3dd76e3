// Texture loading and the Texture_ methods.
#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/TextFunctions.h"
#include "engine/render/Resources.h"
#include "engine/render/TextureFiles.h"
#include "platform/gpu/ImageFiles.h"
#include "platform/os/Paths.h"

int Texture_FindByName(EngineCore& engine, const char16_t* fileNamePart) {
  for (int i = 0; i < engine.m_Textures.m_Count; i++)
    if (IsSameFileName(engine.m_Textures.Get<Texture_Struct>(i)->m_FileName, fileNamePart)) return i;
  return -1;
}

Texture_Struct* EngineCore::Texture_Load(const char16_t* fileName, bool lock) {
  return ::Texture_Load(*this, fileName, lock);
}

Texture_Struct* Texture_Load(EngineCore& engine, const char16_t* fileName, bool lock) {
  MessageQueue* queue = engine.m_pMessageQueue;
  char16_t name[kPathBufferSize];
  if (!GetFileNameFromPath(fileName, name)) {
    queue->InsertFormatted(u"Texture_Load: The filename \"%s\" is too long.", fileName);
    return nullptr;
  }
  const int found = Texture_FindByName(engine, name);
  if (found >= 0) {
    Texture_Struct* texture = engine.m_Textures.Get<Texture_Struct>(found);
    texture->m_Locked = texture->m_Locked || lock;
    return texture;
  }
  char16_t path[kPathBufferSize];
  if (!Texture_FindFile(*queue, fileName, path)) return nullptr;

  gpu::D3DX11_IMAGE_INFO info;
  gpu::Resource* resource = nullptr;
  gpu::D3DX11_IMAGE_LOAD_INFO load;
  load.pSrcInfo = &info;
  // The file as found on disk, where names match without regard to case.
  const WString onDisk = FromUtf8(ResolvePath(path));
  bool loaded = gpu::SUCCEEDED(gpu::D3DX11GetImageInfoFromFileW(onDisk.c_str(), nullptr, &info, nullptr));
  if (loaded) {
    load.Format = info.Format;
    loaded = gpu::SUCCEEDED(gpu::D3DX11CreateTextureFromFileW(engine.m_pd3dDevice, onDisk.c_str(), &load, nullptr, &resource, nullptr)) &&
             resource;
  }
  if (!loaded) {
    queue->InsertFormatted(u"Texture_Load: \"%s\" was found but could not be loaded.", path);
    return nullptr;
  }
  gpu::Texture* texture = dynamic_cast<gpu::Texture*>(resource);
  gpu::D3D11_SHADER_RESOURCE_VIEW_DESC view;
  view.Format = texture ? texture->Format() : gpu::DXGI_FORMAT_UNKNOWN;
  view.MipLevels = texture ? texture->MipLevels() : 1;
  view.MostDetailedMip = 0;
  switch (info.ResourceDimension) {
    case gpu::D3D11_RESOURCE_DIMENSION_TEXTURE1D: view.ViewDimension = gpu::D3D11_SRV_DIMENSION_TEXTURE1D; break;
    case gpu::D3D11_RESOURCE_DIMENSION_TEXTURE3D: view.ViewDimension = gpu::D3D11_SRV_DIMENSION_TEXTURE3D; break;
    default:
      view.ViewDimension = (info.MiscFlags & gpu::D3D11_RESOURCE_MISC_TEXTURECUBE) ? gpu::D3D11_SRV_DIMENSION_TEXTURECUBE
                                                                                     : gpu::D3D11_SRV_DIMENSION_TEXTURE2D;
  }
  gpu::ShaderResourceView* output = nullptr;
  const bool viewed = texture && gpu::SUCCEEDED(engine.m_pd3dDevice->CreateShaderResourceView(resource, &view, &output));
  resource->Release();  // the view keeps the texture
  if (!viewed) {
    queue->InsertFormatted(u"Texture_Load: \"%s\" was loaded but the resource view could not be created.", path);
    return nullptr;
  }
  Texture_Struct* record = engine.Texture_GetMemory();
  if (!record) {
    output->Release();
    return nullptr;
  }
  if (!engine.Texture_Append(record))
    queue->InsertFormatted(u"EngineCore::Texture_Load: Access violation while adding the texture to the collection. Filename = \"%s\".\n", fileName);
  record->m_pColorOutput = output;
  record->m_Width = int32_t(info.Width);
  record->m_Height = int32_t(info.Height);
  CopyToFixedString(name, record->m_FileName);
  record->m_Locked = lock;
  return record;
}

namespace {
constexpr char16_t kNotLocked[] =
    u"%s: The texture is not locked and can be deleted by the engine. Only unlock resources when you are done with using them. Using unlocked resources is as bad as writing to unallocated memory.";
}  // namespace

int CQUELMCtrl::Texture_Load_InSB() {
  if (NotRunning(u"Texture_Load_InSB")) return 0;
  const char16_t* text = m_StringBuffer.m_pCharacters ? m_StringBuffer.m_pCharacters : u"";
  if (!IsLegalName(text)) {
    Queue().InsertFormatted(u"Texture_Load_InSB: The extensionless filename in the string buffer may not contain illegal characters. \"%s\" is not an allowed filename in the engine.",
                            text);
    return 0;
  }
  if (!RemoveExtension(text, m_FileNameBuffer)) {
    Queue().InsertFormatted(u"Texture_Load_InSB: The filename in the string buffer was too long. Filename = \"%s\".\n", text);
    return 0;
  }
  Texture_Struct* texture = ::Texture_Load(m_EngineCore, m_FileNameBuffer, true);
  return texture ? m_EngineCore.IDFromPointer(texture) : 0;
}

int CQUELMCtrl::Texture_GetWidth(int Texture) {
  RefParam<Texture_Struct> t{u"Texture", Texture};
  if (!LookUp(u"Texture_GetWidth", t)) return 0;
  if (!t.p->m_Locked) Queue().InsertFormatted(kNotLocked, u"Texture_GetWidth");
  return t.p->m_Width;
}

int CQUELMCtrl::Texture_GetHeight(int Texture) {
  RefParam<Texture_Struct> t{u"Texture", Texture};
  if (!LookUp(u"Texture_GetHeight", t)) return 0;
  if (!t.p->m_Locked) Queue().InsertFormatted(kNotLocked, u"Texture_GetHeight");
  return t.p->m_Height;
}

void CQUELMCtrl::Texture_GetFilename_OutSB(int Texture) {
  RefParam<Texture_Struct> t{u"Texture", Texture};
  if (!LookUp(u"Texture_GetFilename_OutSB", t)) return;
  if (!t.p->m_Locked) Queue().InsertFormatted(kNotLocked, u"Texture_GetFilename_OutSB");
  WriteTextToStringBuffer(t.p->m_FileName);
}

void CQUELMCtrl::Texture_Unlock(int Texture) {
  RefParam<Texture_Struct> t{u"Texture", Texture};
  if (!LookUp(u"Texture_Unlock", t)) return;
  if (!t.p->m_Locked)
    Queue().Insert(u"Texture_Unlock: The texture was already unlocked. This call could have unlocked something else and cause errors.");
  t.p->m_Locked = 0;
}

void CQUELMCtrl::Texture_UseAsDefaultTexture(int Texture) {
  if (Texture == 0) {
    m_EngineCore.Texture_UseAsDefaultTexture(nullptr);
    return;
  }
  RefParam<Texture_Struct> t{u"Texture", Texture};
  if (!LookUp(u"Texture_UseAsDefaultTexture", t)) return;
  if (!t.p->m_Locked) Queue().InsertFormatted(kNotLocked, u"Texture_UseAsDefaultTexture");
  m_EngineCore.Texture_UseAsDefaultTexture(t.p);
}

void CQUELMCtrl::Texture_UseAsLightProjectionAtlas(int Texture) {
  if (Texture == 0) {
    m_EngineCore.Texture_UseAsLightProjectionAtlas(nullptr);
    return;
  }
  RefParam<Texture_Struct> t{u"Texture", Texture};
  if (!LookUp(u"Texture_UseAsLightProjectionAtlas", t)) return;
  if (!t.p->m_Locked) Queue().InsertFormatted(kNotLocked, u"Texture_UseAsLightProjectionAtlas");
  m_EngineCore.Texture_UseAsLightProjectionAtlas(t.p);
}

QUELM_DISPATCH_FAMILY(Texture, Texture_Load_InSB, Texture_GetWidth, Texture_GetHeight, Texture_GetFilename_OutSB,
                      Texture_Unlock, Texture_UseAsDefaultTexture, Texture_UseAsLightProjectionAtlas)
