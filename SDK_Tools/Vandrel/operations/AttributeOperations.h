// Edits of the selected vertices' attributes as a whole: cube texture projection, painting the
// colour or vector A or B, setting one component of them to a typed value, resetting one
// attribute to its default, and aligning positions or texture coordinates to the grid. Selected
// here means a selection value above 0.5; the alignment uses the transforms' test (above 0).
#pragma once
#include "SDK_Tools/Vandrel/operations/VertexTransforms.h"

class AttributeOperations {
 public:
  // Targets of painting and of the "Modify" page's vector choice.
  enum Target { kTargetColor = 0, kTargetA = 1, kTargetB = 2 };

  explicit AttributeOperations(EditorServices& services) : m_Model(services), m_Transforms(services) {}

  // "Cube projection": both channels from the position along the main axis of the face normal.
  void mnuBoxTextureProjection_Click();

  // The "Paint" tab's chosen colour, (1, 1, 1, 1) at start.
  const Vector4& ChosenColor() const { return m_ChosenColor; }
  void SetChosenRGB(float r, float g, float b) { m_ChosenColor = {r, g, b, m_ChosenColor.W}; }
  void SetChosenColor(float r, float g, float b, float a) { m_ChosenColor = {r, g, b, a}; }
  // A packed chart colour (red in the low byte); alpha stays.
  void PickChartColor(unsigned packedRgb);
  // Component index (0 R, 1 G, 2 B, other A) from a position x on a bar of the given width;
  // not clamped.
  void SetComponentFromBar(int index, float x, float barWidth);
  // The shown width of a component bar in twips; 0 hides it (less than one pixel).
  static float ColorBarWidth(float barWidth, float value);
  // value x 255 rounded half to even and clamped to 0..255.
  static int FloatToByte(float value);

  // Writes value to the colour, A or B of every selected vertex; one undo step. Here and in the
  // other edits below, an edit that would change no value is no step: nothing is recorded and the
  // model's changed flag stays as it was.
  void PaintSelectedVertices(const Vector4& value, int target);
  // "Assign to color/A/B"; with autoDeselect, painting the colour deselects every vertex.
  void cmdAssignColor_Click(int index, bool autoDeselect);
  // Sets component index (0 X .. 3 W) of the chosen vector to the typed number ("." and ","
  // both separate the decimals).
  void cmdSetValue_Click(int index, const WString& newValue, int chosenVector);

  // "Set to default value to reduce file size".
  void mnuRemoveUV1_Click();
  void mnuRemoveUV2_Click();
  void mnuRemoveNormal_Click();
  void mnuRemoveColor_Click();
  void mnuRemoveA_Click();
  void mnuRemoveB_Click();
  // "Align".
  void mnuAlignPosToGrid_Click();
  void mnuAlignUV1ToGrid_Click();
  void mnuAlignUV2ToGrid_Click();

 private:
  Vector4 ReadTarget(int p, int t, int v, int target);
  bool WriteTarget(int p, int t, int v, int target, const Vector4& value);
  static bool Same(const Vector4& a, const Vector4& b);
  static bool Same(const Vector3& a, const Vector3& b);
  // The edit of the selected corners' colour, A or B (target) to what find gives them.
  template <class F> void EditTarget(const char16_t* description, int target, F find);
  // The reset entries: the attribute read by get, given its default by reset, written by set.
  template <class V> void ResetSelected(const char16_t* description, V (ModelAccess::*get)(int, int, int),
                                        void (ModelAccess::*set)(int, int, int, const V&), V (*reset)(const V&));
  void AlignTexCoordsToGrid(const char16_t* description, int channel);

  ModelAccess m_Model;
  VertexTransforms m_Transforms;
  Vector4 m_ChosenColor{1, 1, 1, 1};
};
