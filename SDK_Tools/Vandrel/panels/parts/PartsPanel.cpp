/*
 * Builds the parts panel: a list of the model's parts, buttons to create, delete, reorder and
 * select parts, preview controls, and tabs for the active part's shaders, textures, triangles and
 * properties. UpdatePartList rebuilds the list from the engine and then calls UpdatePartPanel.
 * UpdatePartPanel refills every box of the active part from the engine and sets which buttons are
 * enabled. Text reaches the engine through the shell: `SendString` comes before each `*_InSB`
 * setter, `ReceiveString` comes after each `*_OutSB` getter, and `Check()` follows the calls. Each
 * file chooser stays hidden until its Browse button runs, and its "Tag" property carries the
 * channel from Browse to Use.
 */
#include "SDK_Tools/Vandrel/panels/parts/PartsPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "SDK_Tools/Vandrel/foundation/FormControlTable.h"
#include "SDK_Tools/Vandrel/foundation/NumberText.h"
#include "SDK_Tools/Vandrel/foundation/PanelControls.h"
#include "SDK_Tools/Vandrel/modules/EditorMessages.h"
#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "SDK_Tools/Vandrel/operations/ModelAccess.h"
#include "platform/forms/FormRuntime.h"
#include "platform/forms/QtText.h"

namespace {

// Sets the object name and returns the widget with its own type, so creating and naming fit in one
// expression. An index of -1 is the default.
template <class W> W* Named(W* widget, const char* name, int index = -1) {
  widget->setObjectName(ControlName(name, index));
  return widget;
}

// Formats an int as text, for example -1 as "-1".
WString Decimal(int value) { return FromAnsi(std::to_string(value)); }

// Captions for shader channels 0–3. Channels 4 and up are labelled "Channel n" instead.
const char* const kChannelCaptions[4] = {"Visible light", "Depth only", "Infra red", "Ultra violet"};

// The detail-level buttons: caption, minimum, maximum.
struct DetailButton {
  const char* Caption;
  int Min, Max;
};
// Each button sets both the minimum and maximum detail level. Example: "Medium to high", index 4,
// sets 1 and 2. The index is the one passed to `cmdSetDetailLevelVisibility_Click`.
constexpr DetailButton kDetailButtons[6] = {{"Low", 0, 0},           {"Medium", 1, 1},
                                            {"High", 2, 2},          {"Low to medium", 0, 1},
                                            {"Medium to high", 1, 2}, {"Low to high (Default)", 0, 2}};
// UpdateDetailLevelLabel joins a word from each table. Min 0 and max 2 give "Low to high", and min
// 1 and max 1 give "Medium to medium".
const char* const kDetailFrom[3] = {"Low", "Medium", "High"};
const char* const kDetailTo[3] = {" to low", " to medium", " to high"};

}  // namespace

