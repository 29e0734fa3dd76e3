// Instance drawing. The buffers are built in local images and uploaded whole; of the bone
// buffers only the smallest that holds the model's bones, and the argument buffer only while it
// may hold an instance's data.
#include <cstring>

#include "engine/core/EngineCore.h"
#include "engine/core/ExternalRecords.h"
#include "engine/core/VectorMath.h"
#include "engine/render/ConstantBuffers.h"
#include "engine/render/InstanceDrawing.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderRecords.h"

namespace {

struct BoneBufferChoice {
  int MaxBones;
  gpu::Buffer* EngineCore::*Buffer;
};
// By bone buffer index: the largest bone count each buffer holds.
constexpr BoneBufferChoice kBoneBuffers[] = {
    {8, &EngineCore::m_pCBBoneFrame_8},
    {16, &EngineCore::m_pCBBoneFrame_16},
    {32, &EngineCore::m_pCBBoneFrame_32},
    {64, &EngineCore::m_pCBBoneFrame_64},
};

void Upload(EngineCore& engine, gpu::Buffer* buffer, const void* image) {
  if (buffer) engine.m_pImmediateContext->UpdateSubresource(buffer, 0, nullptr, image, 0, 0);
}

}  // namespace

void EngineCore::FillInstanceConstantBuffers(Instance_Struct* instance, ModelClass& model, float red,
                                             float green, float blue, float alpha) {
  if (!m_pImmediateContext) return;
  int bones = model.m_BoneCount < 0 ? 0 : model.m_BoneCount;
  int index = 0;
  while (index < 3 && bones > kBoneBuffers[index].MaxBones) ++index;
  if (bones > kBoneBuffers[3].MaxBones) bones = kBoneBuffers[3].MaxBones;

  CBEveryObject everyObject;
  const Matrix4 transposed = MatrixFromColumns(instance->m_System);
  std::memcpy(everyObject.ObjectToWorld.m, transposed.m, sizeof(everyObject.ObjectToWorld.m));
  everyObject.InstanceColor = {red, green, blue, alpha};
  everyObject.BoneBuffer = index;
  everyObject.DetailLevel = instance->m_DetailLevelFloat;
  everyObject.Padding_EveryObject = {0.0f, 0.0f};
  Upload(*this, m_pCBEveryObject, &everyObject);

  if (bones > 0) {
    // The whole chosen buffer is uploaded: the entries past the model's bones hold the rest pose,
    // as a bone frame's unset entries do, so that a vertex naming such a bone reads a defined
    // bone rather than stack bytes.
    CBBoneBuffer64 image;
    for (int b = 0; b < kBoneBuffers[index].MaxBones; ++b) {
      const BoneEntry entry = b >= bones                 ? DefaultBoneEntry
                              : instance->m_pBoneFrame ? instance->m_pBoneFrame->Bones[b]
                                                       : model.Bone_GetBone(b);
      std::memcpy(&image.Bone[b], &entry, sizeof(entry));
    }
    Upload(*this, this->*kBoneBuffers[index].Buffer, &image);
  }

  if (instance->m_HasUserDefinedData) {
    CBArgBuffer args;
    std::memcpy(args.Arg, instance->m_UserDefinedData, sizeof(args.Arg));
    Upload(*this, m_pCBArgBuffer, &args);
    m_ArgBufferInUse = 1;
  } else if (m_ArgBufferInUse) {
    const CBArgBuffer zeros{};
    Upload(*this, m_pCBArgBuffer, &zeros);
    m_ArgBufferInUse = 0;
  }
}

void SetAlphaBlending(EngineCore& engine, int filterType) {
  if (!engine.m_pImmediateContext) return;
  static constexpr float kBlendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  engine.m_pImmediateContext->OMSetBlendState(filterType == 1 ? engine.m_pBS_AlphaFilter : nullptr,
                                              kBlendFactor, 0xFFF);
}

void DrawInstance(EngineCore& engine, Instance_Struct* instance, const DrawInstanceOptions& options) {
  if (!instance || !instance->m_pModel || !engine.m_pImmediateContext) return;
  ModelClass& model = instance->m_pModel->Model;
  const float* color = options.color;
  engine.FillInstanceConstantBuffers(instance, model, color[0], color[1], color[2], color[3]);
  gpu::RasterizerState* state = options.renderingMethod == 1   ? engine.m_StateWireFrame
                                : options.renderingMethod == 2 ? engine.m_StateDoubleFace
                                : instance->m_Mirrored         ? engine.m_StateBackFace
                                                               : engine.m_StateFrontFace;
  engine.m_pImmediateContext->RSSetState(state);
  SetAlphaBlending(engine, options.filterIndex);
  model.Render(engine, {.shaderChannel = static_cast<unsigned int>(options.shaderChannel),
                        .defaultMaterialShader = engine.m_pDefaultMaterialShader,
                        .defaultTexture = engine.m_pDefaultTexture,
                        .overrides = instance->m_TextureOverrides,
                        .detailLevel = instance->m_DetailLevel,
                        .overrideShader = options.shaderOverride,
                        .part = options.part});
}
