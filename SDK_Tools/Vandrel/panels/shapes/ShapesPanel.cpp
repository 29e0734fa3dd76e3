/*
 * Builds the Shapes tab's widgets and keeps them in step with the engine's model shapes.
 * UpdateShapeList rebuilds the shape list and then calls UpdateShapePanel, which fills the
 * selected shape's property boxes, type caption and point list and sets which buttons are enabled.
 * Each edit and button writes through a Model_Shape_ call, checks engine messages, sets the
 * modified flag and refreshes from the engine, so the boxes always show what the engine stored.
 * Two tables drive the property boxes by box index: one for single floats and one for three-box
 * vectors. m_Refilling marks list rebuilds so the lists' own click handlers skip their refresh.
 * None of these edits adds a history step.
 */
#include "SDK_Tools/Vandrel/panels/shapes/ShapesPanel.h"

#include "SDK_Tools/Vandrel/foundation/FormControlTable.h"
#include "SDK_Tools/Vandrel/foundation/PropertyBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "SDK_Tools/Vandrel/modules/Shapes.h"
#include "SDK_Tools/Vandrel/shellinterface/EditorShell.h"
#include "platform/forms/QtText.h"

// Each host query forwards to the editor shell's data, views or display objects.
bool ShellShapesPanelHost::ModelOpen() { return m_Shell.Data().ModelOpen; }
bool ShellShapesPanelHost::IsPartVisible(int part) { return m_Shell.Views().IsPartVisible(part); }
int ShellShapesPanelHost::ShapePreviewInstance() { return m_Shell.Display().ShapePreviewInstance; }