PartsPanel::PartsPanel(EditorServices& services, PartsPanelHost& host, QWidget* parent)
    : QWidget(parent), m_S(services), m_Host(host) {
  setObjectName(QStringLiteral("PartsPanel"));
  auto* layout = new QVBoxLayout(this);
  m_ActivePartLabel = Named(new QLabel(QStringLiteral("Active part:"), this), "lblActivePart");
  m_List = Named(new FormListBox(this), FormControlName(FormControl::listParts));
  m_List->OnClick = [this] { listParts_Click(); };
  m_NewPartName = Named(new FormTextBox(this), "txtNewPartName");
  // The default name for a new part, sent with the create call.
  m_NewPartName->SetText(u"Nameless");
  // Makes a named button whose click calls the given member function on this panel.
  auto button = [this](const char* name, const char* caption, void (PartsPanel::*handler)()) {
    auto* b = Named(new QPushButton(QString::fromLatin1(caption), this), name);
    connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    return b;
  };
  m_Create = button("cmdCreatePart", "New part", &PartsPanel::cmdCreatePart_Click);
  m_Delete = button("cmdDeletePart", "Delete active part", &PartsPanel::cmdDeletePart_Click);
  m_Earlier = button("cmdRenderPartEarlier", "Earlier", &PartsPanel::cmdRenderPartEarlier_Click);
  m_Later = button("cmdRenderPartLater", "Later", &PartsPanel::cmdRenderPartLater_Click);
  m_SelectedToPart = Named(new QPushButton(QStringLiteral("Adopt selected triangles"), this), "cmdSelectedToPart");
  // The panel does nothing itself for these buttons. It only calls the callback, and only if one
  // is set.
  connect(m_SelectedToPart, &QPushButton::clicked, this, [this] {
    if (OnSelectedToPart) OnSelectedToPart();
  });
  m_SelectVertices = Named(new QPushButton(QStringLiteral("Select it's vertices"), this), "cmdSelectVerticesInPart");
  m_DeselectVertices = Named(new QPushButton(QStringLiteral("Deselect it's vertices"), this), "cmdDeselectVerticesInPart");
  // Select passes true and deselect passes false to the same callback.
  connect(m_SelectVertices, &QPushButton::clicked, this, [this] {
    if (OnSelectVerticesInPart) OnSelectVerticesInPart(true);
  });
  connect(m_DeselectVertices, &QPushButton::clicked, this, [this] {
    if (OnSelectVerticesInPart) OnSelectVerticesInPart(false);
  });
  m_HideOtherParts = Named(new FormCheckBox(QStringLiteral("Hide other parts"), this), "chHideOtherParts");
  // Only checking the box has an effect, because DeselectHiddenParts returns unless the value is
  // 1.
  m_HideOtherParts->OnClick = [this] { DeselectHiddenParts(); };

  layout->addWidget(m_ActivePartLabel);
  layout->addWidget(m_List);
  auto* row = new QHBoxLayout;
  row->addWidget(m_NewPartName);
  row->addWidget(m_Create);
  row->addWidget(m_Delete);
  layout->addLayout(row);
  row = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(m_Earlier), static_cast<QWidget*>(m_Later), static_cast<QWidget*>(m_SelectedToPart)})
    row->addWidget(w);
  layout->addLayout(row);
  row = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(m_HideOtherParts), static_cast<QWidget*>(m_SelectVertices),
                     static_cast<QWidget*>(m_DeselectVertices)})
    row->addWidget(w);
  layout->addLayout(row);
  BuildPreviewControls(layout);

  m_TabPart = Named(new QTabWidget(this), "tabPart");
  m_TabPart->addTab(BuildShadersPage(), QStringLiteral("Shaders"));
  m_TabPart->addTab(BuildTexturesPage(), QStringLiteral("Textures"));
  // The Triangles page is created empty here.
  m_TrianglesPage = new QWidget;
  m_TabPart->addTab(m_TrianglesPage, QStringLiteral("Triangles"));
  m_TabPart->addTab(BuildPropertiesPage(), QStringLiteral("Properties"));
  layout->addWidget(m_TabPart, 1);
  UpdatePartPanel();
  // Without a model UpdatePartPanel does nothing; the page starts as it would show no part.
  m_TabPart->setVisible(false);
  // UpdatePartPanel enables these again once a model is open and a part is active.
  for (QPushButton* b : {m_Delete, m_Earlier, m_Later, m_SelectedToPart, m_SelectVertices, m_DeselectVertices})
    b->setEnabled(false);
}

// Builds a hidden frame with a file list filtered by `pattern`. "Use" calls `onUse`, and "Cancel"
// only hides the frame.
PartsPanel::Chooser PartsPanel::BuildChooser(QWidget* page, const char* frame, const char* list,
                                             const char* pattern, const char* use, const char* cancel,
                                             void (PartsPanel::*onUse)()) {
  Chooser c;
  c.Frame = Named(new QGroupBox(page), frame);
  c.Files = Named(new FileListBox(FromAnsi(pattern), c.Frame), list);
  auto* useButton = Named(new QPushButton(QStringLiteral("Use"), c.Frame), use);
  auto* cancelButton = Named(new QPushButton(QStringLiteral("Cancel"), c.Frame), cancel);
  connect(useButton, &QPushButton::clicked, this, [this, onUse] { (this->*onUse)(); });
  QGroupBox* frameBox = c.Frame;
  // The slot captures only the frame, so Cancel needs nothing else from the panel.
  connect(cancelButton, &QPushButton::clicked, this, [frameBox] { frameBox->setVisible(false); });
  auto* layout = new QVBoxLayout(c.Frame);
  layout->addWidget(c.Files);
  auto* row = new QHBoxLayout;
  row->addWidget(useButton);
  row->addWidget(cancelButton);
  layout->addLayout(row);
  // "Tag" starts empty. OpenChooser writes the channel number into it and UseChooser reads it
  // back.
  c.Frame->setProperty("Tag", QString());
  c.Frame->setVisible(false);
  return c;
}

