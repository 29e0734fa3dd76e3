// The editor's data module: whether a model is open, whether it changed since it was saved, the
// engine references of the edited model, its three instances and its preview bone frame, and
// the model's file path. Every form procedure and module reads it.
#pragma once
#include "platform/os/WideText.h"

struct GlobalData {
  bool ModelOpen = false;  // written by SetModelOpen alone
  bool Modified = false;   // set by editing, cleared by New, Save, Save as and after a load
  int Model = 0;           // the edited model; 0 when none
  // 0 plain, 1 mirrored and red (back faces), 2 hidden (drag previews, UV views and templates).
  int ModelInstance[3] = {0, 0, 0};
  int BoneFrame = 0;       // empty bone frame that previews bone animation on the instances
  WString ModelPath;       // full path of the model file; empty when the model has none
};