namespace {

// The property boxes: group caption (on the group's first box) and tooltip.
struct PropertyInfo {
  const char16_t* Group;
  const char16_t* Tip;
};
// The entries are ordered by box index, 0 to 17. An entry with a Group starts a new grid row
// captioned with that text; boxes without one continue the row above.
constexpr PropertyInfo kProperties[ShapesPanel::kPropertyCount] = {
    {u"Name", u"The name of the shape."},
    {u"Position", u"The X element in the position"},
    {nullptr, u"The Y element in the position"},
    {nullptr, u"The Z element in the position"},
    {u"X axis", u"The X element in the X axis"},
    {nullptr, u"The Y element in the X axis"},
    {nullptr, u"The Z element in the X axis"},
    {u"Y axis", u"The X element in the Y axis"},
    {nullptr, u"The Y element in the Y axis"},
    {nullptr, u"The Z element in the Y axis"},
    {u"Z axis", u"The X element in the Z axis"},
    {nullptr, u"The Y element in the Z axis"},
    {nullptr, u"The Z element in the Z axis"},
    {u"Collision type",
     u"Collision type 0 means that the shape will be given to the physics engine. Every other value is userdefined "
     u"for particle emitters, climbing boxes, triggers..."},
    {u"Half dimensions", u"Half width"},
    {nullptr, u"Half height"},
    {nullptr, u"Half depth"},
    {u"Radius", u"The radius"},
};

// The three float properties read and written one value at a time, by box index.
struct ScalarProperty {
  int Box;
  float (QUELMFacade::*Get)(int, int);
  void (QUELMFacade::*Set)(int, int, float);
};
// These are boxes 14–17. ApplyShapeProperty finds the entry whose Box matches the edited index.
constexpr ScalarProperty kScalars[] = {
    {14, &QUELMFacade::Model_Shape_GetHalfWidth, &QUELMFacade::Model_Shape_SetHalfWidth},
    {15, &QUELMFacade::Model_Shape_GetHalfHeight, &QUELMFacade::Model_Shape_SetHalfHeight},
    {16, &QUELMFacade::Model_Shape_GetHalfDepth, &QUELMFacade::Model_Shape_SetHalfDepth},
    {17, &QUELMFacade::Model_Shape_GetRadius, &QUELMFacade::Model_Shape_SetRadius},
};

// The four vectors, each in three boxes from First.
struct VectorProperty {
  int First;
  void (QUELMFacade::*Get)(int, int);
  void (QUELMFacade::*Set)(int, int, float, float, float);
};
// Get fills the shell's vector buffer, which ReadVector3 then returns. Box i from 1 to 12 belongs
// to entry (i−1)/3. For example, box 6 gives (5)/3 = 1, which is the X axis at boxes 4–6.
constexpr VectorProperty kVectors[] = {
    {1, &QUELMFacade::Model_Shape_GetPos_OutV3, &QUELMFacade::Model_Shape_SetPos},
    {4, &QUELMFacade::Model_Shape_GetXAxis_OutV3, &QUELMFacade::Model_Shape_SetXAxis},
    {7, &QUELMFacade::Model_Shape_GetYAxis_OutV3, &QUELMFacade::Model_Shape_SetYAxis},
    {10, &QUELMFacade::Model_Shape_GetZAxis_OutV3, &QUELMFacade::Model_Shape_SetZAxis},
};

// A point or offset component as the point list shows it: rounded to four decimals.
WString Rounded4(float value) {
  // Rounding is done in double. With the default rounding mode, 0.123456 becomes 1234.56, then
  // 1235, then 0.1235.
  return SingleText(static_cast<float>(std::nearbyint(static_cast<double>(value) * 10000.0) / 10000.0));
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  // The object name is how findChild and FormControl lookups find the button.
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// A caption that wraps where the panel is narrower than its text.
QLabel* Caption(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// The buttons under a list of items in one row: "Up" (cmdMoveItemUp), "Down" (cmdMoveItemDown)
// and the delete button (cmdDeleteItem), each running its handler.
QHBoxLayout* ListButtonRow(QWidget* parent, const std::string& item, const char* deleteCaption,
                           const std::array<QPushButton**, 3>& buttons,
                           const std::array<std::function<void()>, 3>& clicks) {
  // With item "Point" the names are cmdMovePointUp, cmdMovePointDown and cmdDeletePoint.
  const std::string names[3] = {"cmdMove" + item + "Up", "cmdMove" + item + "Down", "cmdDelete" + item};
  const char* const captions[3] = {"Up", "Down", deleteCaption};
  auto* row = new QHBoxLayout();
  for (size_t i = 0; i < 3; ++i) {
    QPushButton* button = Button(parent, names[i].c_str(), captions[i]);
    // The button is its own context, so the handler is dropped when the button is destroyed.
    QObject::connect(button, &QPushButton::clicked, button, clicks[i]);
    row->addWidget(button);
    *buttons[i] = button;
  }
  return row;
}

}  // namespace

// Text that does not parse gives nullopt. The range check on the floored double comes before the
// cast, because casting a double outside int's range is undefined. For example, "1e12" gives
// nullopt, and "-0.5" floors to −1.
std::optional<int> TextToFloorLong(const WString& text) {
  const std::optional<double> value = ParseDouble(text);
  if (!value) return std::nullopt;
  const double whole = std::floor(*value);
  if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(whole);
}

ShapesPanel::ShapesPanel(ShapesPanelHost& host, QWidget* parent)
    : QWidget(parent), m_Host(host), m_ConvexHull(host.Services()) {
  setObjectName(QStringLiteral("ShapesPanel"));
  // The controls must exist before the first UpdateShapePanel, which dereferences the list, the
  // tab and every button.
  BuildControls();
  UpdateShapePanel();
}

void ShapesPanel::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Caption(this, QStringLiteral("Shapes are stored to help you with your physics or game logic.")));
  layout->addWidget(Caption(this, QStringLiteral("Active shape:")));
  m_listShapes = new FormListBox(this);
  m_listShapes->setObjectName(QString::fromLatin1(FormControlName(FormControl::listShapes)));
  m_listShapes->OnClick = [this] {
    // A click during a rebuild is skipped; UpdateShapeList refreshes the panel itself when it
    // finishes.
    if (!m_Refilling) UpdateShapePanel();
  };
  layout->addWidget(m_listShapes);
  auto* showShapes = new FormCheckBox(QStringLiteral("Show shapes"), this);
  showShapes->setObjectName(QString::fromLatin1(FormControlName(FormControl::chShowShapes)));
  showShapes->SetValue(1);
  layout->addWidget(showShapes);

  layout->addLayout(ListButtonRow(this, "Shape", "Delete active shape",
                                  {&m_cmdMoveShapeUp, &m_cmdMoveShapeDown, &m_cmdDeleteShape},
                                  {[this] { cmdMoveShapeUp_Click(); }, [this] { cmdMoveShapeDown_Click(); },
                                   [this] { cmdDeleteShape_Click(); }}));

