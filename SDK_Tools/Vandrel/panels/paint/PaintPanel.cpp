/*
 * Builds the Paint tab's "Replace" and "Modify" pages and turns their events into calls on
 * AttributeOperations, which holds the chosen colour. Presses on the chart or on a component bar
 * arrive as pixel positions, are converted to twips and passed on. ShowChosenColor then redraws
 * the four bars and the swatch from the attribute operations' colour. The "Modify" page embeds the
 * table panel's range page and puts a button in each component's row. The assign and modify
 * buttons act only when the modelOpen callback returns true.
 */
#include "SDK_Tools/Vandrel/panels/paint/PaintPanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "SDK_Tools/Vandrel/foundation/PanelControls.h"
#include "platform/forms/QtText.h"
#include "platform/forms/StockEvents.h"

namespace {

// The chart is 256 by 112 pixels. Rows 0–74 hold hue gradients, rows 75–93 the 16 basic colours
// and rows 94–111 a grey ramp. 256 columns divided by 16 colours gives each swatch 16 columns.
constexpr int kChartWidth = 256, kChartHeight = 112;
constexpr int kBarHeight = 14;
// The caption at index i belongs to the button that calls `cmdAssignColor_Click(i)`.
constexpr const char* kAssignCaptions[3] = {"Assign to color", "Assign to A", "Assign to B"};
constexpr const char* kComponents[4] = {"R", "G", "B", "A"};
// Bar fill colours in R, G, B, A order. These match kComponents and the chosen colour's X, Y, Z,
// W.
const QColor kBarColors[4] = {Qt::red, Qt::green, Qt::blue, Qt::white};
// The basic colours of the chart's swatch row.
constexpr QRgb kBasicColors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                   0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The multiplication is done on ints before the conversion. Example: 10 pixels gives `10 *
// kTwipsPerPixel` twips.
float TwipsOf(int pixels) { return float(pixels * kTwipsPerPixel); }

// Linear blend per channel: t = 0 gives a and t = 1 gives b. Alpha is not blended. Example: white
// to red at t = 0.5 gives (1, 0.5, 0.5).
QColor Mix(const QColor& a, const QColor& b, float t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

}  // namespace

void PressFrame::SetPicture(const QImage& picture) {
  m_Picture = picture;
  // The frame takes the picture's size, so a press position maps one to one onto the picture's
  // pixels.
  setFixedSize(picture.size());
  update();
}

void PressFrame::paintEvent(QPaintEvent* event) {
  // The frame is drawn first, then the picture at the top left over it.
  QFrame::paintEvent(event);
  if (m_Picture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, m_Picture);
}

void PressFrame::mousePressEvent(QMouseEvent* event) {
  // The position is truncated to a whole pixel before conversion. Without an OnPress handler,
  // presses are ignored.
  if (OnPress) OnPress(TwipsOf(event->position().toPoint().x()), TwipsOf(event->position().toPoint().y()));
}

void PressFrame::mouseMoveEvent(QMouseEvent* event) {
  // Reports only while a button is held, so dragging keeps picking colours.
  if (event->buttons() != Qt::NoButton && OnPress)
    OnPress(TwipsOf(event->position().toPoint().x()), TwipsOf(event->position().toPoint().y()));
}

QImage PaintPanel::ColorChart() {
  QImage chart(kChartWidth, kChartHeight, QImage::Format_RGB32);
  const QColor nearlyBlack = QColor::fromRgbF(0.05f, 0.05f, 0.05f);
  for (int x = 0; x < kChartWidth; ++x) {
    // The hue runs from 0 at x = 0 up to 255/256 at the last column, so it never wraps back to the
    // first hue.
    const QColor hue = QColor::fromHsvF(float(x) / kChartWidth, 1, 1);
    for (int y = 0; y < 75; ++y)
      chart.setPixelColor(x, y, y < 40 ? Mix(Qt::white, hue, y / 40.0f) : Mix(hue, nearlyBlack, (y - 40) / 35.0f));
    // x / 16 picks swatch 0–15. The OR sets the alpha byte to opaque.
    for (int y = 75; y < 94; ++y) chart.setPixel(x, y, kBasicColors[x / 16] | 0xFF000000u);
    // The grey ramp runs from 0 at x = 0 to 255 at x = 255.
    const int grey = x * 255 / (kChartWidth - 1);
    for (int y = 94; y < kChartHeight; ++y) chart.setPixelColor(x, y, QColor(grey, grey, grey));
  }
  return chart;
}

PaintPanel::PaintPanel(AttributeOperations& attributes, VertexTablePanel& table, std::function<bool()> modelOpen)
    : m_Attributes(attributes), m_Table(table), m_ModelOpen(std::move(modelOpen)) {
  setObjectName(QStringLiteral("pagePaint"));
  auto* layout = new QVBoxLayout(this);
  m_SSTab1 = new QTabWidget(this);
  m_SSTab1->setObjectName(QStringLiteral("SSTab1"));
  m_SSTab1->addTab(BuildReplacePage(), QStringLiteral("Replace"));
  m_SSTab1->addTab(BuildModifyPage(), QStringLiteral("Modify"));
  layout->addWidget(m_SSTab1);
  // Must run after the pages are built, because it uses the bars and swatch that BuildReplacePage
  // creates.
  ShowChosenColor();
}

// The range display is the table panel's page; once it is in this tab, the tab owns it.
PaintPanel::~PaintPanel() = default;

QWidget* PaintPanel::BuildReplacePage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* select = new QGroupBox(QStringLiteral("Select a color"), page);
  select->setObjectName(QStringLiteral("frmSelectColor"));
  auto* selectLayout = new QGridLayout(select);
  m_picColor = new PressFrame(select);
  m_picColor->setObjectName(QStringLiteral("picColor"));
  m_picColor->SetPicture(ColorChart());
  // The chart reports twips, and picColor_Mouse turns them back into pixels.
  m_picColor->OnPress = [this](float x, float y) { picColor_Mouse(x, y); };
  selectLayout->addWidget(m_picColor, 0, 0, 1, 2);
  m_shColor = new QFrame(select);
  m_shColor->setObjectName(QStringLiteral("shColor"));
  m_shColor->setFrameShape(QFrame::Box);
  m_shColor->setFixedSize(48, 48);
  m_shColor->setAutoFillBackground(true);
  selectLayout->addWidget(m_shColor, 0, 2, Qt::AlignTop);
  for (int i = 0; i < 4; ++i) {
    selectLayout->addWidget(new QLabel(QString::fromLatin1(kComponents[i]), select), i + 1, 0);
    auto* bar = new PressFrame(select);
    bar->setObjectName(ControlName("frmColor", i));
    bar->setFrameShape(QFrame::Box);
    // Each bar is 240 pixels wide. SetColorBar sizes the fill inside it.
    bar->setFixedSize(kChartWidth - 16, kBarHeight);
    // Bars use only x, so the height of the press does not matter.
    bar->OnPress = [this, i](float x, float) { frmColor_Mouse(i, x); };
    auto* fill = new QFrame(bar);
    fill->setObjectName(ControlName("shColorBar", i));
    fill->setAutoFillBackground(true);
    QPalette palette = fill->palette();
    palette.setColor(QPalette::Window, kBarColors[i]);
    fill->setPalette(palette);
    // Presses on the coloured fill fall through to the bar, so the whole bar reacts.
    fill->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frmColor[size_t(i)] = bar;
    m_shColorBar[size_t(i)] = fill;
    selectLayout->addWidget(bar, i + 1, 1);
  }
  layout->addWidget(select);