// These controls are named from the shared control table and get no handlers here. "Show model"
// starts checked and the detail bar starts at 100 of 0–100.
void PartsPanel::BuildPreviewControls(QBoxLayout* layout) {
  auto name = [](FormControl id) { return FormControlName(id); };
  auto* row = new QHBoxLayout;
  auto* showModel = Named(new FormCheckBox(QStringLiteral("Show model"), this), name(FormControl::chShowModel));
  showModel->SetValue(1);
  row->addWidget(showModel);
  row->addWidget(Named(new FormCheckBox(QStringLiteral("Position only"), this), name(FormControl::chPositionOnly)));
  layout->addLayout(row);
  row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Detail level:"), this));
  auto* detail = Named(new FormScrollBar(Qt::Horizontal, this), name(FormControl::chDetailLevel));
  detail->SetRange(0, 100);
  detail->SetValue(100);
  row->addWidget(detail, 1);
  row->addWidget(Named(new QLabel(ToQString(LocalDecimals("2.0")), this), name(FormControl::lblDetailLevelFloat)));
  layout->addLayout(row);
}

QWidget* PartsPanel::BuildShadersPage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  auto* info = Named(new QLabel(QStringLiteral("Choose shaders for the types of vision that your game use"), page),
                     "lblShaderInfo");
  info->setWordWrap(true);
  outer->addWidget(info);
  auto* showFrame = Named(new QGroupBox(page), "frmShowShader");
  auto* grid = new QGridLayout(showFrame);
  // One row per channel: a label, a name box, a Browse button and a "Show" option.
  for (int i = 0; i < kPartChannels; ++i) {
    const QString caption = i < 4 ? QString::fromLatin1(kChannelCaptions[i]) : QStringLiteral("Channel %1").arg(i);
    m_ShaderChannelNames[i] = Named(new QLabel(caption, showFrame), "lblShaderChannelName", i);
    // Committing the box applies its own text as the shader name for channel i.
    m_Shaders[i] = MakePropertyBox(showFrame, "txtPartShader", i, kBoxAppliedColor,
                                   [this, i] { ApplyPartShader(short(i), m_Shaders[i]->Text()); });
    auto* browse = Named(new QPushButton(QStringLiteral("Browse"), showFrame), "cmdBrowseShaders", i);
    connect(browse, &QPushButton::clicked, this, [this, i] { cmdBrowseShaders_Click(i); });
    m_VisibleShaderChannel[i] = Named(new FormOptionButton(QStringLiteral("Show"), showFrame),
                                      FormControlName(FormControlAt(FormControl::optVisibleShaderChannel0, i)));
    m_VisibleShaderChannel[i]->OnClick = [this, i] {
      // Only the option being set records its channel as the one the views show.
      if (m_VisibleShaderChannel[i]->Value()) m_ViewShaderChannel = short(i);
    };
    grid->addWidget(m_ShaderChannelNames[i], i, 0);
    grid->addWidget(m_Shaders[i], i, 1);
    grid->addWidget(browse, i, 2);
    grid->addWidget(m_VisibleShaderChannel[i], i, 3);
  }
  // Channel 0 starts as the shown channel.
  m_VisibleShaderChannel[0]->SetValue(true);
  // The scroll area lets every channel row fit in the page's height.
  auto* scroll = new QScrollArea(page);
  scroll->setWidget(showFrame);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll, 1);
  m_ShaderChooser = BuildChooser(page, "frmChooseShader", "fileSelectShader", "*.hlsl", "cmdSelectShader",
                                 "cmdCancelShaderSelection", &PartsPanel::cmdSelectShader_Click);
  outer->addWidget(m_ShaderChooser.Frame);
  return page;
}

