// The property text boxes of the settings panels: a box turns orange when its text changes and
// light green when it shows the model's value. The colour is kept in the box's "BackColor"
// property as well as painted.
#pragma once
#include <QWidget>
#include <functional>

#include "platform/forms/FormControls.h"

// Background colours of the property text boxes, packed RGB with red in the low byte.
inline constexpr int kBoxEditedColor = 33023;       // orange: typed, not applied
inline constexpr int kBoxAppliedColor = 13172680;   // light green: shows the model's value
inline constexpr int kBoxDesignedColor = 12648384;  // light green before the first refresh

void SetBoxColor(QWidget* box, int packedRgb);
int BoxColor(const QWidget* box);
void SetTextBoxEdited(QWidget* box, bool edited);

// Writes the text, then the colour: writing the text runs the change handler, which marks the
// box edited.
void SetPropertyBoxText(FormTextBox* box, const WString& text, bool edited);
WString GetPropertyBoxText(FormTextBox* box, bool edited);

// A text box of one of the property arrays: objectName name + index, the edited colour on
// change, onEnter on the Enter key alone.
FormTextBox* MakePropertyBox(QWidget* parent, const char* name, int index, int initialColor,
                             std::function<void()> onEnter);