  auto* use = new QGroupBox(QStringLiteral("Assign the color to selected vertices"), page);
  use->setObjectName(QStringLiteral("frmUseColor"));
  auto* useLayout = new QVBoxLayout(use);
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(QString::fromLatin1(kAssignCaptions[i]), use);
    button->setObjectName(ControlName("cmdAssignColor", i));
    connect(button, &QPushButton::clicked, this, [this, i] { cmdAssignColor_Click(i); });
    useLayout->addWidget(button);
  }
  m_chAutoDeselect = new FormCheckBox(QStringLiteral("Auto deselect"), use);
  m_chAutoDeselect->setObjectName(QStringLiteral("chAutoDeselect"));
  m_chAutoDeselect->setToolTip(
      QStringLiteral("Select this to automatically deselect vertices when assigning a vertex color"));
  useLayout->addWidget(m_chAutoDeselect);
  layout->addWidget(use);
  layout->addStretch();
  return page;
}

// The range display with a "Modify selected" button in each component's row, below the value.
QWidget* PaintPanel::BuildModifyPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* valueRow = new QHBoxLayout;
  valueRow->addWidget(new QLabel(QStringLiteral("New value:"), page));
  m_txtNewValue = new FormTextBox(page);
  m_txtNewValue->setObjectName(QStringLiteral("txtNewValue"));
  valueRow->addWidget(m_txtNewValue);
  layout->addLayout(valueRow);
  // addWidget reparents the table panel's range page into this page.
  QWidget* range = m_Table.ModifyRangePage();
  layout->addWidget(range);
  for (int k = 0; k < 4; ++k) {
    auto* button = new QPushButton(QStringLiteral("Modify selected"), page);
    button->setObjectName(ControlName("cmdSetValue", k));
    connect(button, &QPushButton::clicked, this, [this, k] { cmdSetValue_Click(k); });
    // Puts the button in the range page's row for component k when that row exists with a layout.
    // Otherwise the button goes below the range page.
    auto* row = range->findChild<QGroupBox*>(ControlName("frmRange", k));
    if (row && row->layout()) row->layout()->addWidget(button);
    else layout->addWidget(button);
  }
  return page;
}

