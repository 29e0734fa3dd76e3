// The example's scene: the material shader, the texture, a camera, an ambient light, two
// shadow-casting spotlights and one instance of the room, set up and rendered through the
// engine's dispatch methods; the camera and the lights circle the room by the clock.
#pragma once
#include "hosts/engineshell/EngineShell.h"

// Where the camera and the two lights stand at time t (seconds since midnight).
struct ScenePose {
  float Angle, TargetHeight;
  float CameraPos[3], CameraTarget[3];
  float LightAngle[2];
  float LightPos[2][3], LightDir[2][3];
};
ScenePose PoseAt(float t);

class ExampleScene {
 public:
  // The values the form keeps of its scene.
  struct SceneState {
    int Camera = 0;
    int FinalOutput = 0;
    int Light[2] = {0, 0};
    ScenePose Pose{};
  };

  ExampleScene(QUELMFacade& engine, EngineShell& shell) : m_Engine(engine), m_Shell(shell) {}

  // Builds the scene in the engine's current folder; false when the room model could not be
  // read (its message has been shown), after which the program ends.
  bool SetUpScene();
  // Sends the name, loads the model and shows the messages; the model or -1 (file unreadable).
  int LoadModel(const WString& name);
  // Moves the camera and the lights to their places at time t and renders one frame into the
  // final draw surface, which the engine presents.
  void RenderFrame(float t);
  const SceneState& State() const { return m_State; }

 private:
  QUELMFacade& m_Engine;
  EngineShell& m_Shell;
  SceneState m_State;
};
