// A seeded stream of calls of the body, constraint, contact and shape families with arguments
// drawn from valid references, wrong ones and extreme numbers: every call comes back, and the
// world still simulates afterwards.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/physics/testing/RigidBodyTestFixture.h"

namespace {

bool InMix(DISPID id) {
  return (id >= 19000 && id <= 19008) || (id >= 20000 && id <= 20011) || (id >= 21000 && id <= 21049) ||
         (id >= 22000 && id <= 22014) || id == 4029;
}

struct Random {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  template <class T, size_t N>
  T Pick(const T (&values)[N]) { return values[Next() % N]; }
};

}  // namespace

TEST_F(BodyTest, SeededRandomCallsLeaveTheWorldUsable) {
  std::vector<const METHODDATA*> methods;
  for (const METHODDATA& m : quelm_methods::kMethods)
    if (InMix(m.dispid)) methods.push_back(&m);
  ASSERT_GT(methods.size(), 80u);

  // References: none, the final surface, out of range, two instances, then whatever is created.
  std::vector<int> refs = {0, 1, -1, 99999};
  for (int i = 0; i < 2; ++i) refs.push_back(Int(Id::Instance_Create, {I(Int(Id::Model_CreateEmpty))}));
  const float plain[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 3.0f, 0.25f, -0.5f};
  const float extreme[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 1e-30f, 1e7f};
  const int ints[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 256, INT_MIN, INT_MAX};

  Random random{20261215u};
  for (int call = 0; call < 4000; ++call) {
    const METHODDATA& m = *methods[random.Next() % methods.size()];
    std::vector<VARIANT> args;
    for (UINT k = 0; k < m.cArgs; ++k) {
      const std::u16string_view name = m.ppdata[k].szName;
      if (m.ppdata[k].vt == VT_R4) {
        args.push_back(F(random.Next() % 10 == 0 ? random.Pick(extreme) : random.Pick(plain)));
      } else if (name.find(u"Shape") != name.npos || name.find(u"Body") != name.npos ||
                 name.find(u"Constraint") != name.npos || name.find(u"Instance") != name.npos) {
        args.push_back(I(refs[random.Next() % refs.size()]));
      } else {
        args.push_back(I(random.Pick(ints)));
      }
    }
    InvokeResult r = InvokeArgs(static_cast<Id>(m.dispid), args);
    ASSERT_EQ(S_OK, r.hr) << ToUtf8(m.szName);
    if (std::u16string_view(m.szName).find(u"Create") != std::u16string_view::npos && r.value.lVal > 0)
      refs.push_back(r.value.lVal);
    if (call % 40 == 0) {
      Step(1.0f / 60.0f);
      Messages();
    }
  }
  Messages();

  // Everything the stream made can be deleted, constraints first; then a new ball falls as in
  // an empty world (whatever gravity and shapes the stream left behind).
  for (int ref : refs) Invoke(Id::Constraint_Delete, {I(ref)});
  for (int ref : refs) Invoke(Id::RigidBody_Delete, {I(ref)});
  Messages();
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_Constraints.m_Count);
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_RigidBodies.m_Count);
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_pDynamicsWorld->getNumCollisionObjects());
  Invoke(Id::Physics_SetGravity, {F(0), F(-10), F(0)});
  const int ball = Dynamic(Sphere(0.5f), 1.0f, 0, 100, 0);
  ASSERT_NE(0, ball);
  Steps(10, 0.1f);
  Invoke(Id::RigidBody_GetPosition_OutV3, {I(ball)});
  EXPECT_NEAR(100.0f - 10.0f * 0.01f * 55.0f, Reg(1), 1e-3f);
}
