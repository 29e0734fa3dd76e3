// Texture loading and the Texture_ methods.
#include <utility>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/Guard.h"
#include "engine/core/TextFunctions.h"
#include "engine/render/Resources.h"
#include "engine/render/TextureFiles.h"
#include "platform/gpu/ImageFiles.h"
#include "platform/os/Paths.h"

int Texture_FindByName(EngineCore& engine, const char16_t* fileNamePart) {
  // Linear scan that compares each stored file name with IsSameFileName; the result is a
  // collection index, not an object ID, or -1 when nothing matches.
  for (int i = 0; i < engine.m_Textures.m_Count; i++)
    if (IsSameFileName(engine.m_Textures.Get<Texture_Struct>(i)->m_FileName, fileNamePart)) return i;
  return -1;
}

Texture_Struct* EngineCore::Texture_Load(const char16_t* fileName, bool lock) {
  // Forwards to the free function so members and free code share one load path.
  return ::Texture_Load(*this, fileName, lock);
}

namespace {

// Builds each step's message at compile time by literal concatenation; %s takes the file name when
// a guard reports a fault caught in that step.
#define QUELM_TEXTURE_GUARD(what) u"EngineCore::Texture_Load: Access violation " what u". Filename = \"%s\".\n"
constexpr const char16_t* kGetExistingGuard = QUELM_TEXTURE_GUARD("while getting an existing texture");
constexpr const char16_t* kSetLockGuard = QUELM_TEXTURE_GUARD("while setting the lock flag");
constexpr const char16_t* kFindFileGuard = QUELM_TEXTURE_GUARD("while trying to find the file of any matching extension");
constexpr const char16_t* kRealLoadGuard = QUELM_TEXTURE_GUARD("in the outer part of the real loading code");
constexpr const char16_t* kImageInfoGuard = QUELM_TEXTURE_GUARD("while calling D3DX11GetImageInfoFromFile");
constexpr const char16_t* kCreateGuard = QUELM_TEXTURE_GUARD("while calling D3DX11CreateTextureFromFile");
constexpr const char16_t* kDescriptionGuard = QUELM_TEXTURE_GUARD("while getting the texture description");
constexpr const char16_t* kFormatGuard = QUELM_TEXTURE_GUARD("while getting the texture format");
constexpr const char16_t* kViewGuard = QUELM_TEXTURE_GUARD("while creating the shader resource view");
constexpr const char16_t* kReleaseGuard = QUELM_TEXTURE_GUARD("while releasing the resource");
constexpr const char16_t* kAddGuard = QUELM_TEXTURE_GUARD("while adding the texture to the collection");
constexpr const char16_t* kNameGuard = QUELM_TEXTURE_GUARD("while duplicating the texture's filename");
constexpr const char16_t* kOuterGuard = QUELM_TEXTURE_GUARD("in the outer layer");
#undef QUELM_TEXTURE_GUARD

// A device object held while the load runs; released unless handed over.
template <class T>
struct Held {
  // Filled directly by the creating calls through &p, so it owns exactly one reference once set.
  T* p = nullptr;
  ~Held() {
    if (p) p->Release();
  }
  // Hands the reference to the caller, after which the destructor no longer releases it.
  T* Take() { return std::exchange(p, nullptr); }
};

// The file found on disk made into a shader resource view; null after the step's message.
gpu::ShaderResourceView* LoadView(EngineCore& engine, const char16_t* fileName, const char16_t* path,
                                  gpu::D3DX11_IMAGE_INFO& info) {
  // Every step runs under the guard; a step that faults returns null at once, and Held releases
  // whatever was created so far.
  MessageQueue* queue = engine.m_pMessageQueue;
  const CallGuards guard{engine.m_pStepFault, queue, fileName};
  Held<gpu::Resource> resource;
  gpu::D3DX11_IMAGE_LOAD_INFO load;
  // The load info points at the image info read first, and its Format is set from that info so the
  // texture keeps the file's format.
  load.pSrcInfo = &info;
  // The file as found on disk, where names match without regard to case.
  const WString onDisk = FromUtf8(ResolvePath(path));
  bool loaded = false;
  if (!guard(kImageInfoGuard, [&] {
        loaded = gpu::SUCCEEDED(gpu::D3DX11GetImageInfoFromFileW(onDisk.c_str(), nullptr, &info, nullptr));
      }))
    return nullptr;
  // Runs only when the image info was read; either failure reaches the single message below.
  if (loaded && !guard(kCreateGuard, [&] {
        load.Format = info.Format;
        loaded = gpu::SUCCEEDED(gpu::D3DX11CreateTextureFromFileW(engine.m_pd3dDevice, onDisk.c_str(), &load, nullptr,
                                                                  &resource.p, nullptr)) &&
                 resource.p;
      }))
    return nullptr;
  if (!loaded) {
    queue->InsertFormatted(u"Texture_Load: \"%s\" was found but could not be loaded.", path);
    return nullptr;
  }
  // The resource may not be a gpu::Texture; then the mip count falls back to 1, the format to
  // unknown, and no view is created.
  gpu::Texture* texture = dynamic_cast<gpu::Texture*>(resource.p);
  gpu::D3D11_SHADER_RESOURCE_VIEW_DESC view;
  view.MostDetailedMip = 0;
  if (!guard(kDescriptionGuard, [&] { view.MipLevels = texture ? texture->MipLevels() : 1; })) return nullptr;
  if (!guard(kFormatGuard, [&] {
        view.Format = texture ? texture->Format() : gpu::DXGI_FORMAT_UNKNOWN;
        // 1D and 3D resources map directly; every other dimension gets a 2D view, or a cube view
        // when the cube flag is set.
        switch (info.ResourceDimension) {
          case gpu::D3D11_RESOURCE_DIMENSION_TEXTURE1D: view.ViewDimension = gpu::D3D11_SRV_DIMENSION_TEXTURE1D; break;
          case gpu::D3D11_RESOURCE_DIMENSION_TEXTURE3D: view.ViewDimension = gpu::D3D11_SRV_DIMENSION_TEXTURE3D; break;
          default:
            view.ViewDimension = (info.MiscFlags & gpu::D3D11_RESOURCE_MISC_TEXTURECUBE)
                                     ? gpu::D3D11_SRV_DIMENSION_TEXTURECUBE
                                     : gpu::D3D11_SRV_DIMENSION_TEXTURE2D;
        }
      }))
    return nullptr;
  Held<gpu::ShaderResourceView> output;
  bool viewed = false;
  if (!guard(kViewGuard, [&] {
        viewed = texture && gpu::SUCCEEDED(engine.m_pd3dDevice->CreateShaderResourceView(resource.p, &view, &output.p));
      }))
    return nullptr;
  // The view keeps the texture.
  if (!guard(kReleaseGuard, [&] { resource.Take()->Release(); })) return nullptr;
  if (!viewed) {
    queue->InsertFormatted(u"Texture_Load: \"%s\" was loaded but the resource view could not be created.", path);
    return nullptr;
  }
  return output.Take();
}

// Finds the file, makes its view, then adds a record; the record is added only after the view
// exists, so a missing or unreadable file adds nothing.
Texture_Struct* LoadNewTexture(EngineCore& engine, const char16_t* fileName, const char16_t* name, bool lock) {
  MessageQueue* queue = engine.m_pMessageQueue;
  const CallGuards guard{engine.m_pStepFault, queue, fileName};
  char16_t path[kPathBufferSize];
  bool found = false;
  // A file that cannot be found returns null; Texture_FindFile fills path with what it found.
  if (!guard(kFindFileGuard, [&] { found = Texture_FindFile(*queue, fileName, path); }) || !found) return nullptr;
  gpu::D3DX11_IMAGE_INFO info;
  Held<gpu::ShaderResourceView> output;
  if (!guard(kRealLoadGuard, [&] { output.p = LoadView(engine, fileName, path, info); }) || !output.p) return nullptr;
  // From here a step that fails deletes the record again: a failed load leaves no record behind.
  Texture_Struct* record = nullptr;
  if (!guard(kAddGuard, [&] {
        record = engine.Texture_GetMemory();
        // A record that cannot be appended is deleted again; the add guard's text is queued as an
        // ordinary message in that case.
        if (record && !engine.Texture_Append(record)) {
          queue->InsertFormatted(kAddGuard, fileName);
          engine.Texture_Delete(std::exchange(record, nullptr));
        }
      }) ||
      !record)
    return nullptr;
  // From here the record owns the view, and Held no longer releases it.
  record->m_pColorOutput = output.Take();
  record->m_Width = int32_t(info.Width);
  record->m_Height = int32_t(info.Height);
  if (!guard(kNameGuard, [&] { CopyToFixedString(name, record->m_FileName); })) {
    engine.Texture_Delete(record);
    return nullptr;
  }
  // Set last, so a record that fails an earlier step is never marked locked.
  record->m_Locked = lock;
  return record;
}

}  // namespace

