// The editor's layout: the Resize event of the form, the panel switches of the Tools menu and
// the layouts of the Layout menu, with the placement rules of the views.
#include "SDK_Tools/Vandrel/shell/Layout.h"

#include <cmath>

#include "SDK_Tools/Vandrel/shell/frmMain.h"

namespace {

constexpr float kSettingsExtra = 2115;  // the narrowest form: the settings panel and this
constexpr float kMinimumHeight = 3500;
constexpr float kToolHelpLeft = 9300;

// A view's rectangle as the multiples of the half sizes HW and HH and the whole sizes VW, VH of
// the view area: value = a + b * HW + c * HH + d * VW + e * VH.
struct Term {
  float A, HW, HH, VW, VH;
};
struct Placement {
  ViewLayout Layout;
  int View;
  Term Left, Top, Width, Height;
};

constexpr Placement kPlacements[] = {
    {ViewLayout::Quad, 0, {60, 0, 0, 0, 0}, {60, 0, 0, 0, 0}, {-90, 1, 0, 0, 0}, {-90, 0, 1, 0, 0}},
    {ViewLayout::Quad, 1, {30, 1, 0, 0, 0}, {60, 0, 0, 0, 0}, {-90, 1, 0, 0, 0}, {-90, 0, 1, 0, 0}},
    {ViewLayout::Quad, 2, {60, 0, 0, 0, 0}, {30, 0, 1, 0, 0}, {-90, 1, 0, 0, 0}, {-90, 0, 1, 0, 0}},
    {ViewLayout::Quad, 3, {30, 1, 0, 0, 0}, {30, 0, 1, 0, 0}, {-90, 1, 0, 0, 0}, {-90, 0, 1, 0, 0}},
    {ViewLayout::Single, 3, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}},
    {ViewLayout::VerticalSplit, 0, {60, 0, 0, 0, 0}, {60, 0, 0, 0, 0}, {-90, 1, 0, 0, 0}, {-120, 0, 0, 0, 1}},
    {ViewLayout::VerticalSplit, 3, {30, 1, 0, 0, 0}, {60, 0, 0, 0, 0}, {-90, 1, 0, 0, 0}, {-120, 0, 0, 0, 1}},
    {ViewLayout::HorizontalSplit, 0, {60, 0, 0, 0, 0}, {60, 0, 0, 0, 0}, {-120, 0, 0, 1, 0}, {-90, 0, 1, 0, 0}},
    {ViewLayout::HorizontalSplit, 3, {60, 0, 0, 0, 0}, {30, 0, 1, 0, 0}, {-120, 0, 0, 1, 0}, {-90, 0, 1, 0, 0}},
};

int Pixels(float twips) { return static_cast<int>(twips / kTwips); }
float Twips(int pixels) { return static_cast<float>(pixels) * kTwips; }

}  // namespace

float RoundToPixel(float x) { return std::floor(x / kTwips) * kTwips; }

int SurfacePixels(float twips) { return static_cast<int>(std::nearbyint(twips / kTwips)); }

void PlaceViews(ViewLayout layout, float areaWidth, float areaHeight, std::array<ViewInfo, 4>& views) {
  const float hw = RoundToPixel(areaWidth / 2), hh = RoundToPixel(areaHeight / 2);
  auto value = [&](const Term& t) { return t.A + t.HW * hw + t.HH * hh + t.VW * areaWidth + t.VH * areaHeight; };
  for (ViewInfo& view : views) view.Visible = false;
  for (const Placement& p : kPlacements) {
    if (p.Layout != layout) continue;
    ViewInfo& view = views[static_cast<size_t>(p.View)];
    view.Visible = true;
    view.Left = value(p.Left);
    view.Top = value(p.Top);
    view.Width = value(p.Width);
    view.Height = value(p.Height);
  }
}

void PlaceViewParts(ViewInfo& view, int buttonWidth, int buttonHeight) {
  view.DrawLeft = view.Left;
  view.DrawWidth = view.Width;
  view.DrawTop = view.Top + kStrip;
  view.DrawHeight = view.Height - kStrip;
  auto& buttons = view.ModeButtons;
  for (size_t k = 0; k < buttons.size(); ++k) {
    buttons[k].Top = view.Top;
    buttons[k].Left = RoundToPixel(view.Width / 9 * static_cast<float>(k) + view.Left);
    buttons[k].Height = kStrip;
  }
  buttons[8].Width = view.Width - (buttons[8].Left - view.Left);
  for (int k = 7; k >= 0; --k) buttons[k].Width = buttons[k + 1].Left - buttons[k].Left;
  for (size_t k = 0; k < view.BackgroundButtons.size(); ++k) {
    ViewRect& b = view.BackgroundButtons[k];
    b.Left = 100;
    b.Top = 1150 + static_cast<float>(k) * buttonHeight * kTwips;
    b.Width = buttonWidth * kTwips;
    b.Height = buttonHeight * kTwips;
  }
}