  m_tabShape = new QTabWidget(this);
  m_tabShape->setObjectName(QStringLiteral("tabShape"));
  auto* properties = new QWidget(m_tabShape);
  auto* grid = new QGridLayout(properties);
  grid->addWidget(Caption(properties, QStringLiteral("Shape type")), 0, 0);
  m_lblShapeType = Caption(properties, QString());
  m_lblShapeType->setObjectName(QStringLiteral("lblShapeType"));
  m_lblShapeType->setToolTip(QStringLiteral("The type of shape"));
  grid->addWidget(m_lblShapeType, 0, 1, 1, 3);
  // Row 0 holds the type label. Box 0 ("Name") goes on row 1 spanning three columns. Then
  // Position, X, Y and Z axis each get one row of three boxes (rows 2–5). Collision type is row 6,
  // half dimensions row 7 and radius row 8.
  int row = 0, column = 1;
  for (int i = 0; i < kPropertyCount; ++i) {
    const PropertyInfo& info = kProperties[i];
    if (info.Group) {
      ++row;
      column = 1;
      grid->addWidget(Caption(properties, ToQString(info.Group)), row, 0);
    }
    FormTextBox* box =
        MakePropertyBox(properties, "txtShapeProperty", i, kBoxDesignedColor, [this, i] { ApplyShapeProperty(i); });
    box->setToolTip(ToQString(info.Tip));
    grid->addWidget(box, row, column++, 1, i == 0 ? 3 : 1);
    m_txtShapeProperty[static_cast<size_t>(i)] = box;
  }
  m_tabShape->addTab(properties, QStringLiteral("Properties"));

  auto* points = new QWidget(m_tabShape);
  auto* pointLayout = new QVBoxLayout(points);
  m_listPoints = new FormListBox(points);
  m_listPoints->setObjectName(QStringLiteral("listPoints"));
  m_listPoints->OnClick = [this] {
    if (!m_Refilling) UpdatePointButtons();
  };
  pointLayout->addWidget(m_listPoints);
  pointLayout->addLayout(ListButtonRow(points, "Point", "Delete active point",
                                       {&m_cmdMovePointUp, &m_cmdMovePointDown, &m_cmdDeletePoint},
                                       {[this] { cmdMovePointUp_Click(); }, [this] { cmdMovePointDown_Click(); },
                                        [this] { cmdDeletePoint_Click(); }}));
  m_tabShape->addTab(points, QStringLiteral("Points"));
  layout->addWidget(m_tabShape);

  m_cmdCreateConvexHull = Button(this, "cmdCreateConvexHull", "Create convex hull from selected vertices");
  connect(m_cmdCreateConvexHull, &QPushButton::clicked, this, [this] { cmdCreateConvexHull_Click(); });
  layout->addWidget(m_cmdCreateConvexHull);
  m_txtNewShapeName = new FormTextBox(this);
  m_txtNewShapeName->setObjectName(QStringLiteral("txtNewShapeName"));
  m_txtNewShapeName->setToolTip(QStringLiteral("The name of the new shape."));
  m_txtNewShapeName->SetText(u"Nameless");
  layout->addWidget(m_txtNewShapeName);
  layout->addStretch(1);
}

void ShapesPanel::UpdateShapeList() {
  if (!m_Host.ModelOpen()) return;
  const int n = m_Host.Services().Shell().GetShapeCount(Model());
  // The selection is read before clear() drops it. With nothing selected, keep is n−1, so the last
  // shape gets selected.
  const int keep = m_listShapes->ListIndex() >= 0 ? m_listShapes->ListIndex() : n - 1;
  m_Refilling = true;
  m_listShapes->clear();
  for (int i = 0; i < n; ++i) {
    // The name comes back through the shell's string buffer. GetName_OutSB fills it and
    // ReceiveString reads it, so the two calls must stay in this order.
    Engine().Model_Shape_GetName_OutSB(Model(), i);
    Check();
    const WString name = m_Host.Services().Shell().ReceiveString();
    const int type = Engine().Model_Shape_GetShapeType(Model(), i);
    Check();
    const int points = Engine().Model_Shape_GetNumberOfPoints(Model(), i);
    Check();
    WString item = Shapes::GetShapeTypeName(type) + u" " + name;
    // The point count is shown only when the shape has points, as in "Convex hull Nameless[2]".
    if (points > 0) item.append(u"[").append(FromAnsi(std::to_string(points))).append(u"]");
    m_listShapes->AddItem(item);
  }
  m_Refilling = false;
  // Clamping handles deletion. Removing the last of three keeps index 2, and min(2, 1) then
  // selects 1. With no shapes nothing is selected.
  if (n > 0) m_listShapes->SetListIndex(std::min(keep, n - 1));
  // This also runs for an empty list, so the tab and the shape buttons switch off.
  UpdateShapePanel();
}