// Only the file-name part of the path identifies a texture, so two paths with the same file name
// return the same record.
Texture_Struct* Texture_Load(EngineCore& engine, const char16_t* fileName, bool lock) {
  MessageQueue* queue = engine.m_pMessageQueue;
  const CallGuards guard{engine.m_pStepFault, queue, fileName};
  Texture_Struct* result = nullptr;
  guard(kOuterGuard, [&] {
    char16_t name[kPathBufferSize];
    if (!GetFileNameFromPath(fileName, name)) {
      queue->InsertFormatted(u"Texture_Load: The filename \"%s\" is too long.", fileName);
      return;
    }
    const int found = Texture_FindByName(engine, name);
    if (found < 0) {
      result = LoadNewTexture(engine, fileName, name, lock);
      return;
    }
    Texture_Struct* texture = nullptr;
    if (!guard(kGetExistingGuard, [&] { texture = engine.m_Textures.Get<Texture_Struct>(found); })) return;
    // The lock is combined with OR: loading again without a lock never unlocks a locked texture.
    if (!guard(kSetLockGuard, [&] { texture->m_Locked = texture->m_Locked || lock; })) return;
    result = texture;
  });
  return result;
}

namespace {
// The %s takes the calling method's name; each method warns and still returns its value.
constexpr char16_t kNotLocked[] =
    u"%s: The texture is not locked and can be deleted by the engine. Only unlock resources when you are done with using them. Using unlocked resources is as bad as writing to unallocated memory.";
}  // namespace

