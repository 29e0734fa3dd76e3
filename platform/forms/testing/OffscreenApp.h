// The one application object of a host test program, on Qt's off-screen platform unless the
// environment chose another; widgets need it before they are built.
#pragma once
#include <QApplication>

inline QApplication& OffscreenApp() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quelm_host_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);  // lives until the process ends
  return *app;
}

// A first member of a fixture that holds widgets.
struct OffscreenAppFirst {
  OffscreenAppFirst() { OffscreenApp(); }
};
