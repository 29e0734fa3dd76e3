/*
 * Builds two panel pages for viewing and editing the vertices of the active model part. The
 * triangle page draws a scrollable table into a picture widget, with three rows per triangle (one
 * per corner). Each row shows the content picked by option buttons, read from the engine through
 * member-pointer getters whose results come back in X1..W1. Positions are kept in twips (15 per
 * pixel). Clicks are hit-tested to a triangle, stored in m_TableSelection and written to the
 * engine as vertex selection flags, which then enables the render-order buttons. The modify page
 * shows the per-component range of a chosen vector over all selected vertices. m_Drawing stops a
 * redraw from re-entering itself.
 */
#include "SDK_Tools/Vandrel/panels/table/TablePanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "SDK_Tools/Vandrel/modules/Math.h"
#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "SDK_Tools/Vandrel/foundation/PanelControls.h"
#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "platform/forms/QtText.h"
#include "platform/os/MessageBox.h"

namespace {

// Every table coordinate is kept in twips and divided by this to get pixels; for example, the
// column offset 960 becomes 64 px.
constexpr int kTwipsPerPixel = 15;

using VectorGetter = void (QUELMFacade::*)(int, int, int, int);

// Only the first Columns headers are shown and only that many values are printed; for example, Pos
// uses 3, so its fourth header stays empty.
struct ContentInfo {
  const char16_t* Caption;
  int Columns;
  std::array<const char16_t*, 4> Headers;
  VectorGetter Getter;  // null for the selection value, which is no vector
};

// Indexed by the same number as m_chTableContent, so kPos and kSelection pick both the entry and
// its option button.
constexpr ContentInfo kContents[VertexTablePanel::kContentCount] = {
    {u"Pos", 3, {u"X", u"Y", u"Z", u""}, &QUELMFacade::Model_Part_Vertice_GetPos_OutV3},
    {u"Texcoord", 4, {u"U1", u"V1", u"U2", u"V2"}, &QUELMFacade::Model_Part_Vertice_GetTexCoord_OutV4},
    {u"Color", 4, {u"CR", u"CG", u"CB", u"CA"}, &QUELMFacade::Model_Part_Vertice_GetColor_OutV4},
    {u"Normal", 3, {u"NX", u"NY", u"NZ", u""}, &QUELMFacade::Model_Part_Vertice_GetNormal_OutV3},
    {u"A", 4, {u"AX", u"AY", u"AZ", u"AW"}, &QUELMFacade::Model_Part_Vertice_GetA_OutV4},
    {u"B", 4, {u"BX", u"BY", u"BZ", u"BW"}, &QUELMFacade::Model_Part_Vertice_GetB_OutV4},
    {u"Bone", 4, {u"BDX", u"BDY", u"BDZ", u"BDW"}, &QUELMFacade::Model_Part_Vertice_GetBoneData_OutV4},
    {u"Selection", 1, {u"S", u"", u"", u""}, nullptr},
};

// Header labels stand at the table's left side plus these offsets.
constexpr int kColumnOffsets[6] = {0, 960, 1620, 2460, 3300, 4140};
// Labels 0 and 1 take these captions; labels 2..5 take the headers of the current content.
constexpr const char16_t* kColumnCaptions[2] = {u"Triangle", u"Vertex"};

// The vectors of the range display, with the getters and the captions of frmModify.
struct RangeVector {
  const char16_t* Caption;
  VectorGetter Getter;
};
// Order matches m_optModVector, so the index returned by ChosenVector selects the getter and frame
// title.
constexpr RangeVector kRangeVectors[3] = {
    {u"Vertex color", &QUELMFacade::Model_Part_Vertice_GetColor_OutV4},
    {u"Vector A", &QUELMFacade::Model_Part_Vertice_GetA_OutV4},
    {u"Vector B", &QUELMFacade::Model_Part_Vertice_GetB_OutV4},
};
// One range frame per vector component.
constexpr const char16_t* kRangeTitles[4] = {u"X", u"Y", u"Z", u"W"};

// Page geometry in pixels: the table's top-left corner inside the frame.
constexpr int kTableLeft = 8, kTableTop = 78;

}  // namespace

