/*
 * Draws the editor's overlay shapes as engine quads. Positions in twips are turned into draw
 * coordinates by ToDraw. Each quad is given as a centre and two half-axis vectors. Every shape
 * first hands the engine its inputs (input surface, source rectangle, colour, vector) and then
 * calls Quad, which draws with them. Quad may also record each quad's bounding box for one chosen
 * surface.
 */
#include "SDK_Tools/Vandrel/views/Overlay.h"

#include <cmath>
#include <string>

namespace {

// Draw coordinates of a position: -1 at the near edge, 1 at the far one.
float ToDraw(float twips, float extent) { return -1 + 2 * twips / extent; }

}  // namespace

// The quad covers the centre plus or minus each half-axis, so its reach in X is |xx|+|yx|; for
// example xx=0.5 and yx=0.1 give ex=0.6. A box is recorded only while a list is set and the quad
// goes into the recorded surface.
void Overlay::Quad(int surface, int shader, float cx, float cy, float xx, float xy, float yx, float yy, int filter) {
  if (m_pBoxes && surface == m_RecordedSurface) {
    const float ex = std::fabs(xx) + std::fabs(yx), ey = std::fabs(xy) + std::fabs(yy);
    m_pBoxes->push_back({cx - ex, cy - ey, cx + ex, cy + ey});
  }
  m_Shell.Engine().Draw_RenderQuad(surface, shader, cx, cy, xx, xy, yx, yy, filter);
  m_Shell.CheckEngineMessages();
}

// Sets the input colour that the next quad is drawn with, so callers must call it before Quad.
void Overlay::Color(const Vector4& c) {
  m_Shell.Engine().Draw_GiveInputColor(c.X, c.Y, c.Z, c.W);
  m_Shell.CheckEngineMessages();
}

void Overlay::DrawLineInView(int view, Vector2 a, Vector2 b, float thickness, const Vector4& colour, bool thin) {
  const ViewInfo& v = View(view);
  // ToDraw maps 0 twips to -1 and the full extent to 1; for example 1500 in a width of 3000 gives
  // 0.
  const Vector2 a2{ToDraw(a.X, v.DrawWidth), ToDraw(a.Y, v.DrawHeight)};
  const Vector2 b2{ToDraw(b.X, v.DrawWidth), ToDraw(b.Y, v.DrawHeight)};
  // The first half-axis is half the segment, so the quad reaches exactly from a to b around the
  // midpoint m.
  const Vector2 h = (b2 - a2) / 2;
  // Coinciding ends (and ends no number can place) draw nothing and call nothing.
  if (!(std::sqrt(h.X * h.X + h.Y * h.Y) > 0)) return;
  const Vector2 m = (a2 + b2) / 2;
  // The unit normal is scaled per axis by thickness*15 over the extent. A half-axis of that size
  // in draw units spans thickness*15 twips in all, so the line's width does not depend on the
  // view's aspect ratio.
  const Vector2 n = Normalized(Vector2{h.Y, -h.X});
  Color(colour);
  const EditorShaders& s = m_Shell.Resources().Shaders;
  Quad(v.ViewSurface, thin ? s.ShaderThinLine : s.ShaderFullQuadColor, m.X, m.Y, h.X, h.Y,
       n.X * thickness * 15 / v.DrawWidth, n.Y * thickness * 15 / v.DrawHeight, 1);
}

void Overlay::DrawVerticalLineInView(int view, Vector2 p, float thickness, const Vector4& colour, bool thin, bool striped) {
  DrawFullLine(view, p, thickness, colour, thin, striped, true);
}

void Overlay::DrawHorizontalLineInView(int view, Vector2 p, float thickness, const Vector4& colour, bool thin, bool striped) {
  DrawFullLine(view, p, thickness, colour, thin, striped, false);
}

// A line across the whole drawing area; a striped one's pattern counts 30-twip steps from p, so
// it stays fixed to p while the line spans the view.
void Overlay::DrawFullLine(int view, Vector2 p, float thickness, const Vector4& colour, bool thin, bool striped, bool vertical) {
  const ViewInfo& v = View(view);
  const EditorShaders& s = m_Shell.Resources().Shaders;
  Color(colour);
  int shader = thin ? s.ShaderThinLine : s.ShaderFullQuadColor;
  // along is p's position along the line and length is the span it crosses.
  const float along = vertical ? p.Y : p.X, length = vertical ? v.DrawHeight : v.DrawWidth;
  if (striped) {
    shader = thin ? s.ShaderThinLineDotted : s.ShaderStripes;
    // The stripe coordinate runs from -along/30 to (length-along)/30; along=600 and length=3000
    // give -20 to 80, with stripe 0 at p.
    m_Shell.Engine().Draw_GiveInputSourceRectangleUV1(-along / 30, (length - along) / 30, 0, 0);
    m_Shell.CheckEngineMessages();
  }
  // The half-axis of 1 spans the whole range -1 to 1, so the line reaches both edges of the view.
  if (vertical)
    Quad(v.ViewSurface, shader, ToDraw(p.X, v.DrawWidth), 0, 0, 1, thickness * 15 / v.DrawWidth, 0, 1);
  else
    Quad(v.ViewSurface, shader, 0, ToDraw(p.Y, v.DrawHeight), 1, 0, 0, thickness * 15 / v.DrawHeight, 1);
}

