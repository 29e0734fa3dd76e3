// Use counting, the engine-wide slots and the release of each kind's contents. Every release
// step runs in its own guard; a step that fails shows its message box and the next step runs.
#include "engine/core/ResourceRelease.h"

#include "engine/core/EngineCore.h"
#include "engine/core/ExternalRecords.h"
#include "engine/core/Guard.h"
#include "engine/core/MessageQueue.h"

namespace {
// Queued whenever a use counter would drop below zero.
constexpr const char16_t* kNegativeUseCounter =
    u"A use counter was negative. Report how you got this error if you found it in the latest "
    u"version of the graphics engine.";

void DecreaseCounter(int& counter, MessageQueue* queue) {
  // A decrement below zero is undone to 0 and reported once. For example, a counter at 0 becomes
  // -1, is reset to 0 and queues the text, while a counter at 1 just becomes 0. Without a queue,
  // the reset happens silently.
  if (--counter < 0) {
    counter = 0;
    if (queue) queue->Insert(kNegativeUseCounter);
  }
}

// The slot rule: give back the old record's use, take one of the new record, store it.
template <class Record>
void SetSlot(EngineCore& engine, Record*& slot, Record* record) {
  // Releasing before taking matters when the slot already holds this record: a count of 1 goes to
  // 0 and back to 1, while a count of 0 would clamp, warn and then become 1. A null record only
  // gives the old use back and empties the slot.
  if (slot) engine.ReleaseUse(HeaderOf(slot));
  if (record) ++HeaderOf(record).UseCount;
  slot = record;
}
}  // namespace

// Every header use is given back through DecreaseCounter, so a count never stays below zero.
void EngineCore::ReleaseUse(StructHeader& header) { DecreaseCounter(header.UseCount, m_pMessageQueue); }

// Draw surfaces keep a second counter for their use as a material, and it is given back
// separately.
void EngineCore::ReleaseMaterialUse(DrawSurface_Struct& surface) {
  DecreaseCounter(surface.m_MaterialUseCount, m_pMessageQueue);
}

// Each of these setters goes through SetSlot, so each engine slot holds one use of the record it
// points to.
void EngineCore::Shader_UseAsDefaultMaterialShader(Shader_Struct* shader) {
  SetSlot(*this, m_pDefaultMaterialShader, shader);
}
void EngineCore::Texture_UseAsDefaultTexture(Texture_Struct* texture) {
  SetSlot(*this, m_pDefaultTexture, texture);
}
void EngineCore::Texture_UseAsLightProjectionAtlas(Texture_Struct* texture) {
  SetSlot(*this, m_pLightProjectionAtlas, texture);
}
void EngineCore::Enviroment_UseAsSkyInstance(Instance_Struct* instance) {
  SetSlot(*this, m_pSkyInstance, instance);
}
void EngineCore::Instance_AssignBoneFrame(Instance_Struct* instance, BoneFrame_Struct* boneFrame) {
  SetSlot(*this, instance->m_pBoneFrame, boneFrame);
}

void EngineCore::Instance_ClearTextureOverride(Instance_Struct* instance, int channel) {
  // Only channels 0 to 15 exist; any other number is ignored.
  if (channel < 0 || channel > 15) return;
  TextureOverride& slot = instance->m_TextureOverrides[channel];
  // Kind 1 holds one header use; kind 2 holds a draw surface, which also has a material use to
  // give back; any other kind is only cleared.
  if (slot.pResource && slot.Kind == 1) {
    ReleaseUse(HeaderOf(slot.pResource));
  } else if (slot.pResource && slot.Kind == 2) {
    auto* surface = static_cast<DrawSurface_Struct*>(slot.pResource);
    ReleaseUse(surface->Header);
    ReleaseMaterialUse(*surface);
  }
  // The slot is emptied whatever it held, so clearing it twice gives nothing back twice.
  slot.Kind = 0;
  slot.pResource = nullptr;
}

void EngineCore::RemoveUnusedResources() {
  // Walks each collection from the last index down; a record is deleted only when it is present,
  // unlocked and has a use count of 0 or less.
  for (int i = m_Textures.m_Count - 1; i >= 0; --i) {
    auto* texture = m_Textures.Get<Texture_Struct>(i);
    if (texture && !texture->m_Locked && texture->Header.UseCount <= 0) Texture_Delete(texture);
  }
  for (int i = m_Shaders.m_Count - 1; i >= 0; --i) {
    auto* shader = m_Shaders.Get<Shader_Struct>(i);
    if (shader && !shader->m_Locked && shader->Header.UseCount <= 0) Shader_Delete(shader);
  }
}

