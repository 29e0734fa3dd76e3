// The boilerplate of an IDispatch that tests stand in for a control or an event sink: counted
// references that never free, IUnknown/IDispatch from QueryInterface, no type information.
// A test overrides Invoke.
#pragma once
#include "platform/com/Dispatch.h"

class TestDispatch : public IDispatch {
 public:
  ULONG refs = 1;
  bool answersDispatch = true;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || (riid == IID_IDispatch && answersDispatch)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, const LPCOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
};