void PaintPanel::SetChosenRGB(float r, float g, float b) {
  m_Attributes.SetChosenRGB(r, g, b);
  ShowChosenColor();
}

void PaintPanel::SetChosenColor(float r, float g, float b, float a) {
  m_Attributes.SetChosenColor(r, g, b, a);
  ShowChosenColor();
}

void PaintPanel::SetColorBar(int index, float value) {
  // The index is not checked. Callers here pass only 0–3.
  PressFrame* frame = m_frmColor[size_t(index)];
  QFrame* bar = m_shColorBar[size_t(index)];
  // The fill width is computed in twips by AttributeOperations and converted back to pixels. A
  // width of zero hides the fill.
  const float width = AttributeOperations::ColorBarWidth(TwipsOf(frame->width()), value);
  bar->setVisible(width > 0);
  bar->setGeometry(0, 0, int(width / kTwipsPerPixel), frame->height());
}

QColor PaintPanel::SwatchColor() const {
  const Vector4& c = m_Attributes.ChosenColor();
  // The swatch shows only red, green and blue. Alpha appears only on the fourth bar.
  return QColor(AttributeOperations::FloatToByte(c.X), AttributeOperations::FloatToByte(c.Y),
                AttributeOperations::FloatToByte(c.Z));
}

void PaintPanel::ShowChosenColor() {
  const Vector4& c = m_Attributes.ChosenColor();
  const float components[4] = {c.X, c.Y, c.Z, c.W};
  for (int i = 0; i < 4; ++i) SetColorBar(i, components[i]);
  QPalette palette = m_shColor->palette();
  palette.setColor(QPalette::Window, SwatchColor());
  m_shColor->setPalette(palette);
}

// A point outside the picture picks nothing.
void PaintPanel::picColor_Mouse(float x, float y) {
  const QImage& chart = m_picColor->Picture();
  // Twips are converted back to a pixel by floor division. Example: 2.5 × kTwipsPerPixel gives
  // pixel 2.
  const QPoint pixel(int(std::floor(x / kTwipsPerPixel)), int(std::floor(y / kTwipsPerPixel)));
  if (!chart.valid(pixel)) return;
  const QRgb rgb = chart.pixel(pixel);
  // Packs red into the low byte, then green, then blue, which is the reverse of QRgb's order.
  // Example: a pure red pixel gives 0x0000FF.
  m_Attributes.PickChartColor(unsigned(qRed(rgb)) | unsigned(qGreen(rgb)) << 8 | unsigned(qBlue(rgb)) << 16);
  ShowChosenColor();
}

void PaintPanel::frmColor_Mouse(int index, float x) {
  // The bar's width in twips is passed along, so AttributeOperations can scale x against the full
  // bar.
  m_Attributes.SetComponentFromBar(index, x, TwipsOf(m_frmColor[size_t(index)]->width()));
  ShowChosenColor();
}

void PaintPanel::cmdAssignColor_Click(int index) {
  if (!m_ModelOpen()) return;
  // A check box value of 1 means checked, so the selection is cleared after assigning.
  m_Attributes.cmdAssignColor_Click(index, m_chAutoDeselect->Value() == 1);
}

void PaintPanel::cmdSetValue_Click(int index) {
  if (!m_ModelOpen()) return;
  // Passes the typed text unparsed, together with the vector chosen in the table panel.
  m_Attributes.cmdSetValue_Click(index, m_txtNewValue->Text(), m_Table.ChosenVector());
}
