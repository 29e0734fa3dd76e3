// The fixed identifiers, names and versions of the engine library: the same five GUIDs in every
// build and in the hosts.
#pragma once
#include "platform/com/Dispatch.h"

// {6A1F3C52-0E4B-4C8D-9B27-51D0E3A4C101}
constexpr GUID LIBID_QUELMLib = {0x6A1F3C52, 0x0E4B, 0x4C8D, {0x9B, 0x27, 0x51, 0xD0, 0xE3, 0xA4, 0xC1, 0x01}};
// {6A1F3C52-0E4B-4C8D-9B27-51D0E3A4C102}
constexpr GUID CLSID_QUELM = {0x6A1F3C52, 0x0E4B, 0x4C8D, {0x9B, 0x27, 0x51, 0xD0, 0xE3, 0xA4, 0xC1, 0x02}};
// {6A1F3C52-0E4B-4C8D-9B27-51D0E3A4C103}
constexpr GUID CLSID_QUELMPropPage = {0x6A1F3C52, 0x0E4B, 0x4C8D, {0x9B, 0x27, 0x51, 0xD0, 0xE3, 0xA4, 0xC1, 0x03}};
// {6A1F3C52-0E4B-4C8D-9B27-51D0E3A4C104}
constexpr GUID IID__DQUELM = {0x6A1F3C52, 0x0E4B, 0x4C8D, {0x9B, 0x27, 0x51, 0xD0, 0xE3, 0xA4, 0xC1, 0x04}};
// {6A1F3C52-0E4B-4C8D-9B27-51D0E3A4C105}
constexpr GUID IID__DQUELMEvents = {0x6A1F3C52, 0x0E4B, 0x4C8D, {0x9B, 0x27, 0x51, 0xD0, 0xE3, 0xA4, 0xC1, 0x05}};

constexpr const char16_t* kProgID_QUELMCtrl = u"QUELM.QUELMCtrl.1";
constexpr const char16_t* kProgID_QUELMPropPage = u"QUELM.QUELMPropPage.1";
constexpr DWORD kMiscStatus = 0x00020191;
constexpr const char16_t* kTypeLibName = u"QUELMLib";
constexpr const char16_t* kDispatchName = u"_DQUELM";
constexpr const char16_t* kEventsName = u"_DQUELMEvents";
constexpr const char16_t* kCoclassName = u"QUELM";
constexpr const char16_t* kDispatchHelp = u"Dispatch interface for Orlen Tessek's graphics engine";
constexpr const char16_t* kEventsHelp = u"Event interface for Orlen Tessek's graphics engine";
constexpr const char16_t* kCoclassHelp = u"Orlen Tessek's graphics engine";

// The string table (language 1033).
constexpr int IDS_QUELM = 1;
constexpr int IDS_QUELM_PPG = 2;
constexpr int IDS_QUELM_PPG_CAPTION = 200;
constexpr int IDD_PROPPAGE_QUELM = 200;
constexpr int IDB_QUELM = 1;

// The type information of _DQUELM, built from the method table.
HRESULT CreateQUELMTypeInfo(LCID lcid, ITypeInfo** ppTInfo);
