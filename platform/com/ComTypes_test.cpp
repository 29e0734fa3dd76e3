/*
 * Tests the COM value types and dispatch helpers: GUID text conversion, VARIANT coercion through
 * VariantChangeType and DispGetParam, calls of member functions by DISPID through a DispatchMap
 * built from DispThunk entries, and type info made by CreateDispTypeInfo. Dispatch arguments are
 * laid out in reverse throughout, so rgvarg[0] holds the last parameter, and argument errors are
 * reported as rgvarg indexes. Several tests preset an output before a failing call to check that
 * the call leaves it as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/com/DispatchMap.h"

TEST(Guid, StringFormRoundTripsAndRejectsMalformedText) {
  constexpr GUID g = {0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  EXPECT_EQ(StringFromGUID(g), "{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  GUID back{};
  // StringFromGUID16 gives the UTF-16 text that CLSIDFromString reads, so this checks the round
  // trip back to the same 16 bytes.
  ASSERT_EQ(CLSIDFromString(StringFromGUID16(g).c_str(), &back), S_OK);
  EXPECT_EQ(back, g);
  // Flipping the low bit of each byte in turn checks that GUID equality compares every one of the
  // sizeof(GUID) bytes.
  for (size_t byte = 0; byte < sizeof(GUID); ++byte) {
    GUID other = g;
    reinterpret_cast<uint8_t*>(&other)[byte] ^= 1;
    EXPECT_FALSE(other == g) << byte;
  }
  // GUIDFromString also accepts lower-case hex and text without braces.
  ASSERT_TRUE(GUIDFromString("0123abcd-4567-89ef-fedc-ba9876543210", &back));
  EXPECT_EQ(back, g);

  // The bad inputs are, in order: empty, no closing brace, a missing dash, a non-hex digit, one
  // digit too many, and a wrong separator.
  for (const char* bad : {"", "{0123ABCD-4567-89EF-FEDC-BA9876543210", "{0123ABCD-4567-89EF-FEDCBA9876543210}",
                          "{0123ABCG-4567-89EF-FEDC-BA9876543210}", "{0123ABCD-4567-89EF-FEDC-BA98765432100}",
                          "{0123ABCD+4567-89EF-FEDC-BA9876543210}"}) {
    GUID out = g;
    EXPECT_FALSE(GUIDFromString(bad, &out)) << bad;
    EXPECT_EQ(out, g) << "a failed parse leaves the result alone";
  }
  // A non-ASCII character among the digits is refused with CO_E_CLASSSTRING rather than read as a
  // digit.
  EXPECT_EQ(CLSIDFromString(u"{0123ABCD-4567-89EF-FEDC-BA98765432\u00e910}", &back), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(nullptr, &back), E_POINTER);
}

TEST(Variant, ChangeTypeCoercesBetweenTheNumericKinds) {
  SHORT shortValue = -7;
  // expected is a double so one column can hold the result of every target kind, including the
  // VARIANT_TRUE and VARIANT_FALSE values.
  struct Case {
    VARIANT from;
    VARTYPE to;
    HRESULT hr;
    double expected;
  } cases[] = {
      {VariantI4(70000), VT_I2, DISP_E_OVERFLOW, 0},
      {VariantI4(-32768), VT_I2, S_OK, -32768},
      {VariantR4(2.5f), VT_I4, S_OK, 2},  // half to even
      {VariantR4(3.5f), VT_I4, S_OK, 4},
      {VariantR4(-2.5f), VT_I2, S_OK, -2},
      {VariantR8(2147483647.4), VT_I4, S_OK, 2147483647},
      {VariantR8(2147483647.6), VT_I4, DISP_E_OVERFLOW, 0},
      {VariantR4(std::nanf("")), VT_I4, DISP_E_OVERFLOW, 0},
      {VariantR8(1e300), VT_R4, DISP_E_OVERFLOW, 0},
      {VariantI4(16777217), VT_R4, S_OK, 16777216},
      {VariantBool(true), VT_I4, S_OK, -1},
      {VariantBool(true), VT_R4, S_OK, -1},
      {VariantI4(5), VT_BOOL, S_OK, VARIANT_TRUE},
      {VariantR4(0.0f), VT_BOOL, S_OK, VARIANT_FALSE},
      {VARIANT{}, VT_I4, S_OK, 0},
      {VariantI2Ref(&shortValue), VT_I4, S_OK, -7},
      {VariantI2Ref(nullptr), VT_I4, E_POINTER, 0},
      {VariantI4(1), VT_BYREF | VT_I2, DISP_E_TYPEMISMATCH, 0},
      {VariantI4(1), 8 /* a string */, DISP_E_BADVARTYPE, 0},
  };
  // The rows pin down the rounding: 2147483647.4 rounds down to INT32_MAX while 2147483647.6
  // rounds to 2147483648 and overflows; 16777217 becomes 16777216 as VT_R4 because a float holds
  // 24 significant bits; true becomes -1, and any nonzero number becomes VARIANT_TRUE.
  int row = 0;
  for (Case& c : cases) {
    // The destination starts as VT_I4 12345 so that a failed change can be seen to leave it
    // untouched.
    VARIANT out = VariantI4(12345);
    HRESULT hr = VariantChangeType(&out, &c.from, 0, c.to);
    EXPECT_EQ(hr, c.hr) << "row " << row;
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(out.vt, c.to) << "row " << row;
      // Reads the union member that matches the target type of the row.
      double got = c.to == VT_I2 ? out.iVal : c.to == VT_I4 ? out.lVal : c.to == VT_R4 ? out.fltVal
                   : c.to == VT_BOOL ? out.boolVal : out.dblVal;
      EXPECT_EQ(got, c.expected) << "row " << row;
    } else {
      EXPECT_EQ(out.vt, VT_I4) << "a failed change leaves the destination: row " << row;
      EXPECT_EQ(out.lVal, 12345) << "row " << row;
    }
    ++row;
  }
  VARIANT bad{};
  bad.vt = 77;
  VARIANT out{};
  EXPECT_EQ(VariantChangeType(&out, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
  // Source and destination are the same VARIANT, so the conversion must read 9.75 before it
  // overwrites it; it rounds to 10.
  VARIANT self = VariantR4(9.75f);
  EXPECT_EQ(VariantChangeType(&self, &self, 0, VT_I4), S_OK);
  EXPECT_EQ(self.lVal, 10);
}

TEST(Variant, DispGetParamReadsArgumentsInReverseOrder) {
  VARIANT args[3] = {VariantR4(3.0f), VariantI4(2), VariantI2(1)};  // third, second, first
  DISPPARAMS p{args, nullptr, 3, 0};
  VARIANT v{};
  UINT argErr = 99;
  // Position 0 is the first parameter, stored last in rgvarg: args[2] holds VariantI2(1), which is
  // coerced to VT_I4.
  ASSERT_EQ(DispGetParam(&p, 0, VT_I4, &v, &argErr), S_OK);
  EXPECT_EQ(v.lVal, 1);
  ASSERT_EQ(DispGetParam(&p, 2, VT_I4, &v, &argErr), S_OK);
  EXPECT_EQ(v.lVal, 3);
  // Three arguments give positions 0 to 2; position 3 is reported as not found.
  EXPECT_EQ(DispGetParam(&p, 3, VT_I4, &v, &argErr), DISP_E_PARAMNOTFOUND);
  // Position 1 maps to args[1]; 1e20 does not fit VT_I4, and argErr names rgvarg index 1.
  args[1] = VariantR8(1e20);
  EXPECT_EQ(DispGetParam(&p, 1, VT_I4, &v, &argErr), DISP_E_OVERFLOW);
  EXPECT_EQ(argErr, 1u);
  // Position 2 maps to args[0], so the mismatch reports argErr 0: argErr counts in rgvarg order,
  // not by position.
  args[0].vt = 8;
  EXPECT_EQ(DispGetParam(&p, 2, VT_I4, &v, &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 0u);
}

namespace {
// Members cover a void call with three mixed arguments, a const float method, a short return, and
// members throwing std::bad_alloc and std::runtime_error, which the tests expect as E_OUTOFMEMORY
// and DISP_E_EXCEPTION.
struct Target {
  int calls = 0;
  int last = 0;
  void Set(int a, short b, float c) {
    ++calls;
    // Packs the three arguments into one number so a single comparison checks them all: -1, 5 and
    // 7 give -9493.
    last = a * 10000 + b * 100 + static_cast<int>(c);
  }
  float Half(float x) const { return x / 2; }
  short Echo(short s) { return s; }
  void Throws() { throw std::bad_alloc(); }
  int Fails(int) { throw std::runtime_error("fails"); }
};
// kMap.IsSorted() is checked at compile time, so entries must stay in rising dispid order.
constexpr DispatchEntry kEntries[] = {
    DispThunk<&Target::Set>::Entry(10), DispThunk<&Target::Half>::Entry(20),
    DispThunk<&Target::Echo>::Entry(30), DispThunk<&Target::Throws>::Entry(40),
    DispThunk<&Target::Fails>::Entry(50)};
constexpr DispatchMap kMap(kEntries);
static_assert(kMap.IsSorted());
}  // namespace

TEST(DispatchMap, InvokesByDispidWithCoercedArguments) {
  Target t;
  // VariantBool(true) becomes -1 for the int, VT_I4 5 narrows to the short and VT_R8 7.0 becomes
  // the float, so Set records -1*10000 + 5*100 + 7 = -9493.
  VARIANT args[3] = {VariantR8(7.0), VariantI4(5), VariantBool(true)};  // c, b, a
  DISPPARAMS p{args, nullptr, 3, 0};
  VARIANT result = VariantI4(1);
  UINT argErr = 0;
  ASSERT_EQ(kMap.Invoke(&t, 10, DISPATCH_METHOD, &p, &result, nullptr, &argErr), S_OK);
  EXPECT_EQ(t.last, -1 * 10000 + 5 * 100 + 7);
  // A void member empties the result even though it held VT_I4 1 before.
  EXPECT_EQ(result.vt, VT_EMPTY);

  VARIANT half[1] = {VariantI4(3)};
  DISPPARAMS hp{half, nullptr, 1, 0};
  // The int 3 is coerced to float 3.0 and Half returns R4 1.5; a flag set that includes
  // DISPATCH_METHOD is accepted.
  ASSERT_EQ(kMap.Invoke(&t, 20, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &hp, &result, nullptr, &argErr), S_OK);
  EXPECT_EQ(result.vt, VT_R4);
  EXPECT_EQ(result.fltVal, 1.5f);
  SHORT key = 65;
  // A by-reference short is dereferenced, so Echo receives 65 by value.
  VARIANT echo[1] = {VariantI2Ref(&key)};
  DISPPARAMS ep{echo, nullptr, 1, 0};
  ASSERT_EQ(kMap.Invoke(&t, 30, DISPATCH_METHOD, &ep, &result, nullptr, &argErr), S_OK);
  EXPECT_EQ(result.vt, VT_I2);
  EXPECT_EQ(result.iVal, 65);
}

TEST(DispatchMap, RefusesBadCallsWithoutCallingTheMember) {
  Target t;
  // Read in reverse, a is 1, b is 70000 and c is 1.0; only the overflowing b fails the last row.
  VARIANT args[3] = {VariantR4(1), VariantI4(70000), VariantI4(1)};
  DISPID named = 0;
  UINT argErr = 99;
  struct Case {
    DISPID id;
    WORD flags;
    DISPPARAMS params;
    HRESULT hr;
  } cases[] = {
      {11, DISPATCH_METHOD, {args, nullptr, 3, 0}, DISP_E_MEMBERNOTFOUND},
      {10, DISPATCH_PROPERTYPUT, {args, nullptr, 3, 0}, DISP_E_MEMBERNOTFOUND},
      {10, DISPATCH_METHOD, {args, nullptr, 2, 0}, DISP_E_BADPARAMCOUNT},
      {10, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_BADPARAMCOUNT},
      {10, DISPATCH_METHOD, {nullptr, nullptr, 3, 0}, E_INVALIDARG},
      {10, DISPATCH_METHOD, {args, &named, 3, 1}, DISP_E_NONAMEDARGS},
      {10, DISPATCH_METHOD, {args, nullptr, 3, 0}, DISP_E_OVERFLOW},  // 70000 into a short
  };
  // Every row fails before Set runs, so calls stays 0: unknown dispid, a put flag on a method, too
  // few or no arguments, a count without an array, named arguments, and the overflow.
  for (Case& c : cases)
    EXPECT_EQ(kMap.Invoke(&t, c.id, c.flags, &c.params, nullptr, nullptr, &argErr), c.hr) << c.id;
  EXPECT_EQ(argErr, 1u) << "the second-last argument in rgvarg order is the short";
  EXPECT_EQ(t.calls, 0);
  // Null DISPPARAMS counts as no arguments, one short of what Half needs.
  EXPECT_EQ(kMap.Invoke(&t, 20, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
  DISPPARAMS none{};
  // Throws takes no parameters, so an empty DISPPARAMS reaches it, and its std::bad_alloc comes
  // back as E_OUTOFMEMORY.
  EXPECT_EQ(kMap.Invoke(&t, 40, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), E_OUTOFMEMORY);
}

TEST(DispatchMap, AnExceptionOfTheMemberBecomesTheResult) {
  // Arguments already of their parameter's kind are read in place, others are coerced: both
  // ways catch what the member throws, as do calls without parameters.
  Target t;
  VARIANT asInt[1] = {VariantI4(3)}, asDouble[1] = {VariantR8(3.0)};
  DISPPARAMS none{}, inPlace{asInt, nullptr, 1, 0}, coerced{asDouble, nullptr, 1, 0};
  struct Case {
    DISPID id;
    DISPPARAMS* params;
    HRESULT hr;
  } cases[] = {
      {40, &none, E_OUTOFMEMORY},
      {40, nullptr, E_OUTOFMEMORY},
      {50, &inPlace, DISP_E_EXCEPTION},
      {50, &coerced, DISP_E_EXCEPTION},
  };
  // The result starts as VT_I4 1 and must come back emptied when the member throws; for
  // DISP_E_EXCEPTION the EXCEPINFO must carry E_FAIL and a description.
  for (const Case& c : cases) {
    VARIANT result = VariantI4(1);
    EXCEPINFO info{};
    ASSERT_EQ(kMap.Invoke(&t, c.id, DISPATCH_METHOD, c.params, &result, &info, nullptr), c.hr) << c.id;
    EXPECT_EQ(result.vt, VT_EMPTY) << c.id;
    if (c.hr == DISP_E_EXCEPTION) {
      EXPECT_EQ(info.scode, E_FAIL);
      EXPECT_NE(info.bstrDescription, nullptr);
    }
  }
  // Without an EXCEPINFO to fill, the exception still yields DISP_E_EXCEPTION.
  EXPECT_EQ(kMap.Invoke(&t, 50, DISPATCH_METHOD, &inPlace, nullptr, nullptr, nullptr), DISP_E_EXCEPTION);
}

TEST(DispatchMap, AnIndexByDispidFindsAndInvokesWhatTheSearchFinds) {
  // Builds a table indexed directly by dispid: 51 slots for dispids 0 to 50, with slots no entry
  // fills left value-initialized.
  static constexpr auto kByDispid = [] {
    std::array<DispatchEntry, 51> table{};
    for (const DispatchEntry& entry : kEntries) table[size_t(entry.dispid)] = entry;
    return table;
  }();
  constexpr DispatchMap indexed(kEntries, std::size(kEntries), {kByDispid.data(), kByDispid.size()});
  Target t;
  VARIANT arg[1] = {VariantI2(8)};
  DISPPARAMS one{arg, nullptr, 1, 0};
  // The ids include both extremes, ids just beside each entry and ids past the 51 slots; for each,
  // both maps must agree on the entry found and on the result of invoking it with one VT_I2
  // argument.
  for (DISPID id : {INT32_MIN, -1, 0, 9, 10, 11, 20, 30, 39, 40, 41, 50, 51, 1000000}) {
    const DispatchEntry* byIndex = indexed.Find(id);
    const DispatchEntry* bySearch = kMap.Find(id);
    ASSERT_EQ(byIndex != nullptr, bySearch != nullptr) << id;
    if (byIndex) {
      EXPECT_EQ(byIndex->dispid, bySearch->dispid) << id;
      EXPECT_EQ(byIndex->invoke, bySearch->invoke) << id;
    }
    VARIANT viaIndex = VariantI4(1), viaSearch = VariantI4(1);
    EXPECT_EQ(indexed.Invoke(&t, id, DISPATCH_METHOD, &one, &viaIndex, nullptr, nullptr),
              kMap.Invoke(&t, id, DISPATCH_METHOD, &one, &viaSearch, nullptr, nullptr)) << id;
    EXPECT_EQ(viaIndex.vt, viaSearch.vt) << id;
    EXPECT_EQ(viaIndex.lVal, viaSearch.lVal) << id;
  }
}

TEST(TypeInfo, FindsMethodsAndParametersByNameWithoutRegardToCase) {
  static constexpr PARAMDATA params[] = {{u"InputCamera", VT_I4}, {u"ShaderChannel", VT_I4}};
  static constexpr METHODDATA methods[] = {
      {u"Camera_RenderScene", params, 5010, 2, VT_VOID, DISPATCH_METHOD},
      {u"Engine_Initiate", nullptr, 1000, 0, VT_I4, DISPATCH_METHOD},
  };
  // Fields in order: the methods, their count 2, GUID_NULL, interface name, help text, major
  // version 12, and 0.
  INTERFACEDATA data{methods, 2, GUID_NULL, u"_DIface", u"help", 12, 0};
  ITypeInfo* info = nullptr;
  ASSERT_EQ(CreateDispTypeInfo(&data, 0, &info), S_OK);

  // The first name picks the method regardless of case; later names are its parameters and map to
  // their index, SHADERCHANNEL to 1 and InputCamera to 0. Nope gets DISPID_UNKNOWN and makes the
  // call fail with DISP_E_UNKNOWNNAME while the other ids are still filled.
  const LPCOLESTR names[] = {u"camera_renderscene", u"SHADERCHANNEL", u"InputCamera", u"Nope"};
  DISPID ids[4];
  EXPECT_EQ(info->GetIDsOfNames(names, 4, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 5010);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  EXPECT_EQ(ids[3], DISPID_UNKNOWN);
  // A name one letter short of a method's name is not matched as a prefix.
  const LPCOLESTR unknown[] = {u"Engine_Initiat"};
  EXPECT_EQ(info->GetIDsOfNames(unknown, 1, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);

  const OLECHAR* got[3];
  UINT count = 0;
  // GetNames yields the method name and then its parameters, so 5010 gives three names with the
  // second parameter last.
  ASSERT_EQ(info->GetNames(5010, got, 3, &count), S_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::u16string(got[2]), u"ShaderChannel");
  EXPECT_EQ(info->GetNames(5011, got, 3, &count), TYPE_E_ELEMENTNOTFOUND);
  UINT index = 9;
  // Dispid 1000 belongs to the second method, index 1.
  ASSERT_EQ(info->GetFuncIndexOfMemId(1000, &index), S_OK);
  EXPECT_EQ(index, 1u);
  const TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->cFuncs, 2);
  EXPECT_EQ(attr->wMajorVerNum, 12);
  const OLECHAR* name = nullptr;
  const OLECHAR* doc = nullptr;
  // MEMBERID_NIL asks for the interface's own name and help text.
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &doc), S_OK);
  EXPECT_EQ(std::u16string(name), u"_DIface");
  EXPECT_EQ(std::u16string(doc), u"help");
  // Release returning 0 shows the caller held the only reference to the created type info.
  EXPECT_EQ(info->Release(), 0u);

  // Two methods with the same dispid are refused, and the out pointer is set to null.
  const METHODDATA twice[] = {methods[1], methods[1]};
  INTERFACEDATA dup{twice, 2, GUID_NULL, u"_D", u"", 1, 0};
  EXPECT_EQ(CreateDispTypeInfo(&dup, 0, &info), E_INVALIDARG);
  EXPECT_EQ(info, nullptr);
}
