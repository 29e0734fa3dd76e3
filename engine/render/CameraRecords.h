// The record of a camera: from where and how a scene is seen (placement, field of view or
// orthogonal half sizes, an optional cutting plane with its refractive multiplier, the debug view
// switches) and what PrepareCamera computes from it for each render.
#pragma once
#include <cstdint>

#include "engine/core/StructHeader.h"

struct Camera_Struct {
  StructHeader Header;
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Target[3] = {1.0f, 0.0f, 0.0f};
  float m_Up[3] = {0.0f, 1.0f, 0.0f};
  float m_FieldOfView = 0.7853982f;  // radians
  unsigned char m_FieldOfViewIsVertical = 1;
  unsigned char m_Orthogonal = 0;
  unsigned char m_HasCuttingPlane = 0;
  uint16_t m_DebugViewVisibility = 0;  // bits 0..4; any bit set asks for debug drawing
  // Unit normal (x, y, z) and D: the plane holds the points p with n.p = D; the side where
  // n.p - D < 0 is cut away.
  float m_CuttingPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_RefractiveMultiplier = 1.0f;
  // Written by PrepareCamera: row-major 4x4 matrices in the row-vector convention.
  float m_WorldToCamera_NoRefraction[16] = {};
  float m_WorldToCamera[16] = {};
  float m_CameraToImage[16] = {};
  float m_HorizontalHalfTangent = 0.0f;  // tan of half the horizontal field of view
  float m_VerticalHalfTangent = 0.0f;    // tan of half the vertical field of view
  float m_HalfWidth = 1.0f;
  float m_HalfHeight = 1.0f;
  float m_Near = 0.0f;
  float m_Far = 0.0f;
};