QWidget* PartsPanel::BuildTexturesPage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  auto* body = new QWidget;
  auto* grid = new QGridLayout(body);
  // The column headers wrap, so that the columns take the panel's width and no more.
  for (int i = 0; i < 2; ++i) {
    auto* header = Named(new QLabel(QString::fromLatin1(i == 0 ? "Static texture's extensionless filename" : "Instance override #"), body),
                         "lblTextureInfo", i);
    header->setWordWrap(true);
    header->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(header, 0, i + 1);
  }
  // The filename column gets three parts of the spare width and the override column two.
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(2, 2);
  for (int i = 0; i < kPartChannels; ++i) {
    // Channel rows start at 1 because row 0 holds the headers.
    grid->addWidget(Named(new QLabel(QStringLiteral("tex_%1").arg(i), body), "lblTextureChannelName", i), i + 1, 0);
    m_Textures[i] = MakePropertyBox(body, "txtPartTexture", i, kBoxAppliedColor,
                                    [this, i] { ApplyPartTexture(short(i), m_Textures[i]->Text()); });
    // The override callback takes no text, because ApplyTextureOverride reads its own box.
    m_Overrides[i] = MakePropertyBox(body, "txtPartTextureOverride", i, kBoxAppliedColor,
                                     [this, i] { ApplyTextureOverride(short(i)); });
    auto* browse = Named(new QPushButton(QStringLiteral("Browse"), body), "cmdBrowseTexture", i);
    connect(browse, &QPushButton::clicked, this, [this, i] { cmdBrowseTexture_Click(i); });
    grid->addWidget(m_Textures[i], i + 1, 1);
    grid->addWidget(m_Overrides[i], i + 1, 2);
    grid->addWidget(browse, i + 1, 3);
  }
  auto* scroll = new QScrollArea(page);
  scroll->setWidget(body);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll, 1);
  m_TextureChooser = BuildChooser(page, "frmChooseTexture", FormControlName(FormControl::fileSelectTexture), "*.bmp;*.jpg;*.png;*.dds",
                                  "cmdSelectTexture", "cmdCancelTextureSelection", &PartsPanel::cmdSelectTexture_Click);
  outer->addWidget(m_TextureChooser.Frame);
  return page;
}

QWidget* PartsPanel::BuildPropertiesPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(Named(new QLabel(QStringLiteral("Name"), page), "lblInfo", 0), 0, 0);
  m_Properties[0] = MakePropertyBox(page, "txtPartProperty", 0, kBoxAppliedColor, [this] { ApplyPartProperty(0); });
  grid->addWidget(m_Properties[0], 0, 1, 1, 2);
  grid->addWidget(Named(new QLabel(QStringLiteral("Detail levels to be visible in:"), page), "lblDetailInfo"), 1, 0, 1, 3);
  m_Detail = Named(new QLabel(QStringLiteral("Low to high"), page), "lblDetail");
  grid->addWidget(m_Detail, 2, 0, 1, 3);
  for (int i = 0; i < 6; ++i) {
    auto* b = Named(new QPushButton(QString::fromLatin1(kDetailButtons[i].Caption), page), "cmdSetDetailLevelVisibility", i);
    connect(b, &QPushButton::clicked, this, [this, i] { cmdSetDetailLevelVisibility_Click(i); });
    // Six buttons in two rows of three. Example: i = 4 lands in row 4, column 1.
    grid->addWidget(b, 3 + i / 3, i % 3);
  }
  // Stretching the row below the buttons keeps them at the top.
  grid->setRowStretch(5, 1);
  return page;
}

// The getter leaves its string in the shell, and ReceiveString must collect it before any other
// engine call. Check runs only after the string has been taken.
WString PartsPanel::PartString(void (QUELMFacade::*getter)(int, int, int), int part, int channel) {
  (m_S.Engine().*getter)(m_S.Model(), part, channel);
  WString text = m_S.Shell().ReceiveString();
  Check();
  return text;
}

// Rebuilds the list from the engine while trying to keep the same index selected.
void PartsPanel::UpdatePartList() {
  // Without a model the list empties, so that no part of a closed model stays active.
  if (!m_Host.ModelOpen()) {
    m_List->clear();
    UpdatePartPanel();
    return;
  }
  const int count = m_S.Shell().GetPartCount(m_S.Model());
  // With nothing selected, the last part is the one to select.
  int remembered = m_List->ListIndex();
  if (remembered < 0) remembered = count - 1;
  m_List->clear();
  for (int i = 0; i < count; ++i) {
    m_S.Engine().Model_Part_GetName_OutSB(m_S.Model(), i);
    m_List->AddItem(m_S.Shell().ReceiveString());
    Check();
    // Each added name becomes selected in turn. The line after the loop sets the final selection.
    m_List->SetListIndex(i);
  }
  // The remembered index is clamped to the new count. Example: index 4 was selected among 5 parts
  // and one part is deleted, so index 3 is selected. With no parts, no index is set.
  if (count > 0) m_List->SetListIndex(std::min(remembered, count - 1));
  UpdatePartPanel();
}