// ---- releases ----

namespace {
// A release step under its guard text, which a test's fault may name.
void Step(EngineCore& engine, const char16_t* text, auto&& step) {
  // Each step runs under ReleaseGuard with the title Error! and its own text; the engine's step
  // fault goes along, so a test can make the named step fail.
  ReleaseGuard(u"Error!", text, step, engine.m_pStepFault);
}
}  // namespace

// Both owned members are released in order, and the pixel pointer is nulled so a second release
// deletes nothing.
void CPUSurface_Struct_Release(EngineCore& engine, CPUSurface_Struct* s) {
  Step(engine, u"Access violation in CPUSurface_Struct_Release when releasing the staging buffer.",
       [&] { ReleaseObject(s->m_pStagingBuffer); });
  Step(engine, u"Access violation in CPUSurface_Struct_Release when releasing the array.", [&] {
    delete[] s->m_pPixels;
    s->m_pPixels = nullptr;
  });
}

void Texture_Struct_Release(EngineCore& engine, Texture_Struct* t) {
  Step(engine, u"Access violation in Texture_Struct_Release when releasing the color output.",
       [&] { ReleaseObject(t->m_pColorOutput); });
}

void Shader_Struct_Release(EngineCore& engine, Shader_Struct* s) {
  Step(engine, u"Access violation in Shader_Struct_Release when releasing the vertex layout.",
       [&] { ReleaseObject(s->m_pInputLayout); });
  Step(engine, u"Access violation in Shader_Struct_Release when releasing the vertex shader.",
       [&] { ReleaseObject(s->m_pVS); });
  Step(engine, u"Access violation in Shader_Struct_Release when releasing the pixel shader.",
       [&] { ReleaseObject(s->m_pPS); });
  Step(engine, u"Access violation in Shader_Struct_Release when releasing the geometry shader.",
       [&] { ReleaseObject(s->m_pGS); });
}

void DrawSurface_Struct_Release(DrawSurface_Struct* s, StepFault* fault) {
  // Pairs the release of each member with its guard text; the steps run in table order.
  struct Owned {
    void (*Release)(DrawSurface_Struct*);
    const char16_t* Text;
  };
// Each use of the macro makes a capture-free lambda, which converts to the plain function pointer
// the static constexpr table needs.
#define QUELM_OWNED(m) [](DrawSurface_Struct* d) { ReleaseObject(d->m); }
  static constexpr Owned kOwned[] = {
      {QUELM_OWNED(m_pColorInput), u"Access violation in DrawSurface_Struct_Release when releasing the original color input."},
      {QUELM_OWNED(m_pColorBuffer), u"Access violation in DrawSurface_Struct_Release when releasing the original color buffer."},
      {QUELM_OWNED(m_pColorOutput), u"Access violation in DrawSurface_Struct_Release when releasing the original color output."},
      {QUELM_OWNED(m_pExtraColorInput), u"Access violation in DrawSurface_Struct_Release when releasing the extra color input."},
      {QUELM_OWNED(m_pExtraColorBuffer), u"Access violation in DrawSurface_Struct_Release when releasing the extra color buffer."},
      {QUELM_OWNED(m_pExtraColorOutput), u"Access violation in DrawSurface_Struct_Release when releasing the extra color output."},
      {QUELM_OWNED(m_pDepthBuffer), u"Access violation in DrawSurface_Struct_Release when releasing the depth buffer."},
      {QUELM_OWNED(m_pDepthStencilView), u"Access violation in DrawSurface_Struct_Release when releasing the depth stencil view."},
      {QUELM_OWNED(m_pExtraDepthBuffer), u"Access violation in DrawSurface_Struct_Release when releasing the extra depth buffer."},
      {QUELM_OWNED(m_pDepthOutput), u"Access violation in DrawSurface_Struct_Release when releasing the depth output."},
  };
#undef QUELM_OWNED
  // Each member is released under its own guard, so a member that fails still lets the later
  // members be released.
  for (const Owned& o : kOwned) ReleaseGuard(u"Error!", o.Text, [&] { o.Release(s); }, fault);
}

void DrawSurface_Struct_Release(EngineCore& engine, DrawSurface_Struct* s) {
  // The engine form only supplies the engine's step fault.
  DrawSurface_Struct_Release(s, engine.m_pStepFault);
}

void DrawSurface_Init(DrawSurface_Struct* s) {
  // Resets every field to its default but keeps the header, so the record keeps its header data,
  // such as its use count.
  StructHeader header = s->Header;
  *s = DrawSurface_Struct{};
  s->Header = header;
}

