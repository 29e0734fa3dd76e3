// The "Parts" page of the editor's settings tabs: the list of the edited model's parts and the
// active part's name, shader and texture channels, texture overrides and detail range, with the
// shader and texture choosers that list the model's folder. The page keeps no model data: the
// active part is the list's selection and every value is read from and written to the engine.
#pragma once
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <array>

#include "SDK_Tools/Vandrel/foundation/FileListBox.h"
#include "SDK_Tools/Vandrel/foundation/PropertyBox.h"
#include "SDK_Tools/Vandrel/operations/EditorServices.h"
#include "platform/forms/FormControls.h"

// What the page needs of the editor beyond the operations' services.
class PartsPanelHost {
 public:
  virtual ~PartsPanelHost() = default;
  virtual bool ModelOpen() = 0;
  // Copies a default shader of the editor into the current folder unless one is there.
  virtual void CopyDefaultShaders(const WString& fileName) = 0;
  virtual void UpdateModelPanel() = 0;
  // BackgroundIndex := -1 in all four views.
  virtual void ClearViewBackgrounds() = 0;
};

inline constexpr int kPartChannels = 16;

class PartsPanel final : public QWidget {
 public:
  PartsPanel(EditorServices& services, PartsPanelHost& host, QWidget* parent = nullptr);

  // The page's operations.
  void UpdatePartList();
  void UpdatePartPanel();
  void UpdateDetailLevelLabel();
  void DeselectHiddenParts();
  void ApplyPartProperty(int index);
  void ApplyPartShader(int channel, const WString& fileName);
  void ApplyPartTexture(int channel, const WString& fileName);
  void ApplyTextureOverride(int channel);

  // Writers and readers of the page's own box arrays.
  void SetPartPropertyText(int index, const WString& text, bool edited);
  void SetPartTextureText(int index, const WString& text, bool edited);
  void SetPartTextureOverrideText(int index, const WString& text, bool edited);
  void SetPartShaderText(int index, const WString& text, bool edited);
  WString GetPartPropertyText(int index, bool edited);

  // The active part: the list's selection, -1 when none.
  int ActivePart() const { return m_List->ListIndex(); }
  void SelectLastPart();
  bool HideOtherParts() const { return m_HideOtherParts->Value() == 1; }
  void SetHideOtherParts(bool checked) { m_HideOtherParts->SetValue(checked ? 1 : 0); }
  // Both choosers list the model's folder.
  void SetBrowseFolders(const WString& folder);
  // The shader channel the views render, 0..15.
  short ViewShaderChannel() const { return m_ViewShaderChannel; }

  // Click handlers.
  void listParts_Click();
  void cmdCreatePart_Click();
  void cmdDeletePart_Click();
  void cmdRenderPartEarlier_Click() { MovePart(-1); }
  void cmdRenderPartLater_Click() { MovePart(+1); }
  void cmdSetDetailLevelVisibility_Click(int index);
  void cmdBrowseShaders_Click(int index);
  void cmdBrowseTexture_Click(int index);
  void cmdSelectShader_Click();
  void cmdSelectTexture_Click();

  // The "Triangles" page of tabPart, which the triangle and vertex table fills.
  QWidget* TrianglesPage() const { return m_TrianglesPage; }
  // Set by the wiring: "Adopt selected triangles" and the select / deselect buttons.
  std::function<void()> OnSelectedToPart;
  std::function<void(bool selected)> OnSelectVerticesInPart;

 private:
  struct Chooser {
    QGroupBox* Frame = nullptr;
    FileListBox* Files = nullptr;
  };

  // The views' display options of the model: "Show model", "Position only" and the preview
  // detail level's scroll bar with its label; the views read them and own their events.
  void BuildPreviewControls(QBoxLayout* layout);
  QWidget* BuildShadersPage();
  QWidget* BuildTexturesPage();
  QWidget* BuildPropertiesPage();
  Chooser BuildChooser(QWidget* page, const char* frame, const char* list, const char* pattern,
                       const char* use, const char* cancel, void (PartsPanel::*onUse)());
  void OpenChooser(Chooser& chooser, int channel, const QString& caption);
  void UseChooser(Chooser& chooser, void (PartsPanel::*apply)(int, const WString&));
  // Sets a channel by name through setter, then shows the name the engine kept.
  void ApplyChannel(int channel, const WString& fileName, QWidget* busy,
                    void (QUELMFacade::*setter)(int, int, int), void (QUELMFacade::*getter)(int, int, int),
                    void (PartsPanel::*show)(int, const WString&, bool));
  void MovePart(int step);
  WString PartString(void (QUELMFacade::*getter)(int, int, int), int part, int channel);
  void Check() { m_S.Shell().CheckEngineMessages(); }

  EditorServices& m_S;
  PartsPanelHost& m_Host;
  short m_ViewShaderChannel = 0;

  QLabel* m_ActivePartLabel;
  FormListBox* m_List;
  FormTextBox* m_NewPartName;
  QPushButton *m_Create, *m_Delete, *m_Earlier, *m_Later, *m_SelectedToPart, *m_SelectVertices, *m_DeselectVertices;
  FormCheckBox* m_HideOtherParts;
  QTabWidget* m_TabPart;
  QWidget* m_TrianglesPage = nullptr;
  QLabel* m_Detail = nullptr;
  std::array<QLabel*, kPartChannels> m_ShaderChannelNames{};
  std::array<FormTextBox*, kPartChannels> m_Shaders{}, m_Textures{}, m_Overrides{};
  std::array<FormOptionButton*, kPartChannels> m_VisibleShaderChannel{};
  std::array<FormTextBox*, 1> m_Properties{};
  Chooser m_ShaderChooser, m_TextureChooser;
};
