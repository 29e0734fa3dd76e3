// The removal of editing debris from the edited model: fully selected triangles, triangles
// collapsed to a line or a point, later copies of equal triangles, parts without triangles, the
// whole validation, and the adoption of selected triangles into the active part. Every deleting
// loop runs from the highest index down, since order-preserving deletion shifts later indices.
#pragma once
#include "SDK_Tools/Vandrel/operations/BoneOperations.h"

class CleaningOperations {
 public:
  explicit CleaningOperations(EditorServices& services) : m_Model(services), m_Bones(services) {}

  // "Delete selected triangles"; undo step "deleting triangles" before the first deletion.
  void DeleteSelectedTriangles();
  // Triangles with two corners closer than 1e-7; no undo step. Returns the count removed.
  int RemoveInvisibleTriangles(bool showMessage);
  void mnuDelete_Click() { DeleteSelectedTriangles(); }
  void mnuRemoveInvisibleTriangles_Click();
  void mnuRemoveDoubleTriangles_Click();
  void mnuRemoveEmptyParts_Click();
  void mnuValidateEverything_Click();
  // "Adopt selected triangles".
  void cmdSelectedToPart_Click();

 private:
  ModelAccess m_Model;
  BoneOperations m_Bones;
};
