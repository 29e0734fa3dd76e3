// What the model operations of the panels and menus need of the editor's shell: the engine
// control and its shell module, the edited model, the undo history, the modified flag, the
// refreshes of the panels and views, the panels' current choices and the spatial bucket grid.
// The shell implements it; tests implement it over a bare control.
#pragma once
#include "hosts/engineshell/EngineShell.h"
#include "SDK_Tools/Vandrel/foundation/Grid.h"

class EditorServices {
 public:
  virtual ~EditorServices() = default;

  virtual QUELMFacade& Engine() = 0;
  virtual EngineShell& Shell() = 0;
  // The edited model (GlobalData's Model).
  virtual int Model() = 0;

  // Records the edited model's state before an operation changes it.
  virtual void AddToHistory(const WString& description) = 0;
  // GlobalData's Modified = true.
  virtual void SetModified() = 0;

  // Refreshes: the triangle and vertex table, the selection's displays, and the lists.
  virtual void DrawVertexTable() = 0;
  virtual void SelectionChanged() = 0;
  virtual void UpdatePartList() = 0;
  virtual void UpdateShapeList() = 0;
  virtual void UpdateBoneList() = 0;

  // The panels' choices: the active part and bone (-1 none), "Transform A vectors" and
  // "Transform B vectors", the editing grid's cell size.
  virtual int ActivePart() = 0;
  virtual int ActiveBone() = 0;
  virtual bool TransformA() = 0;
  virtual bool TransformB() = 0;
  virtual float GridSize() = 0;

  // The editor's bucket grid, which finds the corners at one position.
  virtual Grid& SpatialGrid() = 0;
};
