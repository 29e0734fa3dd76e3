// A small host that shows the engine working end to end: it registers the control library into a
// private registration file, creates the control by its ProgID, gives it an off-screen window,
// starts the engine, fills and reads back a draw surface, saves the final output as a PNG, and
// prints every message the engine queued and its general report.
//
//   quelm_demo [output.png]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/HostedControl.h"

namespace {

// Shows the waiting messages the way the host programs do after their engine calls.
void PrintMessages(QUELMFacade& engine) {
  for (const std::string& message : TakeMessages(engine)) std::printf("  engine message: %s\n", message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string output = argc > 1 ? argv[1] : "quelm_demo.png";
  int status = 1;
  HostedControl host(QUELM12_PATH, "quelm_demo", 320, 240);
  QUELMFacade* facade = host.Engine();
  if (!facade) return 1;
  std::printf("created QUELM.QUELMCtrl.1\n");
  QUELMFacade& engine = *facade;
  const int started = engine.Engine_Initiate();
  std::printf("Engine_Initiate: %d\n", started);
  PrintMessages(engine);
  if (started) {
    const int surface = engine.DrawSurface_CreateFixed(64, 32, 1, 0);
    engine.DrawSurface_FillWithColor(surface, 0.25f, 0.5f, 0.75f, 1.0f);
    engine.DrawSurface_GetPixelColor_OutV4(surface, 10, 10);
    std::printf("draw surface %d (%dx%d), pixel (10,10) = (%.3f, %.3f, %.3f, %.3f)\n", surface,
                engine.DrawSurface_GetWidth(surface), engine.DrawSurface_GetHeight(surface), engine.GetX1(),
                engine.GetY1(), engine.GetZ1(), engine.GetW1());
    WriteText(engine, output);
    std::printf("DrawSurface_SaveToFile_InSB(%d, \"%s\"): %d\n", surface, output.c_str(),
                engine.DrawSurface_SaveToFile_InSB(surface));
    // The final draw surface is the window's back buffer: fill it and present by hand.
    engine.Engine_SetAutomaticSwapChain(0);
    engine.DrawSurface_FillWithColor(1, 0.1f, 0.3f, 0.6f, 1.0f);
    engine.Engine_UpdateSwapChain();
    status = engine.Message_GetCount() == 0 ? 0 : 1;
  }
  PrintMessages(engine);
  engine.Debug_PrintGeneralData_OutSB(4);
  std::printf("%s\n", ReadText(engine).c_str());
  PrintMessages(engine);
  const HeadlessWindow& window = host.Window();
  std::printf("presented frames: %d", window.PresentCount());
  const std::vector<uint8_t> frame = window.PresentedPixels();
  if (frame.size() >= 4) std::printf(", first pixel (%d, %d, %d, %d)", frame[0], frame[1], frame[2], frame[3]);
  std::printf("\n");
  if (window.PresentCount() == 0) status = 1;
  return status;
}
