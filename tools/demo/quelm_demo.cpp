// A small host that shows the engine working end to end: it registers the control library into a
// private registration file, creates the control by its ProgID, gives it an off-screen window,
// starts the engine, fills and reads back a draw surface, saves the final output as a PNG, and
// prints every message the engine queued and its general report.
//
//   quelm_demo [output.png]
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/QUELMFacade.h"
#include "platform/com/Client.h"
#include "platform/com/ContainerInterfaces.h"
#include "platform/os/Window.h"
#include "platform/os/WideText.h"

namespace {

void WriteText(QUELMFacade& engine, const std::string& text) {
  engine.SetLengthOfStringBuffer(static_cast<int>(text.size()));
  for (size_t i = 0; i < text.size(); ++i)
    engine.WriteToStringBuffer(static_cast<int>(i + 1), static_cast<unsigned char>(text[i]));
}

std::string ReadText(QUELMFacade& engine) {
  std::string text;
  const int length = engine.GetLengthOfStringBuffer();
  for (int i = 1; i <= length; ++i) text += static_cast<char>(engine.ReadFromStringBuffer(i) & 0xFF);
  return text;
}

// Shows the waiting messages the way the host programs do after their engine calls.
void PrintMessages(QUELMFacade& engine) {
  for (int n = engine.Message_GetCount(); n > 0; --n) {
    engine.Message_GetContent_OutSB();
    std::printf("  engine message: %s\n", ReadText(engine).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string output = argc > 1 ? argv[1] : "quelm_demo.png";
  const std::string registry = std::filesystem::temp_directory_path() /
                               ("quelm_demo_registry_" + std::to_string(getpid()) + ".txt");
  setenv("QUELM_REGISTRY", registry.c_str(), 1);

  void* library = dlopen(QUELM12_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", QUELM12_PATH, dlerror());
    return 1;
  }
  auto registerServer = reinterpret_cast<PFN_DllRegisterServer>(dlsym(library, "DllRegisterServer"));
  if (!registerServer || FAILED(registerServer())) {
    std::fprintf(stderr, "registering the control failed\n");
    return 1;
  }

  int status = 1;
  {
    CLSID clsid{};
    IDispatch* control = nullptr;
    if (FAILED(CLSIDFromProgID(u"QUELM.QUELMCtrl.1", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&control)))) {
      std::fprintf(stderr, "creating QUELM.QUELMCtrl.1 failed\n");
      return 1;
    }
    std::printf("created QUELM.QUELMCtrl.1\n");
    HeadlessWindow window(320, 240);
    IOleInPlaceObject* site = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&site)))) {
      site->SetContainerWindow(&window);
    }
    {
      QUELMFacade engine(control);
      const int started = engine.Engine_Initiate();
      std::printf("Engine_Initiate: %d\n", started);
      PrintMessages(engine);
      if (started) {
        const int surface = engine.DrawSurface_CreateFixed(64, 32, 1, 0);
        engine.DrawSurface_FillWithColor(surface, 0.25f, 0.5f, 0.75f, 1.0f);
        engine.DrawSurface_GetPixelColor_OutV4(surface, 10, 10);
        std::printf("draw surface %d (%dx%d), pixel (10,10) = (%.3f, %.3f, %.3f, %.3f)\n", surface,
                    engine.DrawSurface_GetWidth(surface), engine.DrawSurface_GetHeight(surface),
                    engine.GetX1(), engine.GetY1(), engine.GetZ1(), engine.GetW1());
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
    }
    if (site) {
      site->SetContainerWindow(nullptr);
      site->Release();
    }
    control->Release();
    std::printf("presented frames: %d", window.PresentCount());
    const std::vector<uint8_t> frame = window.PresentedPixels();
    if (frame.size() >= 4) std::printf(", first pixel (%d, %d, %d, %d)", frame[0], frame[1], frame[2], frame[3]);
    std::printf("\n");
    if (window.PresentCount() == 0) status = 1;
  }
  if (auto unregisterServer = reinterpret_cast<PFN_DllUnregisterServer>(dlsym(library, "DllUnregisterServer")))
    unregisterServer();
  std::filesystem::remove(registry);
  return status;
}
