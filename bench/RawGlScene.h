// The example program's scene written directly in OpenGL 4.5, as the yardstick of the engine's
// frame: the room model's triangles, the example texture with mipmaps, a camera at the example's
// pose, two shadow-casting round spotlights whose 1024 x 1024 depth maps share a 2048 x 2048
// atlas and are drawn again every frame, the example material's lighting for those lights in a
// hand-written shader, and the frame read back to memory, opaque.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu/GlContext.h"

struct ScenePose;
struct RawGlTargets;

class RawGlScene {
 public:
  RawGlScene();
  ~RawGlScene();
  // Reads the room and the texture from the media folder; the reason when it cannot, else "".
  std::string Create(const std::string& mediaFolder, int width, int height);
  // One frame at the pose: both depth maps, the room, and the read-back into `rgba`: width x
  // height rows of red, green, blue and alpha bytes, from the top, width * 4 bytes apart.
  void RenderFrame(const ScenePose& pose, uint8_t* rgba);

 private:
  std::unique_ptr<gpu::GlContext> m_Gl;
  int m_Width = 0, m_Height = 0;
  int m_VertexCount = 0;
  uint32_t m_Main = 0, m_Depth = 0;  // programs
  uint32_t m_Vbo = 0, m_Ubo = 0, m_Vao = 0;
  uint32_t m_Texture = 0, m_Mipmap = 0;  // the example texture and its sampler
  std::unique_ptr<RawGlTargets> m_Targets;  // the frame's colour and depth, the depth atlas
};