// The pixel size comes from integer division; for example, 4500 twips gives 300 px. The widget is
// fixed to that size and filled with the window colour so undrawn areas look blank.
VertexTablePicture::VertexTablePicture(int widthTwips, int heightTwips, QWidget* parent)
    : QWidget(parent), m_Image(widthTwips / kTwipsPerPixel, heightTwips / kTwipsPerPixel, QImage::Format_RGB32) {
  setFixedSize(m_Image.size());
  m_Image.fill(palette().color(QPalette::Window));
}

// Only copies the stored image; all table drawing goes into Image() elsewhere.
void VertexTablePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, m_Image);
}

// Buttons map to the codes 1, 2 and 4, and any other button gives 0. Modifiers form a mask (1
// Shift, 2 Ctrl, 4 Alt), so Ctrl+Shift gives 3. The position is handed on in twips.
void VertexTablePicture::mousePressEvent(QMouseEvent* event) {
  short button = 0;
  if (event->button() == Qt::LeftButton) button = 1;
  else if (event->button() == Qt::RightButton) button = 2;
  else if (event->button() == Qt::MiddleButton) button = 4;
  short shift = 0;
  if (event->modifiers() & Qt::ShiftModifier) shift |= 1;
  if (event->modifiers() & Qt::ControlModifier) shift |= 2;
  if (event->modifiers() & Qt::AltModifier) shift |= 4;
  const QPointF p = event->position();
  // With no handler set, clicks are ignored.
  if (OnMouseDown)
    OnMouseDown(button, shift, static_cast<float>(p.x() * kTwipsPerPixel), static_cast<float>(p.y() * kTwipsPerPixel));
}

VertexTablePanel::VertexTablePanel(TablePanelServices& services) : m_Services(services) {
  BuildTrianglesPage();
  BuildModifyPage();
}

// Both pages are created without a parent, so they are passed to DeleteUnplacedPage here.
VertexTablePanel::~VertexTablePanel() {
  DeleteUnplacedPage(m_TrianglesPage);
  DeleteUnplacedPage(m_ModifyPage);
}