ViewLayout frmMain::CurrentLayout() const {
  for (const auto& [id, layout] : kLayoutMenus)
    if (m_Menus[size_t(id)]->isChecked()) return layout;
  return ViewLayout::None;
}

void frmMain::SetLayout(ViewLayout layout) {
  for (const auto& [id, l] : kLayoutMenus) Menu(id).setChecked(l == layout);
  Form_Resize();
}

void frmMain::TogglePanel(MenuId menu) {
  QFrame* frame = menu == MenuId::mnuToolbar       ? m_frmTools
                  : menu == MenuId::mnuToolOptions ? m_frmOptions
                                                   : m_frmSettings;
  QAction& item = Menu(menu);
  item.setChecked(!item.isChecked());
  frame->setVisible(item.isChecked());
  Form_Resize();
}

void frmMain::DeleteViewSurfaces() {
  for (ViewInfo& view : m_Form.Views) {
    if (view.ViewSurface >= 1) m_Engine.DrawSurface_Delete(view.ViewSurface);
    view.ViewSurface = 0;
  }
  m_Shell.CheckEngineMessages();
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void frmMain::Form_Resize() {
  if (m_InResize) return;  // the minimum size below resizes the form again
  m_InResize = true;
  // 1. The minimum size.
  const float minWidth = Twips(m_frmSettings->width()) + kSettingsExtra;
  // A window system may apply the new size only later: the layout below is for the size the
  // window is given (the inner area is the window below the menu bar), never for a smaller one.
  const QSize snapped(std::max(width(), Pixels(minWidth)), std::max(height(), Pixels(kMinimumHeight)));
  if (Twips(width()) < minWidth || Twips(height()) < kMinimumHeight) resize(snapped);
  const int scaleWidth = std::max(m_FormArea->width(), snapped.width() - m_FormArea->x());
  const int scaleHeight = std::max(m_FormArea->height(), snapped.height() - m_FormArea->y());
  // 2, 3. Toolbar and main area.
  m_frmTools->resize(scaleWidth, m_frmTools->height());
  m_lblToolHelp->resize(std::max(0, scaleWidth - Pixels(kToolHelpLeft)), m_lblToolHelp->height());
  const int mainTop = m_frmTools->isHidden() ? 0 : m_frmTools->height();
  m_frmMainArea->setGeometry(0, mainTop, scaleWidth, std::max(0, scaleHeight - mainTop));
  // 4. The old view surfaces go.
  if (m_Engine.Control()) DeleteViewSurfaces();
  // 5, 6. Side panels and view area.
  const int w = m_frmMainArea->width(), h = m_frmMainArea->height();
  m_frmOptions->resize(m_frmOptions->width(), h);
  int right = w;
  if (!m_frmSettings->isHidden()) {
    m_frmSettings->setGeometry(w - m_frmSettings->width(), 0, m_frmSettings->width(), h);
    right = m_frmSettings->x();
  }
  const int left = m_frmOptions->isHidden() ? 0 : m_frmOptions->width();
  m_frmViewArea->setGeometry(left, 0, std::max(0, right - left), h);
  // 7. The views of the checked layout.
  const ViewLayout layout = CurrentLayout();
  PlaceViews(layout, Twips(m_frmViewArea->width()), Twips(m_frmViewArea->height()), m_Form.Views);
  m_Kiv.setVisible(layout != ViewLayout::None);
  // 8. Drawing areas, buttons and surfaces, while a model is open.
  if (m_Data.ModelOpen) {
    for (ViewInfo& view : m_Form.Views) {
      PlaceViewParts(view, m_Resources.Textures.ButtonWidth, m_Resources.Textures.ButtonHeight);
      // A drawing area below a pixel (the views of a window at its smallest) gets no surface.
      const int pixelsWide = SurfacePixels(view.DrawWidth), pixelsHigh = SurfacePixels(view.DrawHeight);
      if (pixelsWide < 1 || pixelsHigh < 1) continue;
      view.ViewSurface = m_Engine.DrawSurface_CreateFixed(pixelsWide, pixelsHigh, 2, false);
      m_Shell.CheckEngineMessages();
    }
  }
  // 9 to 11. Kiv fills the view area; scales; the start panel stays centred.
  m_Kiv.setGeometry(0, 0, m_frmViewArea->width(), m_frmViewArea->height());
  for (int v = 0; v < 4; ++v) m_pViews->UpdateViewScale(v);
  if (!m_frmStart->isHidden())
    m_frmStart->move((scaleWidth - m_frmStart->width()) / 2, (scaleHeight - m_frmStart->height()) / 2);
  m_InResize = false;
}
