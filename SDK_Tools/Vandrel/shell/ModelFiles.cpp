// The editor's model file commands: new (saved at once), load (the engine's model files, or OBJ
// files through the importer), save, save as, save a copy and merge, with the model's instances
// and bone frame and the default shaders copied beside new and imported models. The engine
// reads and writes the model files; the editor only names them.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <string_view>
#include <vector>

#include "SDK_Tools/Vandrel/modules/EditorMessages.h"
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
// The save dialog's own question about a file that exists, after the file's name.
constexpr const char16_t* kReplaceQuestion = u" already exists.\nDo you want to replace it?";
constexpr const char16_t* kSaveAsTitle = u"Save As";
constexpr const char16_t* kSaveTitle = u"Save";
constexpr const char16_t* kDefaultShaders[] = {u"M_Multiply_0Tex.hlsl", u"M_Multiply_1Tex.hlsl",
                                               u"M_Multiply_2Tex.hlsl", u"M_Shadow_Solid.hlsl"};
constexpr const char16_t* kObjShaders[] = {u"M_Multiply_0Tex.hlsl", u"M_Multiply_1Tex.hlsl", u"M_Shadow_Solid.hlsl"};

QString ToQ(const WString& text) { return QString::fromUtf16(text.c_str(), static_cast<qsizetype>(text.size())); }

// The file the engine writes a model to: the path with its extension replaced by the model
// format's, or with the format's added when the file name has none.
WString WrittenModelPath(const WString& path) {
  const size_t dot = path.rfind(u'.');
  const size_t folder = path.find_last_of(u"/\\");
  if (dot == WString::npos || (folder != WString::npos && dot < folder)) return path + u".vqt";
  return path.substr(0, dot + 1) + u"vqt";
}

// The file at path as the engine finds it: an existing file whose name differs only in case is
// that file.
WString FileAsFound(const WString& path) { return FromUtf8(ResolvePath(path)); }

// The name of the file that a save to path replaces, as the engine finds it; empty when the
// save makes a new file.
WString ReplacedFileName(const WString& path) {
  const QFileInfo file(QString::fromStdString(ResolvePath(path)));
  return file.exists() ? file.fileName().toStdU16String() : WString();
}

// The starts of the engine's messages that say the reading of a model file broke off: the
// reader refused the text (too short, not beginning with the format's name, not ANSI), a fault
// ended the reading or one of the load's steps, or the file ends inside a statement (it was cut
// off). After any other message (a missing shader or texture, an unknown property) the reading
// went on to the file's end. A break is reported after the messages of what was read before it,
// so it is dropped when those filled the engine's queue.
constexpr std::u16string_view kStopMessages[] = {
    u"Parser_AddModelDataFromString: ",
    u"Model_LoadFromFile_InSB: The model ",
    u"The last statement in the model ",
};

bool IsStopMessage(const WString& message) {
  for (std::u16string_view start : kStopMessages)
    if (std::u16string_view(message).substr(0, start.size()) == start) return true;
  return false;
}

bool BrokeOff(const std::vector<WString>& messages) {
  return std::any_of(messages.begin(), messages.end(), IsStopMessage);
}

}  // namespace

// The dialogs start in the open model's folder, or in the folder last chosen in one. A save
// dialog asks nothing about the name chosen: the engine writes the model format's file
// whatever extension that name has, so the editor asks about the file it writes instead.
FileDialogRequest frmMain::ModelDialog() const {
  FileDialogRequest request;
  request.Filter = kModelFilter;
  request.FilterIndex = 1;
  request.MaxFileSize = 260;
  request.InitDir = m_Data.ModelOpen && !m_Data.ModelPath.empty() ? GetFolder(m_Data.ModelPath) : m_DialogFolder;
  request.ConfirmOverwrite = false;
  return request;
}

WString frmMain::ChooseFile(FileDialogKind kind) {
  const FileDialogRequest request = ModelDialog();
  const WString path = kind == FileDialogKind::Open ? ShowOpen(request) : ShowSave(request);
  if (!path.empty()) m_DialogFolder = GetFolder(path);
  return path;
}