void VertexTablePanel::BuildTrianglesPage() {
  m_TrianglesPage = new QWidget;
  m_TrianglesPage->setObjectName(QStringLiteral("pageTriangles"));
  const int tableWidth = kTableWidth / kTwipsPerPixel, tableHeight = kTableHeight / kTwipsPerPixel;
  m_frmVertexData = new QGroupBox(m_TrianglesPage);
  m_frmVertexData->setObjectName(QStringLiteral("frmVertexData"));
  // The extra 17 px leaves room for the scroll bar, plus an 8 px margin.
  m_frmVertexData->setGeometry(0, 0, kTableLeft + tableWidth + 17 + 8, kTableTop + tableHeight + 8);

  for (int i = 0; i < kContentCount; ++i) {
    auto* option = new FormOptionButton(ToQString(kContents[i].Caption), m_frmVertexData);
    option->setObjectName(ControlName("chTableContent", i));
    // The options form a grid of four per row; for example, i=5 lands at column 1, row 1, at x=92,
    // y=36.
    option->setGeometry(kTableLeft + (i % 4) * 84, 16 + (i / 4) * 20, 82, 18);
    m_chTableContent[size_t(i)] = option;
  }
  m_chTableContent[kPos]->setChecked(true);  // before the handlers: nothing to draw into yet
  // Every option redraws, and DrawVertexTable uses the last checked one.
  for (FormOptionButton* option : m_chTableContent) option->OnClick = [this] { DrawVertexTable(); };

  for (int c = 0; c < 6; ++c) {
    auto* label = new QLabel(m_frmVertexData);
    label->setObjectName(ControlName("lblCol", c));
    label->setText(c < 2 ? ToQString(kColumnCaptions[c]) : ToQString(kContents[kPos].Headers[size_t(c - 2)]));
    label->setGeometry(kTableLeft + kColumnOffsets[c] / kTwipsPerPixel, kTableTop - 16, 56, 16);
    // A value label is shown only up to the column count; for example, 3 columns show labels 0..4.
    label->setVisible(c < 2 + m_TableValueColumns);
    m_lblCol[size_t(c)] = label;
  }

  m_Picture = new VertexTablePicture(kTableWidth, kTableHeight, m_frmVertexData);
  m_Picture->setObjectName(QStringLiteral("picVertexTable"));
  m_Picture->move(kTableLeft, kTableTop);
  // Clicks arrive here already converted to twips.
  m_Picture->OnMouseDown = [this](short button, short shift, float x, float y) {
    picVertexTable_MouseDown(button, shift, x, y);
  };

  m_scVertexTable = new FormScrollBar(Qt::Vertical, m_frmVertexData);
  m_scVertexTable->setObjectName(QStringLiteral("scVertexTable"));
  m_scVertexTable->setGeometry(kTableLeft + tableWidth, kTableTop, 17, tableHeight);
  // The range stays empty until a draw knows the triangle count.
  m_scVertexTable->SetRange(0, 0);
  // The scroll value counts triangles, and each triangle takes three rows, so this page step is
  // about one visible page of triangles.
  m_scVertexTable->setPageStep(kTableHeight / kRowHeight / 3);
  m_scVertexTable->OnChange = [this] { DrawVertexTable(); };

  const int buttonsTop = m_frmVertexData->geometry().bottom() + 6;
  m_cmdRenderTriEarlier = new QPushButton(QStringLiteral("Earlier"), m_TrianglesPage);
  m_cmdRenderTriEarlier->setObjectName(QStringLiteral("cmdRenderTriEarlier"));
  m_cmdRenderTriEarlier->setGeometry(kTableLeft, buttonsTop, 88, 24);
  // Both order buttons start disabled; UpdateTriangleOrderButtons enables them once a triangle is
  // selected.
  m_cmdRenderTriEarlier->setEnabled(false);
  QObject::connect(m_cmdRenderTriEarlier, &QPushButton::clicked, m_cmdRenderTriEarlier,
                   [this] { cmdRenderTriEarlier_Click(); });
  m_cmdRenderTriLater = new QPushButton(QStringLiteral("Later"), m_TrianglesPage);
  m_cmdRenderTriLater->setObjectName(QStringLiteral("cmdRenderTriLater"));
  m_cmdRenderTriLater->setGeometry(kTableLeft + 96, buttonsTop, 88, 24);
  m_cmdRenderTriLater->setEnabled(false);
  QObject::connect(m_cmdRenderTriLater, &QPushButton::clicked, m_cmdRenderTriLater,
                   [this] { cmdRenderTriLater_Click(); });
  m_TrianglesPage->setMinimumSize(m_frmVertexData->width(), buttonsTop + 30);
}

// Unlike the triangle page, this page is placed by layouts rather than fixed geometry.
void VertexTablePanel::BuildModifyPage() {
  m_ModifyPage = new QWidget;
  m_ModifyPage->setObjectName(QStringLiteral("pageModifyRange"));
  auto* layout = new QVBoxLayout(m_ModifyPage);
  auto* options = new QWidget(m_ModifyPage);
  auto* optionsLayout = new QHBoxLayout(options);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    auto* option = new FormOptionButton(ToQString(kRangeVectors[i].Caption), options);
    option->setObjectName(ControlName("optModVector", i));
    optionsLayout->addWidget(option);
    m_optModVector[size_t(i)] = option;
  }
  // One vector starts checked so that ChosenVector finds a choice.
  m_optModVector[0]->setChecked(true);
  layout->addWidget(options);

  m_frmModify = new QGroupBox(ToQString(kRangeVectors[0].Caption), m_ModifyPage);
  m_frmModify->setObjectName(QStringLiteral("frmModify"));
  auto* modifyLayout = new QVBoxLayout(m_frmModify);
  m_lblSelectedVertices = new QLabel(QStringLiteral("0"), m_frmModify);
  m_lblSelectedVertices->setObjectName(QStringLiteral("lblSelectedVertices"));
  modifyLayout->addWidget(m_lblSelectedVertices);
  for (int k = 0; k < 4; ++k) {
    auto* frame = new QGroupBox(ToQString(kRangeTitles[k]), m_frmModify);
    frame->setObjectName(ControlName("frmRange", k));
    auto* frameLayout = new QHBoxLayout(frame);
    // This placeholder stays until UpdateVertexPropertyRange finds selected vertices.
    auto* label = new QLabel(QStringLiteral("? to ?"), frame);
    label->setObjectName(ControlName("lblRange", k));
    frameLayout->addWidget(label);
    modifyLayout->addWidget(frame);
    m_lblRange[size_t(k)] = label;
  }
  layout->addWidget(m_frmModify);
  layout->addStretch();
  // Switching the vector recomputes the shown range.
  for (FormOptionButton* option : m_optModVector) option->OnClick = [this] { UpdateVertexPropertyRange(); };
}

