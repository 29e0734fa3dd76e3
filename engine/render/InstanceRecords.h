// The record of an instance: a model placed in the world with its detail level, visibility per
// shader channel, colour, user data and texture overrides.
#pragma once
#include <cstdint>

#include "engine/core/StructHeader.h"
#include "engine/core/ListNode.h"

struct Model_Struct;
struct BoneFrame_Struct;
struct RigidBody_Struct;

struct TextureOverride {
  int32_t Kind = 0;        // 0 empty, 1 texture, 2 draw surface
  void* pResource = nullptr;
};

struct Instance_Struct {
  StructHeader Header;
  Model_Struct* m_pModel = nullptr;
  BoneFrame_Struct* m_pBoneFrame = nullptr;
  int32_t m_DetailLevel = 2;
  float m_DetailLevelFloat = 2.0f;
  unsigned char m_Visibility[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  unsigned char m_AutoDetailLevel = 0;
  unsigned char m_Mirrored = 0;
  unsigned char m_HasUserDefinedData = 0;
  RigidBody_Struct* m_pFollowedRigidBody = nullptr;
  unsigned char m_UseLocalScaling = 0;
  ListNode m_FollowerNode;
  float m_System[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_UserDefinedData[16][4] = {};
  float m_Color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  TextureOverride m_TextureOverrides[16];
};
