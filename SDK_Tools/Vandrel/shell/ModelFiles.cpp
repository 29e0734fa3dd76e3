// The editor's model file commands: new (saved at once), load (the engine's model files, or OBJ
// files through the importer), save, save as, save a copy and merge, with the model's instances
// and bone frame and the default shaders copied beside new and imported models. The engine
// reads and writes the model files; the editor only names them.
#include <QDir>
#include <QFileInfo>

#include "SDK_Tools/Vandrel/shell/EditorMessages.h"
#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"
#include "platform/forms/FileDialogs.h"
#include "platform/os/Paths.h"
#include "platform/os/ReadFile.h"
#include "platform/os/ReplacingFile.h"

namespace {

constexpr const char16_t* kModelFilter = u"Orlen's Model Format (*.vqt)|*.vqt|Wavefront OBJ (*.obj)|*.obj";
constexpr const char16_t* kSaveQuestion =
    u"The model has been modified since the last save. Do you want to save the changes?";
constexpr const char16_t* kDefaultShaders[] = {u"M_Multiply_0Tex.hlsl", u"M_Multiply_1Tex.hlsl",
                                               u"M_Multiply_2Tex.hlsl", u"M_Shadow_Solid.hlsl"};
constexpr const char16_t* kObjShaders[] = {u"M_Multiply_0Tex.hlsl", u"M_Multiply_1Tex.hlsl", u"M_Shadow_Solid.hlsl"};

QString ToQ(const WString& text) { return QString::fromUtf16(text.c_str(), static_cast<qsizetype>(text.size())); }

FileDialogRequest ModelDialog() {
  FileDialogRequest request;
  request.Filter = kModelFilter;
  request.FilterIndex = 1;
  request.MaxFileSize = 260;
  return request;
}

}  // namespace

void frmMain::SetCurrentDirectory(const WString& folder) {
  m_Shell.SendString(folder);
  m_Engine.Engine_SetCurrentDirectory_InSB();
  m_Shell.CheckEngineMessages();
}

bool frmMain::AskToSave(const WString& title) {
  if (!m_Data.Modified) return true;
  const int answer = MsgBox(kSaveQuestion, MB_YESNOCANCEL, title);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) mnuSaveAs_Click();
  return true;
}

void frmMain::CreateModelInstances() {
  GlobalData& d = m_Data;
  for (int& instance : d.ModelInstance) instance = CreateInstance(d.Model);
  m_Engine.Instance_SetMirrored(d.ModelInstance[1], true);
  m_Shell.CheckEngineMessages();
  ColorInstance(d.ModelInstance[1], 1, 0, 0, 1);
  m_Shell.SetInstanceVisibility(d.ModelInstance[2], false);
  d.BoneFrame = m_Engine.BoneFrame_CreateEmpty();
  m_Shell.CheckEngineMessages();
}

void frmMain::CloseModel() {
  if (!m_Data.ModelOpen) return;
  for (int& instance : m_Data.ModelInstance) {
    m_Engine.Instance_Delete(instance);
    m_Shell.CheckEngineMessages();
    instance = 0;
  }
  m_Engine.BoneFrame_Delete(m_Data.BoneFrame);
  m_Shell.CheckEngineMessages();
  m_Data.BoneFrame = 0;
  m_Engine.Model_Delete(m_Data.Model);
  m_Shell.CheckEngineMessages();
  m_Data.Model = 0;
  m_Engine.Engine_RemoveUnusedResources();
  m_Shell.CheckEngineMessages();
}

void frmMain::CopyDefaultShaders(const WString& fileName) {
  // The current folder is the model's: the engine set it for the whole process.
  if (QFileInfo::exists(ToQ(fileName))) return;
  std::string bytes;
  if (ReadFileBytes(m_AppPath + u"/DefaultShaders/" + fileName, bytes))
    ReplaceFileContents(ResolvePath(fileName), bytes.data(), bytes.size());
}

// After New or Load made the model (or failed to: 0 or a negative reference, neither of them a
// model to edit) the editor opens it, with its instances and the browse folders at its folder;
// without a model the undo history is emptied too, so that no undo brings a closed model back.
bool frmMain::SetOpenedModel(int model, const WString& path) {
  if (model < 1) {
    m_Data.Model = 0;
    SetModelOpen(false);
    m_Data.ModelPath.clear();
    m_History.ClearHistory();
    return false;
  }
  m_Data.Model = model;
  CreateModelInstances();
  SetModelOpen(true);
  m_Data.ModelPath = path;
  m_fileModels->SetPath(GetFolder(path));
  m_pPanels->SetBrowseFolders(GetFolder(path));
  return true;
}