QColor VertexTablePanel::TableBackground() const { return m_Picture->palette().color(QPalette::Window); }

void VertexTablePanel::UpdateColumnPositions() {
  // Stores each label's x offset from the picture, in twips, as the "Tag" property that
  // ColumnPosition reads. For example, a label 64 px right of the picture gets 960. It must run
  // before ColumnPosition is used, which DrawVertexTable does.
  for (QLabel* label : m_lblCol) label->setProperty("Tag", (label->x() - m_Picture->x()) * kTwipsPerPixel);
}

// An unset Tag reads as 0.
int VertexTablePanel::ColumnPosition(int column) const { return m_lblCol[size_t(column)]->property("Tag").toInt(); }

// Right and bottom are exclusive; for example, left 0 and right 960 fill pixels 0..63. A span
// narrower than a pixel gives an empty rectangle and is skipped.
void VertexTablePanel::FillTwips(int left, int top, int right, int bottom, const QColor& color) {
  const QRect pixels(QPoint(left / kTwipsPerPixel, top / kTwipsPerPixel),
                     QPoint(right / kTwipsPerPixel - 1, bottom / kTwipsPerPixel - 1));
  if (pixels.isEmpty()) return;
  QPainter painter(&m_Picture->Image());
  painter.fillRect(pixels, color);
}

void VertexTablePanel::PrintTwips(int x, int y, const WString& text) {
  // Each printed text is also recorded with its twips position; the list is cleared on every
  // redraw.
  m_Picture->Printed().push_back({x, y, text});
  QPainter painter(&m_Picture->Image());
  painter.setPen(Qt::black);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  // Text goes into a 200x15 px box at the given point, in an 11 px font.
  painter.drawText(QRect(x / kTwipsPerPixel, y / kTwipsPerPixel, 200, 15), Qt::AlignLeft | Qt::AlignTop,
                   ToQString(text));
}

// Leaves the corner's values in the engine's X1..W1 for the caller to read.
void VertexTablePanel::ReadContent(int content, int part, int triangle, int corner) {
  QUELMFacade& engine = m_Services.Engine();
  const int model = m_Services.Data().Model;
  // The member pointer is taken out of the table before the call: gcc's bounds check misreads a
  // call through a table element of member-pointer type.
  if (const auto getter = kContents[content].Getter) {
    (engine.*getter)(model, part, triangle, corner);
  } else {
    // The selection value goes through X1 so that every content is printed the same way.
    engine.SetX1(engine.Model_Part_Vertice_GetSelected(model, part, triangle, corner));
  }
}