int CQUELMCtrl::Texture_Load_InSB() {
  if (NotRunning(u"Texture_Load_InSB")) return 0;
  // A missing string buffer is treated as the empty string, which then goes through the same
  // checks.
  const char16_t* text = m_StringBuffer.m_pCharacters ? m_StringBuffer.m_pCharacters : u"";
  if (!IsLegalName(text)) {
    Queue().InsertFormatted(u"Texture_Load_InSB: The extensionless filename in the string buffer may not contain illegal characters. \"%s\" is not an allowed filename in the engine.",
                            text);
    return 0;
  }
  // The extension is removed into m_FileNameBuffer; Texture_Load looks for the file under the
  // matching extensions itself.
  if (!RemoveExtension(text, m_FileNameBuffer)) {
    Queue().InsertFormatted(u"Texture_Load_InSB: The filename in the string buffer was too long. Filename = \"%s\".\n", text);
    return 0;
  }
  // Textures loaded through the interface are always locked, and the result is the object ID or 0.
  Texture_Struct* texture = ::Texture_Load(m_EngineCore, m_FileNameBuffer, true);
  return texture ? m_EngineCore.IDFromPointer(texture) : 0;
}

int CQUELMCtrl::Texture_GetWidth(int Texture) {
  // A failed lookup returns 0; the lookup queues its own message.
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
  // Warns when the texture is already unlocked but still stores the unlocked state.
  if (!t.p->m_Locked)
    Queue().Insert(u"Texture_Unlock: The texture was already unlocked. This call could have unlocked something else and cause errors.");
  t.p->m_Locked = 0;
}

void CQUELMCtrl::Texture_UseAsDefaultTexture(int Texture) {
  // 0 clears the default texture instead of being reported as an invalid reference.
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
  // 0 clears the atlas, the same as for the default texture.
  if (Texture == 0) {
    m_EngineCore.Texture_UseAsLightProjectionAtlas(nullptr);
    return;
  }
  RefParam<Texture_Struct> t{u"Texture", Texture};
  if (!LookUp(u"Texture_UseAsLightProjectionAtlas", t)) return;
  if (!t.p->m_Locked) Queue().InsertFormatted(kNotLocked, u"Texture_UseAsLightProjectionAtlas");
  m_EngineCore.Texture_UseAsLightProjectionAtlas(t.p);
}

// Registers the seven Texture_ methods of this file with the control's dispatch.
QUELM_DISPATCH_FAMILY(Texture, Texture_Load_InSB, Texture_GetWidth, Texture_GetHeight, Texture_GetFilename_OutSB,
                      Texture_Unlock, Texture_UseAsDefaultTexture, Texture_UseAsLightProjectionAtlas)