void PartsPanel::UpdatePartPanel() {
  if (!m_Host.ModelOpen()) return;
  const int part = ActivePart();
  // A negative value means no part is active.
  const bool active = part >= 0;
  if (active) {
    m_S.Engine().Model_Part_GetName_OutSB(m_S.Model(), part);
    SetPartPropertyText(0, m_S.Shell().ReceiveString(), false);
    Check();
    UpdateDetailLevelLabel();
    m_S.DrawVertexTable();
    for (int c = 0; c < kPartChannels; ++c) {
      SetPartTextureText(c, PartString(&QUELMFacade::Model_Part_GetTextureName_OutSB, part, c), false);
      const int overrideChannel = m_S.Engine().Model_Part_GetTextureOverride(m_S.Model(), part, c);
      Check();
      // The override channel is shown as a decimal number, so -1 appears as "-1".
      SetPartTextureOverrideText(c, Decimal(overrideChannel), false);
    }
    for (int c = 0; c < kPartChannels; ++c)
      SetPartShaderText(c, PartString(&QUELMFacade::Model_Part_GetShaderName_OutSB, part, c), false);
  }
  // With no active part the tabs hide and these buttons are disabled.
  m_TabPart->setVisible(active);
  for (QPushButton* b : {m_Delete, m_SelectVertices, m_DeselectVertices, m_SelectedToPart}) b->setEnabled(active);
  // Earlier needs a part before this one and Later a part after it. Example: with 3 parts and part
  // 2 active, Earlier is enabled and Later is disabled.
  m_Earlier->setEnabled(active && part > 0);
  m_Later->setEnabled(active && part < m_List->ListCount() - 1);
}

void PartsPanel::UpdateDetailLevelLabel() {
  const int part = ActivePart();
  if (part < 0) return;
  const int min = m_S.Engine().Model_Part_GetMinDetailLevel(m_S.Model(), part);
  const int max = m_S.Engine().Model_Part_GetMaxDetailLevel(m_S.Model(), part);
  Check();
  // The engine keeps levels 0..2; anything else shows no word rather than reading past the table.
  QString caption;
  if (min >= 0 && min < 3) caption += QString::fromLatin1(kDetailFrom[min]);
  if (max >= 0 && max < 3) caption += QString::fromLatin1(kDetailTo[max]);
  m_Detail->setText(caption);
}

// Acts only when a part is active and "Hide other parts" is checked. It clears the selection of
// every other part's vertices and then reports a single selection change.
void PartsPanel::DeselectHiddenParts() {
  const int active = ActivePart();
  if (active < 0 || m_HideOtherParts->Value() != 1) return;
  ModelAccess model(m_S);
  for (int p = 0, parts = model.PartCount(); p < parts; ++p)
    if (p != active) model.SelectPartVertices(p, 0);
  m_S.SelectionChanged();
}

// Refreshes the panel for the newly clicked part before deselecting the other parts' vertices.
void PartsPanel::listParts_Click() {
  UpdatePartPanel();
  DeselectHiddenParts();
  m_Host.ClearViewBackgrounds();
}

// With an empty list, nothing is selected.
void PartsPanel::SelectLastPart() {
  if (m_List->ListCount() > 0) m_List->SetListIndex(m_List->ListCount() - 1);
}

// Both choosers browse the same folder.
void PartsPanel::SetBrowseFolders(const WString& folder) {
  m_ShaderChooser.Files->SetPath(folder);
  m_TextureChooser.Files->SetPath(folder);
}