void VertexTablePanel::DrawVertexTable() {
  if (m_Drawing) return;  // the scroll bar's range below may fire its Change
  m_Drawing = true;
  const int part = m_Services.ActivePart();
  // With no active part, the table is left as it was and only the range labels are refreshed.
  if (part < 0) {
    m_Drawing = false;
    UpdateVertexPropertyRange();
    return;
  }
  const int count = m_Services.GetTriangleCount(part);
  // The top of the range is the last triangle index.
  m_scVertexTable->SetRange(0, count - 1);
  // Clearing both the image and the Printed list removes rows left from a longer or scrolled
  // table.
  m_Picture->Image().fill(TableBackground());
  m_Picture->Printed().clear();
  UpdateColumnPositions();

  // The last checked option wins, and Pos is used when none is checked.
  int content = kPos;
  for (int i = 0; i < kContentCount; ++i)
    if (m_chTableContent[size_t(i)]->Value()) content = i;
  const ContentInfo& info = kContents[content];
  m_TableValueColumns = info.Columns;
  for (int c = 2; c < 6; ++c) {
    m_lblCol[size_t(c)]->setText(ToQString(info.Headers[size_t(c - 2)]));
    // Label c is shown when the column count reaches c-1; Selection, with 1 column, shows only
    // label 2.
    m_lblCol[size_t(c)]->setVisible(m_TableValueColumns >= c - 1);
  }

  QUELMFacade& engine = m_Services.Engine();
  const int firstValue = ColumnPosition(2);
  int y = 0;
  // Drawing starts at the triangle given by the scroll value and stops once the rows pass the
  // table height or the triangles run out.
  for (int t = m_scVertexTable->Value(); y < kTableHeight && t < count; ++t) {
    const bool picked = m_TableSelection.Found && t == m_TableSelection.Triangle;
    for (int k = 0; k < 3; ++k) {
      // Each corner row is 20 darker than the one before. A picked triangle drops its blue to 0;
      // for example, corner 2 of an unpicked triangle fills (160,160,215) and (160,215,160).
      const int shade = 20 * k;
      FillTwips(0, y, firstValue, y + kCellHeight, QColor(200 - shade, 200 - shade, picked ? 0 : 255 - shade));
      FillTwips(firstValue, y, kTableWidth, y + kCellHeight, QColor(200 - shade, 255 - shade, picked ? 0 : 200 - shade));
      PrintTwips(ColumnPosition(0) + kTextOffset, y + kTextOffset, RoundedText(t, 0));
      PrintTwips(ColumnPosition(1) + kTextOffset, y + kTextOffset, RoundedText(k, 0));
      ReadContent(content, part, t, k);
      // These must be read after ReadContent; only the first m_TableValueColumns are printed, at 4
      // decimals.
      const float values[4] = {engine.GetX1(), engine.GetY1(), engine.GetZ1(), engine.GetW1()};
      for (int j = 1; j <= m_TableValueColumns; ++j)
        PrintTwips(ColumnPosition(j + 1) + kTextOffset, y + kTextOffset, RoundedText(values[j - 1], 4));
      y += kRowHeight;
    }
  }
  // Draws a one-pixel background-coloured line just left of columns 1..1+columns, ending one pixel
  // above the last row, as column separators.
  if (count >= 1)
    for (int i = 1; i <= 1 + m_TableValueColumns; ++i)
      FillTwips(ColumnPosition(i) - kTwipsPerPixel, 0, ColumnPosition(i), y - kTwipsPerPixel, TableBackground());
  m_Picture->update();
  m_Services.CheckEngineMessages();
  // The guard is released before the button and range updates that follow.
  m_Drawing = false;
  UpdateTriangleOrderButtons();
  UpdateVertexPropertyRange();
}

void VertexTablePanel::UpdateTriangleOrderButtons() {
  const int part = m_Services.ActivePart();
  const int count = part < 0 ? 0 : m_Services.GetTriangleCount(part);
  // For example, with 5 triangles, Earlier needs triangle 1..4 and Later needs triangle 0..3.
  m_cmdRenderTriEarlier->setEnabled(m_TableSelection.Found && m_TableSelection.Triangle >= 1);
  m_cmdRenderTriLater->setEnabled(m_TableSelection.Found && m_TableSelection.Triangle < count - 1);
}

// x is not used. The row is floor(y / kRowHeight), and every three rows make one triangle; row 7
// gives corner 1 of triangle value+2. A hit counts only inside the active part's triangle count.
VertexTablePanel::TableHit VertexTablePanel::TableHitTest(float, float y) {
  const int row = static_cast<int>(std::floor(y / kRowHeight));
  const int corner = row % 3;
  TableHit hit;
  hit.Triangle = m_scVertexTable->Value() + (row - corner) / 3;
  const int part = m_Services.ActivePart();
  hit.Found = part >= 0 && hit.Triangle >= 0 && hit.Triangle < m_Services.GetTriangleCount(part);
  return hit;
}

// A miss or a right click clears the selection, a left click selects, and other buttons keep it.
// Modifiers are not used.
void VertexTablePanel::picVertexTable_MouseDown(short button, short, float x, float y) {
  const TableHit hit = TableHitTest(x, y);
  if (!hit.Found) m_TableSelection.Found = false;
  else if (button == 1) m_TableSelection = hit;
  else if (button == 2) m_TableSelection.Found = false;
  // The redraw comes first so the highlight shows, then the selection is written to the engine.
  DrawVertexTable();
  SelectTableTriangle();
}