void ShapesPanel::ShowVector(int firstBox, const Vector3& v) {
  // Passing false marks the box as showing the stored value; the tests see the applied colour
  // rather than the edited one.
  SetShapePropertyText(firstBox, SingleText(v.X), false);
  SetShapePropertyText(firstBox + 1, SingleText(v.Y), false);
  SetShapePropertyText(firstBox + 2, SingleText(v.Z), false);
}

void ShapesPanel::UpdateShapePanel() {
  // Without an open model, only the point buttons are updated. Tab visibility and the shape
  // buttons stay as they were.
  if (!m_Host.ModelOpen()) {
    UpdatePointButtons();
    return;
  }
  const int s = m_listShapes->ListIndex();
  if (s > -1) {
    Engine().Model_Shape_GetName_OutSB(Model(), s);
    Check();
    SetShapePropertyText(0, m_Host.Services().Shell().ReceiveString(), false);
    for (const ScalarProperty& p : kScalars) {
      const float value = (Engine().*p.Get)(Model(), s);
      Check();
      SetShapePropertyText(p.Box, SingleText(value), false);
    }
    const int collisionType = Engine().Model_Shape_GetCollisionType(Model(), s);
    Check();
    SetShapePropertyText(13, FromAnsi(std::to_string(collisionType)), false);
    const int type = Engine().Model_Shape_GetShapeType(Model(), s);
    Check();
    m_lblShapeType->setText(ToQString(Shapes::GetShapeTypeName(type)));
    m_Refilling = true;
    m_listPoints->clear();
    const int points = Engine().Model_Shape_GetNumberOfPoints(Model(), s);
    Check();
    for (int i = 0; i < points; ++i) {
      // The point's position comes from the shell, while its offset comes from the engine's
      // out-vector read through ReadVector3.
      const Vector3 p = m_Host.Services().Shell().GetShapePoint(Model(), s, i);
      Engine().Model_Shape_GetPointOffset_OutV3(Model(), s, i);
      const Vector3 o = ReadVector3();
      Check();
      m_listPoints->AddItem(Rounded4(p.X) + u" , " + Rounded4(p.Y) + u" , " + Rounded4(p.Z) + u" | " + Rounded4(o.X) +
                            u" , " + Rounded4(o.Y) + u" , " + Rounded4(o.Z));
    }
    m_Refilling = false;
    for (const VectorProperty& v : kVectors) {
      (Engine().*v.Get)(Model(), s);
      const Vector3 value = ReadVector3();
      Check();
      ShowVector(v.First, value);
    }
  }
  // The tab and every shape button depend on a selection. Up needs a shape above the selection,
  // and Down needs one below it.
  m_tabShape->setVisible(s > -1);
  m_cmdMoveShapeUp->setEnabled(s >= 1);
  m_cmdMoveShapeDown->setEnabled(s > -1 && s < m_listShapes->ListCount() - 1);
  m_cmdDeleteShape->setEnabled(s > -1);
  UpdatePointButtons();
}

void ShapesPanel::UpdatePointButtons() {
  const int s = m_listShapes->ListIndex();
  const int p = m_listPoints->ListIndex();
  // The point buttons need both a selected shape and a selected point. Up needs p ≥ 1, and Down
  // needs p not to be the last point.
  m_cmdMovePointUp->setEnabled(s >= 0 && p >= 1);
  m_cmdMovePointDown->setEnabled(s >= 0 && p >= 0 && p < m_listPoints->ListCount() - 1);
  m_cmdDeletePoint->setEnabled(s >= 0 && p >= 0);
}

void ShapesPanel::SetShapePropertyText(int index, const WString& text, bool edited) {
  SetPropertyBoxText(PropertyBox(index), text, edited);
}

WString ShapesPanel::GetShapePropertyText(int index, bool edited) {
  return GetPropertyBoxText(PropertyBox(index), edited);
}

// If any component fails to parse, the whole vector is nullopt. Typing "5" and "x" then leaves the
// stored position untouched.
std::optional<Vector3> ShapesPanel::BoxVector(int firstBox) {
  const std::optional<float> x = ParseNumber(GetShapePropertyText(firstBox, false));
  const std::optional<float> y = ParseNumber(GetShapePropertyText(firstBox + 1, false));
  const std::optional<float> z = ParseNumber(GetShapePropertyText(firstBox + 2, false));
  if (!x || !y || !z) return std::nullopt;
  return Vector3{*x, *y, *z};
}