void Overlay::DrawRectangleInView(int view, Vector2 a, Vector2 b, float thickness, const Vector4& colour) {
  // Sorting the corners lets a and b be any two opposite corners.
  const float x0 = std::fmin(a.X, b.X), x1 = std::fmax(a.X, b.X);
  const float y0 = std::fmin(a.Y, b.Y), y1 = std::fmax(a.Y, b.Y);
  const float e = thickness * 7.5f;  // half the thickness in twips closes the corners
  // The horizontal edges are lengthened by half a line width at each end so they cover the
  // vertical edges' ends; thickness 2 gives e=15 for a 30-twip line.
  DrawLineInView(view, {x0 - e, y0}, {x1 + e, y0}, thickness, colour, false);
  DrawLineInView(view, {x0 - e, y1}, {x1 + e, y1}, thickness, colour, false);
  DrawLineInView(view, {x0, y0 - e}, {x0, y1 + e}, thickness, colour, false);
  DrawLineInView(view, {x1, y0 - e}, {x1, y1 + e}, thickness, colour, false);
}

void Overlay::DrawFilledCircleInView(int view, Vector2 c, float radius, const Vector4& colour) {
  const ViewInfo& v = View(view);
  Color(colour);
  // A half-axis of 2r/extent in draw units is r twips, so the quad is the circle's bounding square
  // in twips.
  Quad(v.ViewSurface, m_Shell.Resources().Shaders.ShaderCircleFilled, ToDraw(c.X, v.DrawWidth),
       ToDraw(c.Y, v.DrawHeight), 2 * radius / v.DrawWidth, 0, 0, 2 * radius / v.DrawHeight, 1);
}

void Overlay::DrawCircleInView(int view, Vector2 c, float radius, float thickness, const Vector4& colour) {
  const ViewInfo& v = View(view);
  Color(colour);
  // For example, radius 300 and thickness 2 give (300-30)/300 = 0.9.
  const float k = (radius - thickness * 15) / radius;  // the inner radius as a fraction, passed as it is
  m_Shell.Engine().Draw_GiveInputVector(0, k, k, 0, 0);
  m_Shell.CheckEngineMessages();
  Quad(v.ViewSurface, m_Shell.Resources().Shaders.ShaderCircleEllipseCut, ToDraw(c.X, v.DrawWidth),
       ToDraw(c.Y, v.DrawHeight), 2 * radius / v.DrawWidth, 0, 0, 2 * radius / v.DrawHeight, 1);
}

void Overlay::Character(int surface, unsigned char code, float cx, float cy, float hx, float hy, const Vector4& colour) {
  QUELMFacade& engine = m_Shell.Engine();
  // The atlas is read as a 16 by 16 grid; code 65 gives column 1 and row 4, so U runs 1/16 to 2/16
  // and V runs 4/16 to 5/16.
  const float col = float(code % 16), row = float(code / 16);
  engine.Draw_GiveInputSurface(0, m_Shell.Resources().Textures.TextureFontAtlas);
  m_Shell.CheckEngineMessages();
  engine.Draw_GiveInputSourceRectangleUV1(col / 16, (col + 1) / 16, row / 16, (row + 1) / 16);
  m_Shell.CheckEngineMessages();
  Color(colour);
  Quad(surface, m_Shell.Resources().Shaders.ShaderFullQuadClampedNN1Tex, cx, cy, hx, 0, 0, hy, 1);
}

void Overlay::DrawTextInView(int view, const WString& text, float x, float y, const Vector4& colour) {
  const ViewInfo& v = View(view);
  const EditorTextures& t = m_Shell.Resources().Textures;
  // w and h count whole 15-twip units across the view, so a half-axis of FontCellWidth/w makes
  // each glyph FontCellWidth units wide.
  const float w = std::nearbyint(v.DrawWidth / 15), h = std::nearbyint(v.DrawHeight / 15);
  const std::string codes = ToAnsi(text);
  // i starts at 1, so the first glyph centre lies one step right of x; centres then advance by
  // FontCellWidth/w.
  for (size_t i = 1; i <= codes.size(); ++i)
    Character(v.ViewSurface, static_cast<unsigned char>(codes[i - 1]),
              ToDraw(x, v.DrawWidth) + float(i) * t.FontCellWidth / w, ToDraw(y, v.DrawHeight),
              t.FontCellWidth / w, t.FontCellHeight / h, colour);
}