void PartsPanel::cmdCreatePart_Click() {
  if (!m_Host.ModelOpen()) return;
  // The name must be staged before the `_InSB` create call, which reads it.
  m_S.Shell().SendString(m_NewPartName->Text());
  const int part = m_S.Engine().Model_Part_Create_InSB(m_S.Model(), 8);
  Check();
  m_Host.CopyDefaultShaders(u"M_Multiply_1Tex.hlsl");
  m_Host.CopyDefaultShaders(u"M_Shadow_Solid.hlsl");
  // A refused name gives -1; the engine then refuses these two with messages of its own.
  const char16_t* const shaders[2] = {u"M_Multiply_1Tex", u"M_Shadow_Solid"};
  // Channel 0 gets "M_Multiply_1Tex" and channel 1 gets "M_Shadow_Solid".
  for (int channel = 0; channel < 2; ++channel) {
    m_S.Shell().SendString(shaders[channel]);
    m_S.Engine().Model_Part_SetShader_ByName_InSB(m_S.Model(), part, channel);
    Check();
  }
  m_S.SetModified();
  // After the rebuild, the last entry is selected.
  UpdatePartList();
  SelectLastPart();
}

void PartsPanel::cmdDeletePart_Click() {
  const int part = ActivePart();
  if (part < 0) return;
  // The history entry is added before the engine deletes the part.
  m_S.AddToHistory(u"deleting part");
  m_S.Engine().Model_Part_Delete_PreserveOrder(m_S.Model(), part);
  Check();
  m_S.SetModified();
  // The model panel is refreshed before the part list, and the list keeps the old index clamped to
  // the new count.
  m_Host.UpdateModelPanel();
  UpdatePartList();
}

// Swaps the active part with the part `step` away, rebuilds the list and selects the moved part's
// new index. Example: step -1 on part 2 leaves index 1 selected.
void PartsPanel::MovePart(int step) {
  const int part = ActivePart();
  if (part < 0) return;
  m_S.Engine().Model_Part_SwapRenderingOrder(m_S.Model(), part, part + step);
  Check();
  UpdatePartList();
  m_List->SetListIndex(part + step);
  m_S.SetModified();
}

void PartsPanel::cmdSetDetailLevelVisibility_Click(int index) {
  const int part = ActivePart();
  if (part < 0 || index < 0 || index >= 6) return;
  const DetailButton& levels = kDetailButtons[index];
  // The current levels are compared before setting. Both setters run either way, but only a real
  // change marks the model modified.
  const bool changes = m_S.Engine().Model_Part_GetMinDetailLevel(m_S.Model(), part) != levels.Min ||
                       m_S.Engine().Model_Part_GetMaxDetailLevel(m_S.Model(), part) != levels.Max;
  Check();
  m_S.Engine().Model_Part_SetMinDetailLevel(m_S.Model(), part, levels.Min);
  Check();
  m_S.Engine().Model_Part_SetMaxDetailLevel(m_S.Model(), part, levels.Max);
  Check();
  if (changes) m_S.SetModified();
  UpdateDetailLevelLabel();
}

// Only index 0, the part's name, is applied to the engine. The model is marked modified for any
// index.
void PartsPanel::ApplyPartProperty(int index) {
  const int part = ActivePart();
  if (part < 0) return;
  if (index == 0) {
    m_S.Shell().SendString(GetPartPropertyText(0, false));
    m_S.Engine().Model_Part_SetName_InSB(m_S.Model(), part);
    Check();
  }
  m_S.SetModified();
  UpdatePartList();
  // UpdatePartList may leave another index selected, so the edited part is selected again.
  m_List->SetListIndex(part);
}

// Sends the file name and calls the setter for the active part and channel. It then shows,
// unedited, the name the getter reports. A bad part or channel does nothing.
void PartsPanel::ApplyChannel(int channel, const WString& fileName, QWidget* busy,
                              void (QUELMFacade::*setter)(int, int, int), void (QUELMFacade::*getter)(int, int, int),
                              void (PartsPanel::*show)(int, const WString&, bool)) {
  const int part = ActivePart();
  if (part < 0 || channel < 0 || channel >= kPartChannels) return;
  // The wait cursor covers the chooser frame while the engine loads the file.
  busy->setCursor(Qt::WaitCursor);
  m_S.Shell().SendString(fileName);
  (m_S.Engine().*setter)(m_S.Model(), part, channel);
  Check();
  (this->*show)(channel, PartString(getter, part, channel), false);
  m_S.SetModified();
  busy->unsetCursor();
}

void PartsPanel::ApplyPartShader(int channel, const WString& fileName) {
  ApplyChannel(channel, fileName, m_ShaderChooser.Frame, &QUELMFacade::Model_Part_SetShader_ByName_InSB,
               &QUELMFacade::Model_Part_GetShaderName_OutSB, &PartsPanel::SetPartShaderText);
}

