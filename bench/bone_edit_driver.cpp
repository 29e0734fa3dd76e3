// One Enter in the Bones tab of the assembled editor, timed: the editor (the form with its
// wiring) off-screen, a model opened as the Load command opens it, the Bones tab chosen with a
// click, the root bone clicked in the list, and then, as a user types them, the root's user data
// X and its length, each followed by Enter. Each step prints its wall time and the CPU time of
// the whole process (all threads, getrusage) in seconds:
//   load WALL CPU
//   userdata WALL CPU
//   length WALL CPU
// Only the key press of Enter is timed for the two edits.
//
//   vandrel_bone_edit_driver MODEL.vqt
//   vandrel_bone_edit_driver --write MODEL.vqt TRIANGLES tree|flat
//
// --write makes the model: one part of TRIANGLES triangles in a grid, their corners bound to 20
// bones in turn, each bone of length 1 with the model's axes. In a tree the bones are all under
// bone 0 (bone i's parent is (i - 1) / 2), each at the end of its parent, so that a new length of
// the root moves every bone and every corner; flat, the 20 bones are roots side by side, and the
// root's length moves its own corners only.
#include <sys/resource.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "SDK_Tools/Vandrel/shell/EditorWiring.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"
#include "SDK_Tools/Vandrel/shell/testing/EditorDataFolder.h"
#include "platform/com/testing/TempRegistry.h"
#include "platform/forms/FormControls.h"
#include "platform/forms/ServerRegistration.h"
#include "platform/os/testing/MessageBoxRecorder.h"

namespace {

constexpr int kBones = 20;

struct Clocks {
  double Wall, Cpu;
  static Clocks Now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(), cpu};
  }
};

void Print(const char* step, const Clocks& from) {
  const Clocks to = Clocks::Now();
  std::printf("%s %.6f %.6f\n", step, to.Wall - from.Wall, to.Cpu - from.Cpu);
  std::fflush(stdout);
}

int Depth(int bone) {
  int depth = 0;
  for (; bone > 0; bone = (bone - 1) / 2) ++depth;
  return depth;
}

bool WriteModel(const char* path, int triangles, bool tree) {
  std::ofstream out(path, std::ios::binary);
  out << "VQT1\n";
  const auto start = [tree](int b) { return tree ? float(Depth(b)) : 0.0f; };
  for (int b = 0; b < kBones; ++b) {
    out << "<Bone> Name(Bone" << b << ")\n\tLength(1)\n\tObjectSpaceX(" << (tree ? 0 : b) << ") ObjectSpaceY(0) ObjectSpaceZ("
        << start(b) << ")\n";
    if (tree && b > 0) out << "\tParentIndex(" << (b - 1) / 2 << ") ParentSpaceZ(1)\n";
    out << "\tYAxisX(0) YAxisY(1) YAxisZ(0)\n\tZAxisX(0) ZAxisY(0) ZAxisZ(1)\n";
  }
  out << "<Part> Name(Body)\n";
  const int side = 1 + int(std::sqrt(double(triangles / 2)));
  for (int t = 0; t < triangles; ++t) {
    const int cell = t / 2, x = cell % side, y = cell / side, bone = t % kBones;
    const float corners[3][2] = {{float(x), float(y)}, {float(x + 1), float(y + (t & 1))}, {float(x + (t & 1)), float(y + 1)}};
    out << "\t<Triangle>\n";
    for (int v = 0; v < 3; ++v) {
      const float px = corners[v][0] * 0.01f, py = corners[v][1] * 0.01f, pz = 0;
      // The offset from the bone's start in its space, which is the model's.
      out << "\t\tX[" << v << "](" << px << ") Y[" << v << "](" << py << ") Z[" << v << "](" << pz << ") NX[" << v
          << "](0) NY[" << v << "](0) NZ[" << v << "](1) BDX[" << v << "](" << px - (tree ? 0 : float(bone)) << ") BDY["
          << v << "](" << py << ") BDZ[" << v << "](" << pz - start(bone) << ") BDW[" << v << "](" << bone << ")\n";
    }
  }
  return bool(out);
}

template <class T> T* Control(frmMain& form, const char* name) {
  T* control = form.findChild<T*>(QString::fromLatin1(name));
  if (!control) {
    std::fprintf(stderr, "vandrel_bone_edit_driver: no control %s\n", name);
    std::exit(1);
  }
  return control;
}

void ShowBonesTab(frmMain& form) {
  QTabWidget* tabs = form.SettingsTabs();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == QStringLiteral("Bones")) {
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
      return;
    }
  std::fprintf(stderr, "vandrel_bone_edit_driver: no Bones tab\n");
  std::exit(1);
}

// A click into the box, its text selected and replaced by the text typed; Enter is timed.
void TypeAndEnter(frmMain& form, const char* box, const char* text, const char* step) {
  auto* edit = Control<FormTextBox>(form, box);
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QString::fromLatin1(text));
  const Clocks start = Clocks::Now();
  QTest::keyClick(edit, Qt::Key_Return);
  Print(step, start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--write") == 0)
    return WriteModel(argv[2], std::atoi(argv[3]), std::strcmp(argv[4], "flat") != 0) ? 0 : 1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MODEL.vqt | --write MODEL.vqt TRIANGLES tree|flat\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  MessageBoxRecorder boxes;
  TempRegistry registry;
  const ServerRegistration registration(u"QUELM.QUELMCtrl.1", QUELM12_PATH);
  if (!registration.Ready()) {
    std::fprintf(stderr, "vandrel_bone_edit_driver: %s\n", registration.Error().c_str());
    return 1;
  }
  const EditorDataFolder data(VANDREL_APP_DIR, "vandrel_bone_edit_driver");
  auto form = std::make_unique<frmMain>(data.Options(), VandrelModules());
  form->resize(1200, 800);
  form->show();
  form->Form_Load();
  if (form->Ended()) return 1;

  const WString model = FromUtf8(argv[1]);
  const Clocks start = Clocks::Now();
  if (!form->SetOpenedModel(form->OpenModelFile(model), model)) {
    std::fprintf(stderr, "vandrel_bone_edit_driver: the model could not be opened\n");
    return 1;
  }
  form->ResetSession();
  form->UpdateTitleAndLists();
  Print("load", start);

  ShowBonesTab(*form);
  auto* list = Control<FormListBox>(*form, "listBones");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  if (list->ListIndex() != 0) {
    std::fprintf(stderr, "vandrel_bone_edit_driver: the root bone could not be chosen\n");
    return 1;
  }
  TypeAndEnter(*form, "txtBoneProperty14", "5", "userdata");
  TypeAndEnter(*form, "txtBoneProperty1", "2", "length");
  const float length = form->Engine().Model_Bone_GetLength(form->Data().Model, 0);
  if (length != 2 || !boxes.Boxes().empty()) {
    std::fprintf(stderr, "vandrel_bone_edit_driver: the edit was not applied as typed (length %g, %zu boxes)\n",
                 double(length), boxes.Boxes().size());
    return 1;
  }
  return 0;
}