WString frmMain::ChooseSavePath() {
  const WString chosen = ChooseFile(FileDialogKind::Save);
  if (chosen.empty()) return WString();
  const WString path = FileAsFound(WrittenModelPath(chosen));
  return MayReplace(path, kSaveAsTitle) ? path : WString();
}

bool frmMain::MayReplace(const WString& path, const char16_t* title) {
  const WString replaced = ReplacedFileName(path);
  return replaced.empty() || MsgBox(replaced + kReplaceQuestion, MB_YESNO | MB_ICONEXCLAMATION, title) == IDYES;
}

void frmMain::SetCurrentDirectory(const WString& folder) {
  m_Shell.SendString(folder);
  m_Engine.Engine_SetCurrentDirectory_InSB();
  m_Shell.CheckEngineMessages();
}

// A Yes whose save did not happen (its dialog cancelled, or the engine could not write) stops
// the command that asked as Cancel does, so the unsaved changes are never dropped.
bool frmMain::AskToSave(const WString& title) {
  if (!m_Data.Modified) return true;
  const int answer = MsgBox(kSaveQuestion, MB_YESNOCANCEL, title);
  if (answer == IDCANCEL) return false;
  return answer != IDYES || SaveAs();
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

// The model's references go first: from here on the views and the timer, which a box of the
// engine's messages lets run, see no model and call the engine with none of them. The history's
// copies and the views' backgrounds hold the model's textures and shaders as well: they go
// before the unused ones are removed, so that the next model loads its own files of those names.
void frmMain::CloseModel() {
  if (!m_Data.ModelOpen) return;
  m_Data.ModelOpen = false;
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
  m_History.ClearHistory();
  m_pViews->ReleaseBackgrounds();
  m_Engine.Engine_RemoveUnusedResources();
  m_Shell.CheckEngineMessages();
  m_pPanels->UpdatePartList();  // the list of the closed model's parts empties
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
// A model whose reading broke off gets no path: Save asks for a name. One whose reading may
// have broken off keeps it, and Save asks before it writes over the file.
bool frmMain::SetOpenedModel(int model, const WString& path, FileReading reading) {
  m_UnsureFile.clear();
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
  m_Data.ModelPath = reading == FileReading::BrokenOff ? WString() : path;
  if (reading == FileReading::Unsure) m_UnsureFile = FileAsFound(WrittenModelPath(path));
  m_fileModels->SetPath(GetFolder(path));
  m_pPanels->SetBrowseFolders(GetFolder(path));
  return true;
}

void frmMain::mnuNew_Click() {
  m_frmStart->setVisible(false);
  if (!AskToSave(u"Save changes before creating new model?")) return;
  const WString chosen = ChooseFile(FileDialogKind::Save);
  if (!chosen.empty()) {
    const WString path = WrittenModelPath(chosen);
    if (!ReplacedFileName(path).empty() &&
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
      m_fileModels->Refresh();  // the new file is in the folder now
    }
  }
  UpdateTitleAndLists();
}

// A file that is not a model leaves the open model as it was, with its history, in its own
// folder. Only a file that has shown itself a model replaces it: the open model closes first,
// so that the new one gets its own textures and shaders and their messages. A damaged file
// (its reading broke off) opens with what could be read, but not as that file: saving it there
// would replace the file with the part read. Shaders, textures and material files that it
// names but that are missing are no damage: it keeps its path.
void frmMain::mnuLoad_Click() {
  m_frmStart->setVisible(false);
  m_pPanels->SetHideOtherParts(false);
  if (!AskToSave(u"Save changes before loading another model?")) return;
  const WString path = ChooseFile(FileDialogKind::Open);
  if (path.empty()) return UpdateTitleAndLists();
  // 1. Whether the file is a model, found out with the open model as it is.
  const bool replacing = m_Data.ModelOpen;
  SetCurrentDirectory(GetFolder(path));
  const ModelFileFormat format = FormatOf(path);
  if (!ReadBeforeMaking(path, format, replacing)) {
    if (replacing) SetCurrentDirectory(m_fileModels->Path());  // the folder it was opened in
    return UpdateTitleAndLists();
  }
  // 2. The open model closes.
  CloseModel();
  // 3. The new model is made of the file.
  FileReading reading = FileReading::Whole;
  const int model = MakeModel(path, format, reading);
  // 4. It opens; the lists follow it before the views' reset reads its active part.
  const bool opened = SetOpenedModel(model, path, reading);
  UpdateTitleAndLists();
  if (opened) ResetSession();
  else if (replacing) TellOpenModelClosed(path);  // the editor is without a model behind the box
}

int frmMain::OpenModelFile(const WString& path, FileReading* reading) {
  SetCurrentDirectory(GetFolder(path));
  const ModelFileFormat format = FormatOf(path);
  FileReading read = FileReading::Whole;
  const int model = ReadBeforeMaking(path, format, false) ? MakeModel(path, format, read) : -1;
  if (reading) *reading = read;
  return model;
}

frmMain::ModelFileFormat frmMain::FormatOf(const WString& path) {
  WString ext = GetExtension(path);
  for (char16_t& c : ext)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  if (ext == u"VQT") return ModelFileFormat::ModelFormat;
  if (ext == u"OBJ") return ModelFileFormat::OBJ;
  MsgBox(u"This application can't load *." + ext + u" files.", MB_OK | MB_ICONEXCLAMATION, u"Unknown format!");
  return ModelFileFormat::None;
}

// An OBJ file is read whole before the engine sees it, and its model is made of what was read.
// A model file read beside a model it is to replace costs a big model's load time once more;
// keeping the open model's files while the new one reads cannot be had at all, and closing
// first would lose the open model on every failure.
bool frmMain::ReadBeforeMaking(const WString& path, ModelFileFormat format, bool replacing) {
  if (format == ModelFileFormat::OBJ) {
    for (const char16_t* shader : kObjShaders) CopyDefaultShaders(shader);
    return m_pImporter->ReadOBJ(path);
  }
  if (format != ModelFileFormat::ModelFormat) return false;
  if (!replacing) return true;  // the one reading, which makes the model, shows what it finds
  const EngineReading beside = LoadModelFormatFile(path);
  if (beside.Model < 1) {
    m_Shell.ShowEngineMessages(beside.Messages);
    return false;
  }
  m_Engine.Model_Delete(beside.Model);
  m_Shell.CheckEngineMessages();
  return true;
}

int frmMain::MakeModel(const WString& path, ModelFileFormat format, FileReading& reading) {
  if (format == ModelFileFormat::ModelFormat) return ReadModelFormatFile(path, reading);
  if (format != ModelFileFormat::OBJ) return -1;
  const int model = m_pImporter->BuildOBJModel();
  m_Shell.CheckEngineMessages();  // the importer leaves the messages of its vertex calls waiting
  if (!m_pImporter->LastImportWhole()) reading = FileReading::BrokenOff;
  return model < 1 ? -1 : model;
}

// The engine keeps the first messages and drops those that come once its list is full, and a
// break comes after all that the reading said before it: with the list full, the editor cannot
// tell whether the reading went on to the file's end.
int frmMain::ReadModelFormatFile(const WString& path, FileReading& reading) {
  const EngineReading read = LoadModelFormatFile(path);
  m_Shell.ShowEngineMessages(read.Messages);
  if (read.Model < 1) return -1;
  if (BrokeOff(read.Messages)) reading = FileReading::BrokenOff;
  else if (read.Messages.size() >= kEngineMessageSlots) reading = FileReading::Unsure;
  return read.Model;
}

void frmMain::TellOpenModelClosed(const WString& path) {
  MsgBox(path + u" was a model when it was first read, but gave none once the open model had closed (the file "
                u"may have changed in the meantime). The open model is closed: no model is open now.",
         MB_OK | MB_ICONEXCLAMATION, u"Load failed!");
}

frmMain::EngineReading frmMain::LoadModelFormatFile(const WString& path) {
  m_Shell.SendString(path);
  const int model = m_Engine.Model_LoadFromFile_InSB();
  EngineReading read{model, m_Shell.TakeEngineMessages()};
  if (model < 1) {
    read.Model = -1;
  } else if (!read.Messages.empty() && IsEmptyModel(model)) {
    // The engine makes a model even of a file it refused as a whole; that empty model is not
    // the file's content, and saving it would overwrite the file.
    m_Engine.Model_Delete(model);
    m_Shell.CheckEngineMessages();
    read.Model = -1;
  }
  return read;
}

bool frmMain::IsEmptyModel(int model) {
  const bool empty = m_Shell.GetPartCount(model) == 0 && m_Shell.GetBoneCount(model) == 0 &&
                     m_Shell.GetShapeCount(model) == 0;
  return empty;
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
  if (saved && path == m_UnsureFile) m_UnsureFile.clear();  // the file holds what the editor wrote
  return saved;
}

bool frmMain::MayWriteOverUnsureFile(const WString& path) {
  const WString name = QFileInfo(ToQ(path)).fileName().toStdU16String();
  return MsgBox(u"The graphics engine's messages about reading " + name +
                    u" filled its list, so a message that the reading broke off may have been dropped, and the "
                    u"model may lack the end of the file.\nDo you want to write the model over " + name + u"?",
                MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, kSaveTitle) == IDYES;
}

// A save that failed (its messages were shown) leaves the model modified and its path as it
// was, so that leaving the editor still asks about the changes; one that worked makes the file
// written, named as the engine found it, the model's path (an imported file is saved in the
// model format beside it, and a file of that name already there is replaced only when the user
// says so; the model's own file, in whatever case its name is written, is saved without a
// question). A model without a path (one read from a damaged file) is saved under a name the
// user chooses; the file of one whose reading may have broken off is written over only when the
// user says so.
void frmMain::mnuSave_Click() {
  if (m_Data.ModelPath.empty()) {
    if (m_Data.ModelOpen) SaveAs();
    return;
  }
  const WString path = FileAsFound(WrittenModelPath(m_Data.ModelPath));
  if (path != FileAsFound(m_Data.ModelPath) && !MayReplace(path, kSaveTitle)) return;
  if (path == m_UnsureFile && !MayWriteOverUnsureFile(path)) return;
  if (SaveModelTo(path)) {
    m_Data.Modified = false;
    if (path != m_Data.ModelPath) m_fileModels->Refresh();  // the written file may be new
    m_Data.ModelPath = path;
  }
  UpdateTitleAndLists();
}

bool frmMain::SaveAs() {
  const WString path = ChooseSavePath();
  const bool saved = !path.empty() && SaveModelTo(path);
  if (saved) {
    m_Data.ModelPath = path;
    m_Data.Modified = false;
    m_fileModels->Refresh();
  }
  UpdateTitleAndLists();
  return saved;
}

void frmMain::mnuSaveCopy_Click() {
  const WString path = ChooseSavePath();
  if (!path.empty() && SaveModelTo(path)) m_fileModels->Refresh();
}

void frmMain::cmdMerge_Click() {
  if (m_fileModels->ListIndex() == -1) {
    MsgBox(u"You must select a model to copy parts from.", MB_OK, WString());
    return;
  }
  const int source = OpenModelFile(m_fileModels->Path() + u"/" + m_fileModels->FileName());
  if (source >= 0) {
    // Its indices that name none of its own bones would name bones of the edited model.
    m_pPanels->RepairModelFaults(source);
    AddToHistory(u"merging model from file");
    const int firstBone = m_Shell.GetBoneCount(m_Data.Model), firstPart = m_Shell.GetPartCount(m_Data.Model);
    m_Engine.Model_CopyAllParts(source, m_Data.Model);
    m_Shell.CheckEngineMessages();
    // The copies keep the indices of the source's bones, which follow the model's own now.
    m_pPanels->FitMergedBoneIndices(m_Data.Model, firstBone, firstPart);
    m_Engine.Model_Delete(source);
    m_Shell.CheckEngineMessages();
    m_Data.Modified = true;
  }
  UpdateTitleAndLists();
}