void Overlay::DrawTextOnScreen(const WString& text, float x, float y, const Vector4& colour) {
  const Vector2 size = ControlSize();
  const EditorTextures& t = m_Shell.Resources().Textures;
  const float w = std::nearbyint(size.X / 15), h = std::nearbyint(size.Y / 15);
  const std::string codes = ToAnsi(text);
  // Offsetting by i - n/2 centres the string on x; for n=4 the centres sit -1, 0, 1 and 2 steps
  // from x.
  const float n = float(codes.size());
  for (size_t i = 1; i <= codes.size(); ++i)
    Character(m_Shell.Display().FinalSurface, static_cast<unsigned char>(codes[i - 1]),
              ToDraw(x, size.X) + (float(i) - n / 2) * t.FontCellWidth / w, ToDraw(y, size.Y),
              t.FontCellWidth / w, t.FontCellHeight / h, colour);
}

void Overlay::DrawTabPiece(const Vector4& rect, float u0, float u1, const Vector4& colour) {
  QUELMFacade& engine = m_Shell.Engine();
  const Vector2 size = ControlSize();
  engine.Draw_GiveInputSurface(0, m_Shell.Resources().Textures.TextureTab);
  m_Shell.CheckEngineMessages();
  engine.Draw_GiveInputSourceRectangleUV1(u0, u1, 0, 1);
  m_Shell.CheckEngineMessages();
  Color(colour);
  // The quad is centred on the rectangle, and half-axes of Z/size.X and W/size.Y make it exactly
  // rect.Z by rect.W twips.
  Quad(m_Shell.Display().FinalSurface, m_Shell.Resources().Shaders.ShaderFullQuadClampedNN1Tex,
       ToDraw(rect.X + rect.Z / 2, size.X), ToDraw(rect.Y + rect.W / 2, size.Y), rect.Z / size.X, 0, 0,
       rect.W / size.Y, 1);
}

void Overlay::DrawTab(const WString& text, const Vector4& rect, const Vector4& colour, const Vector4& textColour) {
  // The tab texture's width is multiplied by 15 to give its width in twips.
  const float tabTwips = float(m_Shell.Resources().Textures.TabWidth) * 15;
  // A tab wider than the texture keeps the texture's two halves as end caps and stretches its
  // middle column (u 0.5) between them. For example, width 2000 with tabTwips 900 gives caps of
  // 450 and a middle of 1100. A narrower tab squeezes the whole texture.
  if (rect.Z > tabTwips) {
    const float e = tabTwips / 2;
    DrawTabPiece({rect.X, rect.Y, e, rect.W}, 0, 0.5f, colour);
    DrawTabPiece({rect.X + e, rect.Y, rect.Z - 2 * e, rect.W}, 0.5f, 0.5f, colour);
    DrawTabPiece({rect.X + rect.Z - e, rect.Y, e, rect.W}, 0.5f, 1, colour);
  } else {
    DrawTabPiece(rect, 0, 1, colour);
  }
  DrawTextOnScreen(text, rect.X + rect.Z / 2, rect.Y + rect.W / 2, textColour);
}

void Overlay::DrawRotationIndicator(int view, Vector2 c, float angle, float radius) {
  const Vector4& white = kWhite;
  DrawCircleInView(view, c, radius + 15, 2, white);
  // Angle is in degrees with 0 pointing up, since Y grows downwards; 90 points right.
  const Vector2 end{c.X + radius * std::sin(angle * kDegrees), c.Y - radius * std::cos(angle * kDegrees)};
  DrawLineInView(view, c, end, 2, white, false);
  // The label sits 500 twips left of the centre and 300 twips above the ring.
  DrawTextInView(view, RotationLabel(angle), c.X - 500, c.Y - (radius + 300), white);
}

void Overlay::DrawViewTexture(int view, int texture, float x1, float y1, float x2, float y2) {
  const ViewInfo& v = View(view);
  m_Shell.Engine().Draw_GiveInputSurface(0, texture);
  m_Shell.CheckEngineMessages();
  // Half-axes of (x2-x1)/DrawWidth make the quad span exactly from x1 to x2, and the same holds
  // for y1 to y2.
  Quad(v.ViewSurface, m_Shell.Resources().Shaders.ShaderFullQuad1Tex, ToDraw((x1 + x2) / 2, v.DrawWidth),
       ToDraw((y1 + y2) / 2, v.DrawHeight), (x2 - x1) / v.DrawWidth, 0, 0, (y2 - y1) / v.DrawHeight, 1);
}

void Overlay::DrawSegment3D(int view, const Vector3& a, const Vector3& b, float thickness, const Vector4& colour, bool thin) {
  const FormValues& f = m_Shell.Form();
  const ViewFrame frame{f.ViewTarget, f.DrawTarget};
  DrawLineInView(view, WorldToView(a, View(view), frame), WorldToView(b, View(view), frame), thickness, colour, thin);
}

void Overlay::DrawLocalSegment(int view, const Vector3& a, const Vector3& b, float thickness, const Vector4& colour,
                               bool thin, const Vector3& origin, const Matrix3& axes) {
  // Each local point becomes origin plus its coordinates along the three given axes.
  auto global = [&](const Vector3& p) { return origin + axes.XAxis * p.X + axes.YAxis * p.Y + axes.ZAxis * p.Z; };
  DrawSegment3D(view, global(a), global(b), thickness, colour, thin);
}
