// The editor's layout: the Resize event of the form, the panel switches of the Tools menu and
// the layouts of the Layout menu, with the placement rules of the views.
#include "SDK_Tools/Vandrel/shell/Layout.h"

#include <algorithm>
#include <cmath>

#include <QScrollArea>
#include <QStyle>

#include "SDK_Tools/Vandrel/shell/frmMain.h"

namespace {

// The narrowest form: the settings panel and this, the design's option panel (1935) and 180 of
// view area; an option panel made wider for its captions widens it by as much.
constexpr float kSettingsExtra = 2115;
constexpr float kDesignSettingsWidth = 5940;
constexpr float kDesignOptionsWidth = 1935;
constexpr float kMinimumHeight = 3500;
// The help label stands right of the tool buttons (design Left 9300) while it has this much room
// there, else below them across the toolbar; the toolbar grows to hold its text.
constexpr float kToolHelpLeft = 9300;
constexpr float kToolHelpLeast = 3000;
constexpr float kToolbarMargin = 60;
constexpr float kToolbarHeight = 615, kToolHelpTop = 60, kToolHelpHeight = 495;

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

int frmMain::SettingsWidth() const {
  int need = 0;
  for (int i = 0; i < m_SettingsTabs->count(); ++i)
    if (auto* area = qobject_cast<QScrollArea*>(m_SettingsTabs->widget(i)); area && area->widget())
      need = std::max(need, area->widget()->minimumSizeHint().width() + 2 * area->frameWidth());
  const QStyle* style = m_SettingsTabs->style();
  const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_SettingsTabs);
  const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_SettingsTabs);
  return std::max(Pixels(kDesignSettingsWidth), need + frame + scrollBar);
}

int frmMain::ToolButtonsRight() const {
  int right = 0;
  for (const QWidget* child : m_frmTools->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != m_lblToolHelp) right = std::max(right, child->geometry().right() + 1);
  return right;
}

void frmMain::PlaceToolHelp(int toolbarWidth) {
  const int right = Pixels(kToolHelpLeft), margin = Pixels(kToolbarMargin);
  const bool beside = toolbarWidth - right >= Pixels(kToolHelpLeast);
  const QRect help = beside ? QRect(right, Pixels(kToolHelpTop), toolbarWidth - right, Pixels(kToolHelpHeight))
                            : QRect(margin, Pixels(kToolHelpTop + kToolHelpHeight) + margin, std::max(0, toolbarWidth - 2 * margin),
                                    Pixels(kToolHelpHeight));
  // At one width the label keeps the height of the tallest text it has shown, so that the views
  // do not move each time the help changes.
  if (help.width() != m_ToolHelpWidth) {
    m_ToolHelpWidth = help.width();
    m_ToolHelpHeight = 0;
  }
  const int textHeight = m_lblToolHelp->text().isEmpty() ? 0 : m_lblToolHelp->heightForWidth(help.width());
  m_ToolHelpHeight = std::max({m_ToolHelpHeight, textHeight, help.height()});
  m_lblToolHelp->setGeometry(help.x(), help.y(), help.width(), m_ToolHelpHeight);
  m_frmTools->resize(toolbarWidth, std::max(Pixels(kToolbarHeight), m_lblToolHelp->geometry().bottom() + 1 + margin));
}

bool frmMain::ToolHelpFits() const {
  const int textHeight = m_lblToolHelp->text().isEmpty() ? 0 : m_lblToolHelp->heightForWidth(m_lblToolHelp->width());
  return textHeight <= m_lblToolHelp->height();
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
  // 1. The minimum size: also never narrower than the row of tool buttons.
  m_frmSettings->resize(SettingsWidth(), m_frmSettings->height());
  const float minWidth =
      std::max(Twips(m_frmSettings->width()) + kSettingsExtra + std::max(0.0f, Twips(m_frmOptions->width()) - kDesignOptionsWidth),
               Twips(ToolButtonsRight()) + kToolbarMargin);
  // A window system may apply the new size only later: the layout below is for the size the
  // window is given (the inner area is the window below the menu bar), never for a smaller one.
  const QSize snapped(std::max(width(), Pixels(minWidth)), std::max(height(), Pixels(kMinimumHeight)));
  if (Twips(width()) < minWidth || Twips(height()) < kMinimumHeight) resize(snapped);
  const int scaleWidth = std::max(m_FormArea->width(), snapped.width() - m_FormArea->x());
  const int scaleHeight = std::max(m_FormArea->height(), snapped.height() - m_FormArea->y());
  // 2, 3. Toolbar and main area.
  PlaceToolHelp(scaleWidth);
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
