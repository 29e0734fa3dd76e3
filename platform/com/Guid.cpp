/*
 * Converts GUIDs to and from the hex text form with groups of 8-4-4-4-12 digits. StringFromGUID
 * formats it braced and in upper case, and StringFromGUID16 widens that text one character at a
 * time. GUIDFromString accepts the 36-character bare form or the 38-character braced form, with
 * digits in either case, and writes *guid only after every group parses. CLSIDFromString and
 * IIDFromString narrow an ASCII OLE string of at most 38 characters and then use the same parser.
 */
#include <cstdio>
#include <cstring>

#include "platform/com/ComBase.h"

std::string StringFromGUID(REFGUID g) {
  // The 38 formatted characters plus the terminator fit in 40.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

std::u16string StringFromGUID16(REFGUID guid) {
  std::string text = StringFromGUID(guid);
  // Every character the format produces is ASCII, so widening each char keeps the text unchanged.
  return std::u16string(text.begin(), text.end());
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits from text at pos; false on any non-digit.
bool ReadHex(const char* text, size_t& pos, int digits, uint64_t& value) {
  // Digits accumulate most significant first, so "1F" gives 1*16 + 15 = 31. pos moves only past
  // the digits read.
  value = 0;
  for (int i = 0; i < digits; ++i) {
    int v = HexValue(text[pos]);
    if (v < 0) return false;
    value = value * 16 + static_cast<uint64_t>(v);
    ++pos;
  }
  return true;
}
}  // namespace

bool GUIDFromString(const char* text, GUID* guid) {
  if (!text || !guid) return false;
  size_t len = std::strlen(text);
  // The braced form needs exactly 38 characters with braces at both ends. A 36-character string
  // that starts with '{' fails later, when ReadHex meets the brace.
  bool braced = len == 38 && text[0] == '{' && text[37] == '}';
  if (!braced && len != 36) return false;
  size_t pos = braced ? 1 : 0;
  static constexpr int kGroups[] = {8, 4, 4, 4, 12};
  uint64_t values[5];
  // The length check leaves exactly 36 characters from pos, so the hyphen checks and the hex reads
  // stay inside the string.
  for (int g = 0; g < 5; ++g) {
    if (g > 0 && text[pos++] != '-') return false;
    if (!ReadHex(text, pos, kGroups[g], values[g])) return false;
  }
  GUID result;
  result.Data1 = static_cast<uint32_t>(values[0]);
  result.Data2 = static_cast<uint16_t>(values[1]);
  result.Data3 = static_cast<uint16_t>(values[2]);
  // The fourth group is split high byte first, so "A1B2" gives Data4[0] = 0xA1 and Data4[1] =
  // 0xB2.
  result.Data4[0] = static_cast<uint8_t>(values[3] >> 8);
  result.Data4[1] = static_cast<uint8_t>(values[3]);
  // The 12-digit group is a 48-bit value: i = 0 shifts by 40 for its first byte, and i = 5 shifts
  // by 0 for its last.
  for (int i = 0; i < 6; ++i) result.Data4[2 + i] = static_cast<uint8_t>(values[4] >> (40 - 8 * i));
  *guid = result;
  return true;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (!text || !clsid) return E_POINTER;
  char narrow[40];
  size_t n = 0;
  // A 39th character is refused before it is stored, so narrow holds at most 38 characters plus
  // the terminator. Any code unit above 0x7F gives CO_E_CLASSSTRING.
  for (; text[n] != 0; ++n) {
    if (n >= 38 || text[n] > 0x7F) return CO_E_CLASSSTRING;
    narrow[n] = static_cast<char>(text[n]);
  }
  narrow[n] = 0;
  return GUIDFromString(narrow, clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) { return CLSIDFromString(text, iid); }