// Releases the texture, then the depth stencil view, then the shader resource view, each in its
// own guard with the given fault.
void DepthBuffer_Release(DepthBuffer* b, StepFault* fault) {
  ReleaseGuard(u"Error!", u"Access violation in DepthBuffer_Release when releasing the depth buffer.",
               [&] { ReleaseObject(b->pTexture); }, fault);
  ReleaseGuard(u"Error!", u"Access violation in DepthBuffer_Release when releasing the depth stencil view.",
               [&] { ReleaseObject(b->pDepthStencilView); }, fault);
  ReleaseGuard(u"Error!", u"Access violation in DepthBuffer_Release when releasing the shader resource view.",
               [&] { ReleaseObject(b->pShaderResourceView); }, fault);
}

void Model_Struct_Release(EngineCore& engine, Model_Struct* model) {
  Step(engine, u"Access violation in Model_Struct_Release when calling the destructor in the model.", [&] {
    // Only the model's collections are deallocated; the record itself is not freed here.
    model->Model.DeallocateCollections();
  });
}

void SoundBuffer_Struct_Release(EngineCore& engine, SoundBuffer_Struct* sound) {
  // Wraps the overload that takes only the record in a guard.
  Step(engine, u"Access violation in SoundBuffer_Struct_Release when releasing the sound class.",
       [&] { SoundBuffer_Struct_Release(sound); });
}

void Constraint_Struct_Release(EngineCore& engine, Constraint_Struct* c) {
  Step(engine, u"Access violation in Constraint_Struct_Release when removing the constraint from the dynamics world.", [&] {
    // The constraint leaves the dynamics world before it is deleted, so the world never holds a
    // deleted constraint; without a world or a constraint the step does nothing.
    if (engine.m_pDynamicsWorld && c->m_pConstraint) engine.m_pDynamicsWorld->removeConstraint(c->m_pConstraint);
  });
  Step(engine, u"Access violation in Constraint_Struct_Release when deleting the constraint.", [&] {
    delete c->m_pConstraint;
    c->m_pConstraint = nullptr;
  });
  // Each body gives back the use the constraint held and is then forgotten, so a second release
  // gives nothing back.
  Step(engine, u"Access violation in Constraint_Struct_Release when decreasing the use count of body A.", [&] {
    if (c->m_pBodyA) engine.ReleaseUse(c->m_pBodyA->Header);
    c->m_pBodyA = nullptr;
  });
  Step(engine, u"Access violation in Constraint_Struct_Release when decreasing the use count of body B.", [&] {
    if (c->m_pBodyB) engine.ReleaseUse(c->m_pBodyB->Header);
    c->m_pBodyB = nullptr;
  });
}

void RigidBody_Struct_Release(EngineCore& engine, RigidBody_Struct* b) {
  Step(engine, u"Access violation in RigidBody_Struct_Release when removing the rigid body from the dynamics world.", [&] {
    // The body leaves the world before its object is deleted, in the same order as for
    // constraints.
    if (engine.m_pDynamicsWorld && b->m_pBody) engine.m_pDynamicsWorld->removeCollisionObject(b->m_pBody);
  });
  Step(engine, u"Access violation in RigidBody_Struct_Release when calling the destructor in the rigid body.", [&] {
    delete b->m_pBody;
    b->m_pBody = nullptr;
  });
  // Without a shape, the message shows and the shape steps are skipped; the body object is already
  // deleted by then.
  if (!b->m_pShape) {
    ShowErrorMessageBox(u"Error!", u"A rigid body had no shape assigned when deleting in RigidBody_Struct_Release.");
    return;
  }
  // Unlinks the body from its shape's list of bodies before the shape's use is given back.
  Step(engine, u"Access violation in RigidBody_Struct_Release when unlinking it from it's shape's list of rigid bodies.",
       [&] { ListNode_Unlink(&b->m_ShapeNode, &b->m_pShape->m_pRigidBodies); });
  Step(engine, u"Access violation in RigidBody_Struct_Release when decreasing use count for it's shape.", [&] {
    engine.ReleaseUse(b->m_pShape->Header);
    b->m_pShape = nullptr;
  });
}