void frmMain::mnuNew_Click() {
  m_frmStart->setVisible(false);
  if (!AskToSave(u"Save changes before creating new model?")) return;
  const WString path = ShowSave(ModelDialog());
  if (!path.empty()) {
    if (QFileInfo::exists(ToQ(path)) &&
        MsgBox(u"The file already exist. Do you want to replace it with an empty model?", MB_YESNO,
               u"File already exist!") != IDYES)
      return;
    CloseModel();
    SetCurrentDirectory(GetFolder(path));
    const int model = m_Engine.Model_CreateEmpty();
    m_Shell.CheckEngineMessages();
    if (SetOpenedModel(model, path)) {
      for (const char16_t* shader : kDefaultShaders) CopyDefaultShaders(shader);
      m_Shell.SendString(u"Nameless");
      m_Engine.Model_Part_Create_InSB(m_Data.Model, 8);
      m_Shell.CheckEngineMessages();
      m_Shell.SendString(u"M_Multiply_1Tex");
      m_Engine.Model_Part_SetShader_ByName_InSB(m_Data.Model, 0, 0);
      m_Shell.CheckEngineMessages();
      m_Shell.SendString(u"M_Shadow_Solid");
      m_Engine.Model_Part_SetShader_ByName_InSB(m_Data.Model, 0, 1);
      m_Shell.CheckEngineMessages();
      m_pPanels->UpdatePartList();
      m_pPanels->SelectLastPart();
      m_Shell.SendString(m_Data.ModelPath);
      m_Engine.Model_SaveToFile_InSB(m_Data.Model);
      m_Shell.CheckEngineMessages();
      m_Data.Modified = false;
      m_History.ClearHistory();
    }
  }
  UpdateTitleAndLists();
}

void frmMain::mnuLoad_Click() {
  m_frmStart->setVisible(false);
  m_pPanels->SetHideOtherParts(false);
  if (!AskToSave(u"Save changes before loading another model?")) return;
  const WString path = ShowOpen(ModelDialog());
  if (!path.empty()) {
    CloseModel();
    if (SetOpenedModel(OpenModelFile(path), path)) ResetSession();
  }
  UpdateTitleAndLists();
}

int frmMain::OpenModelFile(const WString& path) {
  SetCurrentDirectory(GetFolder(path));
  WString ext = GetExtension(path);
  for (char16_t& c : ext)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  if (ext == u"VQT") {
    m_Shell.SendString(path);
    const int model = m_Engine.Model_LoadFromFile_InSB();
    m_Shell.CheckEngineMessages();
    return model < 1 ? -1 : model;
  }
  if (ext == u"OBJ") {
    for (const char16_t* shader : kObjShaders) CopyDefaultShaders(shader);
    const int model = m_pImporter->ImportOBJ(path);
    return model < 1 ? -1 : model;
  }
  MsgBox(u"This application can't load *." + ext + u" files.", MB_OK | MB_ICONEXCLAMATION, u"Unknown format!");
  return -1;
}

void frmMain::OfferBoneSorting() {
  if (m_pPanels->AreBonesSorted()) return;
  if (MsgBox(u"The bones are not sorted by inheritance. Do you want to sort them now?", MB_YESNO, WString()) == IDYES)
    m_pPanels->cmdSortBones_Click();
}

bool frmMain::SaveModelTo(const WString& path) {
  OfferBoneSorting();
  m_Shell.SendString(path);
  const bool saved = m_Engine.Model_SaveToFile_InSB(m_Data.Model) == 1;
  m_Shell.CheckEngineMessages();
  return saved;
}

// A save that failed (its messages were shown) leaves the model modified and its path as it
// was, so that leaving the editor still asks about the changes.
void frmMain::mnuSave_Click() {
  if (!m_Data.ModelPath.empty() && SaveModelTo(m_Data.ModelPath)) m_Data.Modified = false;
  UpdateTitleAndLists();
}

void frmMain::mnuSaveAs_Click() {
  const WString path = ShowSave(ModelDialog());
  if (!path.empty() && SaveModelTo(path)) {
    m_Data.ModelPath = path;
    m_Data.Modified = false;
  }
  UpdateTitleAndLists();
}

void frmMain::mnuSaveCopy_Click() {
  const WString path = ShowSave(ModelDialog());
  if (!path.empty()) SaveModelTo(path);
}

void frmMain::cmdMerge_Click() {
  if (m_fileModels->ListIndex() == -1) {
    MsgBox(u"You must select a model to copy parts from.", MB_OK, WString());
    return;
  }
  const int source = OpenModelFile(m_fileModels->Path() + u"/" + m_fileModels->FileName());
  if (source >= 0) {
    AddToHistory(u"merging model from file");
    m_Engine.Model_CopyAllParts(source, m_Data.Model);
    m_Shell.CheckEngineMessages();
    m_Engine.Model_Delete(source);
    m_Shell.CheckEngineMessages();
    m_Data.Modified = true;
  }
  UpdateTitleAndLists();
}
