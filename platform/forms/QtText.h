// Text between the hosts' wide strings and Qt's strings, both 16-bit code units.
#pragma once
#include <QString>

#include "platform/os/WideText.h"

inline QString ToQString(const WString& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline WString FromQString(const QString& text) {
  return WString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}
