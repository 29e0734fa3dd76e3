/*
 * Stores and paints a property box's background colour and builds the property boxes. SetBoxColor
 * keeps the packed value in the "BackColor" property, where BoxColor reads it back, and also
 * paints it as the palette's Base colour. The text helpers set the colour after any text change,
 * so the colour they are given is the one that stays.
 */
#include "SDK_Tools/Vandrel/foundation/PropertyBox.h"

#include <QColor>
#include <QPalette>

#include "SDK_Tools/Vandrel/foundation/PanelControls.h"

void SetBoxColor(QWidget* box, int packedRgb) {
  box->setProperty("BackColor", packedRgb);
  QPalette palette = box->palette();
  // Red is the low byte: kBoxEditedColor 33023 is 0x80FF, giving red 255, green 128 and blue 0.
  palette.setColor(QPalette::Base, QColor(packedRgb & 0xFF, (packedRgb >> 8) & 0xFF, (packedRgb >> 16) & 0xFF));
  box->setPalette(palette);
}

int BoxColor(const QWidget* box) { return box->property("BackColor").toInt(); }

void SetTextBoxEdited(QWidget* box, bool edited) { SetBoxColor(box, edited ? kBoxEditedColor : kBoxAppliedColor); }

void SetPropertyBoxText(FormTextBox* box, const WString& text, bool edited) {
  box->SetText(text);
  SetTextBoxEdited(box, edited);
}

WString GetPropertyBoxText(FormTextBox* box, bool edited) {
  SetTextBoxEdited(box, edited);
  return box->Text();
}

FormTextBox* MakePropertyBox(QWidget* parent, const char* name, int index, int initialColor,
                             std::function<void()> onEnter) {
  auto* box = new FormTextBox(parent);
  box->setObjectName(ControlName(name, index));
  SetBoxColor(box, initialColor);
  box->OnChange = [box] { SetTextBoxEdited(box, true); };
  QObject::connect(box, &QLineEdit::returnPressed, box, [onEnter = std::move(onEnter)] { onEnter(); });
  return box;
}
