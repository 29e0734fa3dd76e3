// The editor's 2D overlay drawing: lines, full-height and full-width lines, rectangle outlines,
// discs and rings, text from the font atlas, title-bar tabs and the rotate tool's indicator,
// each as quads of the editor's draw shaders. Positions in a view are twips from its drawing
// area's top left corner and go into the view's own surface; text on the screen, tab pieces and
// tabs go into the final surface in twips on the engine control. Every engine call is followed
// by the message check.
#pragma once
#include <functional>
#include <vector>

#include "SDK_Tools/Vandrel/views/ViewMath.h"

class Overlay {
 public:
  // controlSize gives the engine control's current width and height in twips.
  Overlay(EditorShell& shell, std::function<Vector2()> controlSize)
      : m_Shell(shell), m_ControlSize(std::move(controlSize)) {}

  void DrawLineInView(int view, Vector2 a, Vector2 b, float thickness, const Vector4& colour, bool thin);
  void DrawVerticalLineInView(int view, Vector2 p, float thickness, const Vector4& colour, bool thin, bool striped);
  void DrawHorizontalLineInView(int view, Vector2 p, float thickness, const Vector4& colour, bool thin, bool striped);
  void DrawRectangleInView(int view, Vector2 a, Vector2 b, float thickness, const Vector4& colour);
  void DrawFilledCircleInView(int view, Vector2 c, float radius, const Vector4& colour);
  void DrawCircleInView(int view, Vector2 c, float radius, float thickness, const Vector4& colour);
  void DrawTextInView(int view, const WString& text, float x, float y, const Vector4& colour);
  void DrawTextOnScreen(const WString& text, float x, float y, const Vector4& colour);
  // rect: X, Y, Width, Height in twips on the control.
  void DrawTabPiece(const Vector4& rect, float u0, float u1, const Vector4& colour);
  void DrawTab(const WString& text, const Vector4& rect, const Vector4& colour, const Vector4& textColour);
  void DrawRotationIndicator(int view, Vector2 c, float angle, float radius);
  // A texture over the rectangle between two corners of a view (alpha filtered).
  void DrawViewTexture(int view, int texture, float x1, float y1, float x2, float y2);
  // A model-space segment in a flat view, and one given in a local frame (origin and axes).
  void DrawSegment3D(int view, const Vector3& a, const Vector3& b, float thickness, const Vector4& colour, bool thin);
  void DrawLocalSegment(int view, const Vector3& a, const Vector3& b, float thickness, const Vector4& colour,
                        bool thin, const Vector3& origin, const Matrix3& axes);

  Vector2 ControlSize() const { return m_ControlSize(); }
  // While into is set, the bounding box of every quad drawn into surface (draw coordinates,
  // low corner in X and Y, high corner in Z and W) is added to it.
  void RecordBoxes(int surface, std::vector<Vector4>* into) {
    m_RecordedSurface = surface;
    m_pBoxes = into;
  }

 private:
  ViewInfo& View(int view) { return m_Shell.Form().Views[size_t(view)]; }
  void Quad(int surface, int shader, float cx, float cy, float xx, float xy, float yx, float yy, int filter);
  void Color(const Vector4& c);
  void DrawFullLine(int view, Vector2 p, float thickness, const Vector4& colour, bool thin, bool striped, bool vertical);
  void Character(int surface, unsigned char code, float cx, float cy, float hx, float hy, const Vector4& colour);

  EditorShell& m_Shell;
  std::function<Vector2()> m_ControlSize;
  int m_RecordedSurface = 0;
  std::vector<Vector4>* m_pBoxes = nullptr;
};
