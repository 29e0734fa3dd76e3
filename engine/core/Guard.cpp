/*
 * Shows a failed release step's text in an ownerless OK message box.
 */
#include "engine/core/Guard.h"

#include "platform/os/MessageBox.h"

void ShowErrorMessageBox(const char16_t* caption, const char16_t* text) {
  MessageBoxW(nullptr, text, caption, MB_OK);
}
