// Identifiers of the test server library (FakeServer.cpp), shared with its tests.
#pragma once
#include "platform/com/Variant.h"

inline constexpr CLSID kFakeCtrlCLSID = {0x5A1E0001, 0x1111, 0x4222, {0x83, 0x33, 0, 0, 0, 0, 0, 1}};
inline constexpr CLSID kFakePageCLSID = {0x5A1E0002, 0x1111, 0x4222, {0x83, 0x33, 0, 0, 0, 0, 0, 2}};
inline constexpr GUID kFakeLibID = {0x5A1E0003, 0x1111, 0x4222, {0x83, 0x33, 0, 0, 0, 0, 0, 3}};
inline constexpr IID kFakeDispatchIID = {0x5A1E0004, 0x1111, 0x4222, {0x83, 0x33, 0, 0, 0, 0, 0, 4}};
inline constexpr IID kFakeEventsIID = {0x5A1E0005, 0x1111, 0x4222, {0x83, 0x33, 0, 0, 0, 0, 0, 5}};
inline constexpr const char16_t* kFakeProgID = u"Fake.FakeCtrl.1";
inline constexpr DWORD kFakeMiscStatus = 0x00020191;

inline constexpr DISPID kFakeDispSetValue = 1;
inline constexpr DISPID kFakeDispGetValue = 2;
inline constexpr DISPID kFakeDispAdd = 3;
inline constexpr DISPID kFakeDispFireKeys = 4;
inline constexpr DISPID kFakeDispNotBuilt = 5;  // in the type information, not in the map
inline constexpr DISPID kFakeDispLoadedVersion = 6;
