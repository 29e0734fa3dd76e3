/*
 * Builds and runs the editor's Qt message box from a type word in the Windows style. The low
 * nibble picks a row of kButtonSets, bits 0xF0 pick the icon and bits 0xF00 the default button.
 * BuildEditorBox lays out the icon, the scrolling text and the buttons, and sizes the text to the
 * screen. ShowEditorBox runs the box modally and maps the pressed QMessageBox button to an ID
 * through kAnswers. The dialog's result is that button's value, or Rejected when Escape or the
 * frame closes it.
 */
#include "SDK_Tools/Vandrel/modules/EditorMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QStyle>
#include <algorithm>
#include <array>
#include <optional>

namespace {

// Escape is the button answered when the dialog is rejected.
struct ButtonSet {
  unsigned Type;
  QMessageBox::StandardButtons Buttons;
  QMessageBox::StandardButton Escape;
  // The buttons in the order the type's default-button flags count them (first, second, third).
  std::array<QMessageBox::StandardButton, 3> Order;
};

// Unfilled Order slots are zero, which is QMessageBox::NoButton. A type whose low nibble matches
// no row gets the first row, OK only.
constexpr ButtonSet kButtonSets[] = {
    {MB_OK, QMessageBox::Ok, QMessageBox::Ok, {QMessageBox::Ok}},
    {MB_OKCANCEL, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, {QMessageBox::Ok, QMessageBox::Cancel}},
    {MB_YESNOCANCEL, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
     {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}},
    {MB_YESNO, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, {QMessageBox::Yes, QMessageBox::No}},
};

// The button Enter presses: the one the type names, or the first where the set has no such one.
QMessageBox::StandardButton DefaultButton(const ButtonSet& set, unsigned type) {
  // With no default flag the index is 0, MB_DEFBUTTON2 gives 1 and MB_DEFBUTTON3 gives 2. MB_YESNO
  // | MB_DEFBUTTON3 reaches an empty slot and so falls back to Yes.
  const size_t index = (type & kDefaultButtonMask) / MB_DEFBUTTON2;
  return index < set.Order.size() && set.Order[index] != QMessageBox::NoButton ? set.Order[index] : set.Order[0];
}

struct Answer {
  QMessageBox::StandardButton Button;
  int Id;
};

constexpr Answer kAnswers[] = {
    {QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};

std::optional<QStyle::StandardPixmap> IconOf(unsigned type) {
  // Only bits 4 to 7 are looked at, and any value other than these three shows no icon.
  switch (type & 0xF0) {
    case MB_ICONERROR: return QStyle::SP_MessageBoxCritical;
    case MB_ICONWARNING: return QStyle::SP_MessageBoxWarning;
    case MB_ICONINFORMATION: return QStyle::SP_MessageBoxInformation;
    default: return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<QDialog> BuildEditorBox(const char16_t* text, const char16_t* caption, unsigned type) {
  auto box = std::make_unique<QDialog>(QApplication::activeWindow());
  box->setWindowTitle(caption ? QString::fromUtf16(caption) : QString());
  auto* layout = new QVBoxLayout(box.get());
  auto* row = new QHBoxLayout;
  if (const std::optional<QStyle::StandardPixmap> icon = IconOf(type)) {
    auto* picture = new QLabel(box.get());
    const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get());
    picture->setPixmap(box->style()->standardIcon(*icon, nullptr, box.get()).pixmap(size, size));
    row->addWidget(picture, 0, Qt::AlignTop);
  }
  auto* label = new QLabel(text ? QString::fromUtf16(text) : QString());
  label->setObjectName(QStringLiteral("lblText"));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The text scrolls once it is taller than the screen leaves room for beside the buttons.
  auto* scroll = new QScrollArea(box.get());
  scroll->setObjectName(QStringLiteral("scrText"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(label);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row->addWidget(scroll, 1);
  layout->addLayout(row);

  const ButtonSet* set = &kButtonSets[0];
  for (const ButtonSet& s : kButtonSets)
    if (s.Type == (type & kButtonMask)) set = &s;
  // The int cast relies on QDialogButtonBox's standard button values equalling QMessageBox's.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(set->Buttons)), box.get());
  buttons->setObjectName(QStringLiteral("buttons"));
  layout->addWidget(buttons);
  // The focus goes with the default: a push button that has the focus is the one Enter presses.
  if (QPushButton* chosen = buttons->button(QDialogButtonBox::StandardButton(int(DefaultButton(*set, type))))) {
    chosen->setDefault(true);
    chosen->setFocus();
  }
  QDialog* dialog = box.get();
  QObject::connect(buttons, &QDialogButtonBox::clicked, dialog,
                   [dialog, buttons](QAbstractButton* b) { dialog->done(int(buttons->standardButton(b))); });

  const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  // A fixed 1024 by 768 area stands in when no screen is known.
  const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // Width kept beside the label for the vertical scroll bar plus 8 pixels.
  const int besideText = scroll->verticalScrollBar()->sizeHint().width() + 8;
  const int widest = room.width() * 3 / 4;
  QSize textSize = label->sizeHint();
  // A line wider than the box may be is wrapped at the box's width, not cut off at its edge.
  if (textSize.width() + besideText > widest) {
    label->setWordWrap(true);
    // Example: on a 1920-wide room, widest is 1440. With a 17-pixel scroll bar, besideText is 25,
    // so a 1500-pixel line exceeds the limit and is wrapped at 1415.
    textSize = QSize(widest - besideText, label->heightForWidth(widest - besideText));
  }
  const int width = std::min(textSize.width() + besideText, widest);
  const int frame = 64;  // the window frame and title around the box
  const int reserve = buttons->sizeHint().height() + layout->contentsMargins().top() +
                      layout->contentsMargins().bottom() + layout->spacing() + frame;
  // The text area is as tall as the text, but no taller than the room left after the buttons,
  // margins and frame, and never below 40. For example, a room 1040 high with a reserve of 150
  // caps it at 890.
  scroll->setMinimumSize(width, std::min(textSize.height(), std::max(room.height() - reserve, 40)));
  dialog->setMaximumHeight(room.height() - frame);
  return box;
}

int ShowEditorBox(HWND, const char16_t* text, const char16_t* caption, unsigned type) {
  const std::unique_ptr<QDialog> box = BuildEditorBox(text, caption, type);
  // Same lookup as in BuildEditorBox, so the Escape button matches the buttons shown.
  const ButtonSet* set = &kButtonSets[0];
  for (const ButtonSet& s : kButtonSets)
    if (s.Type == (type & kButtonMask)) set = &s;
  int pressed = box->exec();
  if (pressed == QDialog::Rejected) pressed = int(set->Escape);  // Escape, or closed by the frame
  for (const Answer& a : kAnswers)
    if (int(a.Button) == pressed) return a.Id;
  // Any result not found in kAnswers answers with the set's Escape button.
  return set->Escape == QMessageBox::Ok ? IDOK : (set->Escape == QMessageBox::No ? IDNO : IDCANCEL);
}
