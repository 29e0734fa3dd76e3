/*
 * Shows a modal message box whose look comes from a packed type word and returns the ID of the
 * answer. The icon comes from the bits under 0xF0. The buttons and the escape button come from the
 * kButtonSets row that matches type & kButtonMask. The pressed button is then mapped back to an ID
 * through kAnswers.
 */
#include "SDK_Tools/Vandrel/shell/EditorMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

struct ButtonSet {
  unsigned Type;
  QMessageBox::StandardButtons Buttons;
  QMessageBox::StandardButton Escape;
};

// A type matching no row keeps the first row, a lone Ok that Escape also answers.
constexpr ButtonSet kButtonSets[] = {
    {MB_OK, QMessageBox::Ok, QMessageBox::Ok},
    {MB_OKCANCEL, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel},
    {MB_YESNOCANCEL, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
    {MB_YESNO, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
};

struct Answer {
  QMessageBox::StandardButton Button;
  int Id;
};

constexpr Answer kAnswers[] = {
    {QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};

QMessageBox::Icon IconOf(unsigned type) {
  // Only the bits under 0xF0 choose the icon; any other value there gives no icon.
  switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int ShowEditorBox(HWND, const char16_t* text, const char16_t* caption, unsigned type) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(caption ? QString::fromUtf16(caption) : QString());
  box.setText(text ? QString::fromUtf16(text) : QString());
  box.setIcon(IconOf(type));
  const ButtonSet* set = &kButtonSets[0];
  for (const ButtonSet& s : kButtonSets)
    if (s.Type == (type & kButtonMask)) set = &s;
  box.setStandardButtons(set->Buttons);
  box.setEscapeButton(set->Escape);
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Answer& a : kAnswers)
    if (a.Button == pressed) return a.Id;
  // A result matching no kAnswers row is read as the set's escape button, so MB_YESNO gives IDNO
  // and MB_OK gives IDOK.
  return set->Escape == QMessageBox::Ok ? IDOK : (set->Escape == QMessageBox::No ? IDNO : IDCANCEL);
}
