/*
 * Tests ConnectionPoint against a container stub whose reference count is a plain number that
 * frees nothing, with sinks that count their events and can run an action from inside one. The
 * checks cover sinks leaving and joining during Fire, UnadviseAll from inside a sink, refused
 * sinks and bad cookies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/testing/TestDispatch.h"

namespace {

constexpr IID kEvents = {0x0E0E0E0E, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class Container final : public IConnectionPointContainer {
 public:
  // The point gets this container, so its AddRef and Release land on refs.
  ConnectionPoint point{this, kEvents};
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT FindConnectionPoint(REFIID, IConnectionPoint**) override { return E_NOTIMPL; }
};

// A sink that counts its events and runs an action from inside each.
class Sink final : public TestDispatch {
 public:
  int calls = 0;
  std::function<void()> onEvent;
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    ++calls;
    if (onEvent) onEvent();
    return S_OK;
  }
};

}  // namespace

TEST(ConnectionPoint, SinksMayUnadviseAndAdviseFromInsideAnEvent) {
  Container c;
  Sink first, second, late;
  DWORD firstCookie = 0, secondCookie = 0, lateCookie = 0;
  ASSERT_EQ(c.point.Advise(&first, &firstCookie), S_OK);
  ASSERT_EQ(c.point.Advise(&second, &secondCookie), S_OK);
  EXPECT_NE(firstCookie, secondCookie);
  // During the first event, first leaves and late joins: the event still reaches second, and late
  // waits for the next one.
  first.onEvent = [&] {
    c.point.Unadvise(firstCookie);
    c.point.Advise(&late, &lateCookie);
  };
  c.point.Fire(DISPID_CLICK, nullptr, 0);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1) << "the sink after the one that left still hears the event";
  EXPECT_EQ(late.calls, 0) << "a sink advised during an event hears the next one";
  EXPECT_EQ(first.refs, 1u);
  c.point.Fire(DISPID_CLICK, nullptr, 0);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 2);
  EXPECT_EQ(late.calls, 1);
  // first was erased when the Fire it left ended, leaving second and late.
  EXPECT_EQ(c.point.SinkCount(), 2u);

  // UnadviseAll from inside second's handler ends that Fire and releases both remaining sinks.
  second.onEvent = [&] { c.point.UnadviseAll(); };
  c.point.Fire(DISPID_CLICK, nullptr, 0);
  EXPECT_EQ(c.point.SinkCount(), 0u);
  EXPECT_EQ(second.refs, 1u);
  EXPECT_EQ(late.refs, 1u);
}

TEST(ConnectionPoint, RefusesSinksItCannotCall) {
  Container c;
  Sink mute;
  mute.answersDispatch = false;
  // Preset so the test sees Advise clear the cookie when it fails.
  DWORD cookie = 7;
  EXPECT_EQ(c.point.Advise(&mute, &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(c.point.Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(c.point.Unadvise(0), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(c.point.Unadvise(12345), CONNECT_E_NOCONNECTION);
  IID iid{};
  ASSERT_EQ(c.point.GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, kEvents);
  IConnectionPointContainer* back = nullptr;
  ASSERT_EQ(c.point.GetConnectionPointContainer(&back), S_OK);
  EXPECT_EQ(back, &c);
  // refs was 1; the AddRef of GetConnectionPointContainer goes to the container.
  EXPECT_EQ(c.refs, 2u) << "the point shares its container's count";
}
