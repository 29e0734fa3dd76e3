// The record of a camera: its placement, field of view and projection.
#pragma once
#include <cstdint>

#include "engine/core/StructHeader.h"

struct Camera_Struct {
  StructHeader Header;
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Target[3] = {1.0f, 0.0f, 0.0f};
  float m_Up[3] = {0.0f, 1.0f, 0.0f};
  float m_FieldOfView = 0.7853982f;
  unsigned char m_FieldOfViewIsVertical = 1;
  unsigned char m_Orthogonal = 0;
  float m_HalfWidth = 1.0f;
  float m_HalfHeight = 1.0f;
};