void PartsPanel::ApplyPartTexture(int channel, const WString& fileName) {
  ApplyChannel(channel, fileName, m_TextureChooser.Frame, &QUELMFacade::Model_Part_SetTexture_ByName_InSB,
               &QUELMFacade::Model_Part_GetTextureName_OutSB, &PartsPanel::SetPartTextureText);
}

void PartsPanel::ApplyTextureOverride(int channel) {
  const int part = ActivePart();
  if (part < 0 || channel < 0 || channel >= kPartChannels) return;
  // A text that starts with no number is channel 0. Compared before the conversion to an integer,
  // so a huge number cannot overflow into range.
  const double value = std::floor(LeadingNumber(m_Overrides[channel]->Text()));
  // The negated range test also turns down NaN. Example: "3.7" floors to 3 and is set, while "-2"
  // shows the message.
  if (!(value >= -1 && value <= 15)) {
    MsgBox(u"Enter a valid texture override channel from 0 to 15 for allowing the instance to show another "
           u"texture or -1 for no override.",
           MB_OK | MB_ICONEXCLAMATION, u"Invalid data!");
  } else {
    m_S.Engine().Model_Part_SetTextureOverride(m_S.Model(), part, channel, int(value));
    Check();
  }
  // The value is always read back, so after a refused entry the box shows the channel the engine
  // kept.
  const int kept = m_S.Engine().Model_Part_GetTextureOverride(m_S.Model(), part, channel);
  Check();
  SetPartTextureOverrideText(channel, Decimal(kept), false);
  m_S.SetModified();
}

// These setters ignore an index outside their box array.
void PartsPanel::SetPartPropertyText(int index, const WString& text, bool edited) {
  if (index >= 0 && index < int(m_Properties.size())) SetPropertyBoxText(m_Properties[index], text, edited);
}
void PartsPanel::SetPartTextureText(int index, const WString& text, bool edited) {
  if (index >= 0 && index < kPartChannels) SetPropertyBoxText(m_Textures[index], text, edited);
}
void PartsPanel::SetPartTextureOverrideText(int index, const WString& text, bool edited) {
  if (index >= 0 && index < kPartChannels) SetPropertyBoxText(m_Overrides[index], text, edited);
}
void PartsPanel::SetPartShaderText(int index, const WString& text, bool edited) {
  if (index >= 0 && index < kPartChannels) SetPropertyBoxText(m_Shaders[index], text, edited);
}
// An index out of range gives an empty string.
WString PartsPanel::GetPartPropertyText(int index, bool edited) {
  if (index < 0 || index >= int(m_Properties.size())) return {};
  return GetPropertyBoxText(m_Properties[index], edited);
}

// Shows the chooser, stores the channel in "Tag", sets the title and refreshes the file list.
void PartsPanel::OpenChooser(Chooser& chooser, int channel, const QString& caption) {
  chooser.Frame->setVisible(true);
  chooser.Frame->setProperty("Tag", QString::number(channel));
  chooser.Frame->setTitle(caption);
  chooser.Files->Refresh();
}

void PartsPanel::cmdBrowseShaders_Click(int index) {
  if (index < 0 || index >= kPartChannels) return;
  OpenChooser(m_ShaderChooser, index, QStringLiteral("Choose shader for ") + m_ShaderChannelNames[index]->text());
}

void PartsPanel::cmdBrowseTexture_Click(int index) {
  if (index < 0 || index >= kPartChannels) return;
  OpenChooser(m_TextureChooser, index, QStringLiteral("Choose texture for channel %1").arg(index));
}

// With no file picked, the chooser stays open. Otherwise the channel is read back from "Tag" and
// applied, and then the frame is hidden.
void PartsPanel::UseChooser(Chooser& chooser, void (PartsPanel::*apply)(int, const WString&)) {
  if (chooser.Files->ListIndex() < 0) return;
  (this->*apply)(chooser.Frame->property("Tag").toString().toInt(), chooser.Files->FileName());
  chooser.Frame->setVisible(false);
}

void PartsPanel::cmdSelectShader_Click() { UseChooser(m_ShaderChooser, &PartsPanel::ApplyPartShader); }
void PartsPanel::cmdSelectTexture_Click() { UseChooser(m_TextureChooser, &PartsPanel::ApplyPartTexture); }