void ShapesPanel::ApplyShapeProperty(int index) {
  const int s = m_listShapes->ListIndex();
  // With no selected shape nothing is written, and the modified flag is left alone too.
  if (s < 0) return;
  // A text that is no number skips that property's write; the refresh below shows the stored
  // value again.
  if (index == 0) {
    // The name travels through the shell's string buffer: SendString, then SetName_InSB. If the
    // engine rejects a name, it keeps the old one and leaves a message.
    m_Host.Services().Shell().SendString(GetShapePropertyText(0, false));
    Engine().Model_Shape_SetName_InSB(Model(), s);
    Check();
  } else if (index == 13) {
    if (const std::optional<int> value = TextToFloorLong(GetShapePropertyText(13, false))) {
      Engine().Model_Shape_SetCollisionType(Model(), s, *value);
      Check();
    }
  } else if (index >= 1 && index <= 12) {
    // All three boxes of the edited box's vector are written together, so Enter in any of them
    // sends the whole vector.
    const VectorProperty& v = kVectors[(index - 1) / 3];
    if (const std::optional<Vector3> value = BoxVector(v.First)) {
      (Engine().*v.Set)(Model(), s, value->X, value->Y, value->Z);
      Check();
    }
  } else {
    for (const ScalarProperty& p : kScalars) {
      if (p.Box != index) continue;
      if (const std::optional<float> value = ParseNumber(GetShapePropertyText(index, false))) {
        (Engine().*p.Set)(Model(), s, *value);
        Check();
      }
    }
  }
  // The modified flag is set even when a parse failure skipped the write.
  m_Host.Services().SetModified();
  // The refresh rereads the engine, which replaces rejected text with the stored value. The
  // selection is then set back to s.
  UpdateShapeList();
  m_listShapes->SetListIndex(s);
}

void ShapesPanel::MoveShape(int step) {
  const int s = m_listShapes->ListIndex();
  // The move is refused without a selection or when it would leave the list. The first shape
  // cannot move up and the last cannot move down.
  if (s < 0 || s + step < 0 || s + step >= m_listShapes->ListCount()) return;
  // Up swaps s−1 with s, and down swaps s with s+1.
  Engine().Model_Shape_SwapOrder(Model(), step < 0 ? s - 1 : s, step < 0 ? s : s + 1);
  Check();
  m_Host.Services().SetModified();
  UpdateShapeList();
  // The selection follows the moved shape to its new index.
  m_listShapes->SetListIndex(s + step);
}

void ShapesPanel::cmdDeleteShape_Click() {
  const int s = m_listShapes->ListIndex();
  if (s < 0) return;
  // UpdateShapeList keeps the old index where it still exists, or clamps it to the new last shape.
  Engine().Model_Shape_Delete_PreserveOrder(Model(), s);
  Check();
  m_Host.Services().SetModified();
  UpdateShapeList();
}

void ShapesPanel::MovePoint(int step) {
  const int s = m_listShapes->ListIndex();
  const int p = m_listPoints->ListIndex();
  if (s < 0 || p < 0 || p + step < 0 || p + step >= m_listPoints->ListCount()) return;
  // This has the same neighbour swap as MoveShape, within shape s. Each point's offset moves with
  // its point.
  Engine().Model_Shape_SwapPointOrder(Model(), s, step < 0 ? p - 1 : p, step < 0 ? p : p + 1);
  Check();
  m_Host.Services().SetModified();
  // Only the panel is refreshed, because reordering leaves the shape list's point count unchanged.
  // The point selection then follows the moved point.
  UpdateShapePanel();
  m_listPoints->SetListIndex(p + step);
}

void ShapesPanel::cmdDeletePoint_Click() {
  const int s = m_listShapes->ListIndex();
  const int p = m_listPoints->ListIndex();
  if (s < 0 || p < 0) return;
  Engine().Model_Shape_DeletePoint_PreserveOrder(Model(), s, p);
  Check();
  m_Host.Services().SetModified();
  // The whole shape list is refreshed because the shape's label includes its point count.
  UpdateShapeList();
}

// The typed name is handed to the convex-hull operation as it stands.
void ShapesPanel::cmdCreateConvexHull_Click() { m_ConvexHull.cmdCreateConvexHull_Click(m_txtNewShapeName->Text()); }