void CollisionShape_RemoveChildReferences(EngineCore& engine, CollisionShape_Struct* shape) {
  // Only records of type 7 whose shape is a compound are handled.
  if (shape->m_Type != 7 || !shape->m_pShape || !shape->m_pShape->isCompound()) return;
  auto* compound = static_cast<btCompoundShape*>(shape->m_pShape);
  // The compound changes below, so its cached local inertia is marked out of date.
  shape->m_LocalInertiaUpToDate = 0;
  // The pass count is taken once; each pass takes child 0, because removing a child shifts the
  // rest down, and the loop stops early once no child is left.
  int n = compound->getNumChildShapes();
  for (int i = 0; i < n; ++i) {
    if (compound->getNumChildShapes() == 0) break;
    btCollisionShape* child = compound->getChildShape(0);
    // A null child is reported, and its pass is skipped without removing anything.
    if (!child) {
      ShowErrorMessageBox(u"Error!", u"A pointer to a child was NULL in CollisionShape_Struct_Release when removing child references.");
      continue;
    }
    auto* record = static_cast<CollisionShape_Struct*>(child->getUserPointer());
    if (!record) {
      ShowErrorMessageBox(u"Error!", u"A pointer to a child's struct was NULL in CollisionShape_Struct_Release when removing child references.");
    } else {
      // The child gives back the use the compound held and is no longer marked as part of a
      // compound.
      engine.ReleaseUse(record->Header);
      record->m_IsPartOfCompound = 0;
    }
    compound->removeChildShapeByIndex(0);
    // A child that the host still holds by number stays a shape of its own when its compound
    // goes; only the release of everything frees it here.
    if (record && record->Header.UseCount <= 0 && engine.m_Terminating)
      CollisionShape_Struct_Release(engine, record);
  }
}

void CollisionShape_Struct_Release(EngineCore& engine, CollisionShape_Struct* s) {
  // Children are handled while the compound shape still exists, since they are read from it; only
  // after that is the shape deleted.
  Step(engine, u"Access violation in CollisionShape_Struct_Release when removing child references.",
       [&] { CollisionShape_RemoveChildReferences(engine, s); });
  Step(engine, u"Access violation in CollisionShape_Struct_Release when deleting the shape.", [&] {
    delete s->m_pShape;
    s->m_pShape = nullptr;
  });
  Step(engine, u"Access violation in CollisionShape_Struct_Release when removed from a CPU surface's double linked list.", [&] {
    // Unlinks from the surface's list of height field shapes only when the node is linked and a
    // surface is set.
    if (s->m_HeightFieldNode.Linked && s->m_pCPUSurface)
      ListNode_Unlink(&s->m_HeightFieldNode, &s->m_pCPUSurface->m_pHeightFieldShapes);
  });
  Step(engine, u"Access violation in CollisionShape_Struct_Release when decreasing the use count of its CPU surface.", [&] {
    if (s->m_pCPUSurface) {
      engine.ReleaseUse(s->m_pCPUSurface->Header);
      // A surface that no height field uses needs no refresh; off the list, it can be deleted
      // and its record reused without leaving the list pointing into it.
      if (s->m_pCPUSurface->Header.UseCount == 0)
        ListNode_Unlink(&s->m_pCPUSurface->m_ModifiedNode, &engine.m_pModifiedCPUSurfaces);
    }
    s->m_pCPUSurface = nullptr;
  });
  // Last, and outside any guard, the record leaves the engine's list of modified collision shapes.
  ListNode_Unlink(&s->m_ModifiedNode, &engine.m_pModifiedCollisionShapes);
}

void Instance_Struct_Release(EngineCore& engine, Instance_Struct* i) {
  // Stops following a body: gives back the body's use and leaves the body's list of following
  // instances.
  Step(engine, u"Access violation in Instance_Struct_Release when stop following a rigid body.", [&] {
    if (!i->m_pFollowedRigidBody) return;
    engine.ReleaseUse(i->m_pFollowedRigidBody->Header);
    ListNode_Unlink(&i->m_FollowerNode, &i->m_pFollowedRigidBody->m_pFollowingInstances);
    i->m_pFollowedRigidBody = nullptr;
  });
  Step(engine, u"Access violation in Instance_Struct_Release when decreasing the model's use count.", [&] {
    if (i->m_pModel) engine.ReleaseUse(HeaderOf(i->m_pModel));
  });
  Step(engine, u"Access violation in Instance_Struct_Release when decreasing the bone frame's use count.", [&] {
    if (i->m_pBoneFrame) engine.ReleaseUse(HeaderOf(i->m_pBoneFrame));
  });
  Step(engine, u"Access violation in Instance_Struct_Release when releasing the instance overrides.", [&] {
    // All 16 channels are cleared through Instance_ClearTextureOverride, which gives back the uses
    // each override held.
    for (int channel = 0; channel < 16; ++channel) engine.Instance_ClearTextureOverride(i, channel);
  });
}
