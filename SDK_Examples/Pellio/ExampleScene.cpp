/*
 * Computes where the camera and the two spotlights stand at time t and drives the engine to build
 * the scene and render it. PoseAt is pure arithmetic on t. SetUpScene must run once before
 * RenderFrame, because RenderFrame moves the camera and light handles that SetUpScene stores in
 * m_State. Each _InSB call follows a SendString with its name, and CheckEngineMessages follows
 * most engine calls so that their messages are shown.
 */
#include "SDK_Examples/Pellio/ExampleScene.h"

#include <algorithm>
#include <cmath>

// The camera circles the origin at radius 5 with angle 0.5 t, aimed at a point bobbing on the Y
// axis between -2 and 2; at t = 0 it stands at (0, 0, 5) looking at the origin.
ScenePose PoseAt(float t) {
  ScenePose p{};
  p.Angle = 0.5f * t;
  p.TargetHeight = 2.0f * std::sin(0.2f * t);
  const float camera[3] = {5.0f * std::sin(p.Angle), 0.0f, 5.0f * std::cos(p.Angle)};
  const float target[3] = {0.0f, p.TargetHeight, 0.0f};
  std::copy(camera, camera + 3, p.CameraPos);
  std::copy(target, target + 3, p.CameraTarget);
  // The lights trail and lead the camera by 0.2 radians, on a wider circle of radius 6.
  p.LightAngle[0] = p.Angle - 0.2f;
  p.LightAngle[1] = p.Angle + 0.2f;
  for (int i = 0; i < 2; ++i) {
    const float s = std::sin(p.LightAngle[i]), c = std::cos(p.LightAngle[i]);
    p.LightPos[i][0] = 6.0f * s;
    p.LightPos[i][1] = 0.0f;
    p.LightPos[i][2] = 6.0f * c;
    // Each direction is the light's horizontal position reversed and scaled from 6 to 5, lifted by
    // the target's height, so it aims inwards and up or down with the bob.
    p.LightDir[i][0] = -5.0f * s;
    p.LightDir[i][1] = p.TargetHeight;
    p.LightDir[i][2] = -5.0f * c;
  }
  return p;
}

int ExampleScene::LoadModel(const WString& name) {
  m_Shell.SendString(name);
  const int model = m_Engine.Model_LoadFromFile_InSB();
  m_Shell.CheckEngineMessages();
  return model;
}

bool ExampleScene::SetUpScene() {
  m_Shell.SendString(u"DefaultMaterialShader");
  const int shader = m_Engine.Shader_LoadAsMaterial_InSB();
  m_Engine.Shader_UseAsDefaultMaterialShader(shader);
  m_Shell.CheckEngineMessages();

  m_Shell.SendString(u"DefaultTexture");
  const int texture = m_Engine.Texture_Load_InSB();
  m_Engine.Texture_UseAsDefaultTexture(texture);
  m_Shell.CheckEngineMessages();

  m_State.Camera = m_Engine.Camera_Create();
  m_Shell.CheckEngineMessages();
  m_Engine.Camera_SetVerticalFOV_InDegrees(m_State.Camera, 60);

  m_State.FinalOutput = m_Engine.DrawSurface_GetFinalOutput();
  m_Shell.CheckEngineMessages();

  m_Engine.LightSource_SetAmbientLight(0.05f, 0.05f, 0.05f);
  m_Shell.CheckEngineMessages();
  m_Engine.LightSource_SetDepthAtlasResolution(2048);
  m_Shell.CheckEngineMessages();

  // Both lights start alike; RenderFrame moves them apart.
  for (int& light : m_State.Light) {
    light = m_Engine.LightSource_Create_Spotlight_RoundAndSoft_Shadowcasting(
        0, 1, 0, 0, -1, 0, 1, 0, 0, 15, 3, 3, 3, 0.6f, 0.6f, 0.1f, 0, 1);
    m_Shell.CheckEngineMessages();
  }

  // On -1 the room's message has already been shown inside LoadModel, and the caller ends the
  // program.
  const int model = LoadModel(u"Model_Room");
  if (model == -1) return false;
  m_Engine.Instance_Create(model);  // the scene keeps no reference to its one instance
  m_Shell.CheckEngineMessages();
  return true;
}

void ExampleScene::RenderFrame(float t) {
  // The pose is kept in m_State so that State() reports the pose of the last frame rendered.
  m_State.Pose = PoseAt(t);
  const ScenePose& p = m_State.Pose;
  m_Engine.Camera_Place(m_State.Camera, p.CameraPos[0], p.CameraPos[1], p.CameraPos[2], p.CameraTarget[0],
                        p.CameraTarget[1], p.CameraTarget[2], 0, 1, 0);
  m_Shell.CheckEngineMessages();
  for (int i = 0; i < 2; ++i) {
    m_Engine.LightSource_SetPos(m_State.Light[i], p.LightPos[i][0], p.LightPos[i][1], p.LightPos[i][2]);
    m_Shell.CheckEngineMessages();
    m_Engine.LightSource_SetDirection(m_State.Light[i], p.LightDir[i][0], p.LightDir[i][1], p.LightDir[i][2], 0, 1, 0);
    m_Shell.CheckEngineMessages();
  }
  m_Engine.LightSource_ClearShadows();  // the lights moved: their depth maps are drawn again
  m_Engine.Camera_RenderScene(m_State.Camera, m_State.FinalOutput, 0);
  m_Shell.CheckEngineMessages();
}