// Writes 1.0 to the three corners of the selected triangle in the active part and 0.0 to every
// other vertex of every part.
void VertexTablePanel::SelectTableTriangle() {
  QUELMFacade& engine = m_Services.Engine();
  const int model = m_Services.Data().Model;
  const int active = m_Services.ActivePart();
  const int parts = m_Services.Shell().GetPartCount(model);
  for (int p = 0; p < parts; ++p) {
    const int triangles = m_Services.GetTriangleCount(p);
    for (int t = 0; t < triangles; ++t) {
      const bool picked = p == active && m_TableSelection.Found && t == m_TableSelection.Triangle;
      for (int v = 0; v < 3; ++v) engine.Model_Part_Vertice_SetSelected(model, p, t, v, picked ? 1.0f : 0.0f);
    }
  }
  m_Services.CheckEngineMessages();
  // This runs after the engine flags are set, so the range reflects the new selection.
  SelectionChanged();
}

// The history entry is added before the swap. The selection then follows the moved triangle, which
// relies on the buttons being enabled only when t+offset is a valid index.
void VertexTablePanel::MoveTableTriangle(int offset) {
  const int t = m_TableSelection.Triangle;
  m_Services.AddToHistory(u"Changed triangle rendering order");
  m_Services.Engine().Model_Part_SwapTriangleRenderingOrder(m_Services.Data().Model, m_Services.ActivePart(), t,
                                                            t + offset);
  m_Services.CheckEngineMessages();
  m_Services.Data().Modified = true;
  m_TableSelection.Triangle = t + offset;
  DrawVertexTable();
}

void VertexTablePanel::cmdRenderTriEarlier_Click() { MoveTableTriangle(-1); }
void VertexTablePanel::cmdRenderTriLater_Click() { MoveTableTriangle(1); }

void VertexTablePanel::SelectionChanged() {
  // Only the Selection content depends on the flags, so other contents skip the redraw.
  if (m_chTableContent[kSelection]->Value()) DrawVertexTable();
  UpdateVertexPropertyRange();
}

int VertexTablePanel::ChosenVector() const {
  for (int i = 0; i < 3; ++i)
    if (m_optModVector[size_t(i)]->Value()) return i;
  // Returns -1 when no vector option is checked.
  return -1;
}

// Scans every vertex of every part and, for each selected one, takes the component-wise minimum
// and maximum of the chosen vector. The first match seeds both bounds. With no choice or model 0,
// the scan is skipped and the count stays 0.
void VertexTablePanel::UpdateVertexPropertyRange() {
  const int chosen = ChosenVector();
  QUELMFacade& engine = m_Services.Engine();
  EngineShell& shell = m_Services.Shell();
  const int model = m_Services.Data().Model;
  int count = 0;
  Vector4 low{}, high{};
  if (chosen >= 0 && model != 0) {
    const int parts = shell.GetPartCount(model);
    for (int p = 0; p < parts; ++p) {
      const int triangles = m_Services.GetTriangleCount(p);
      for (int t = 0; t < triangles; ++t)
        for (int v = 0; v < 3; ++v) {
          // The 0.5 threshold separates the 1.0 and 0.0 written by SelectTableTriangle.
          if (!(engine.Model_Part_Vertice_GetSelected(model, p, t, v) > 0.5f)) continue;
          const auto getter = kRangeVectors[chosen].Getter;  // see ReadContent
          (engine.*getter)(model, p, t, v);
          const Vector4 value = shell.ReadVector4();
          low = count == 0 ? value : MinVector4(low, value);
          high = count == 0 ? value : MaxVector4(high, value);
          ++count;
        }
    }
    m_Services.CheckEngineMessages();
  }
  m_lblSelectedVertices->setText(QString::number(count));
  const float lows[4] = {low.X, low.Y, low.Z, low.W}, highs[4] = {high.X, high.Y, high.Z, high.W};
  for (int k = 0; k < 4; ++k)
    m_lblRange[size_t(k)]->setText(
        count > 0 ? ToQString(RoundedText(lows[k], 4) + u" to " + RoundedText(highs[k], 4)) : QString());
  // The title follows the chosen vector; with none chosen, a message box reports it instead.
  if (chosen >= 0) m_frmModify->setTitle(ToQString(kRangeVectors[chosen].Caption));
  else MessageBoxW(nullptr, u"UpdateVertexPropertyRange: No vector was selected.", kEditorTitle, MB_OK);
}
