// The CollisionShape_ methods of primitive shapes and compounds through Invoke.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/testing/CollisionShapeTestFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Helpers that wrap Invoke for the calls these tests repeat. They return the reference number, or
// invoke without reading messages.
class Shapes : public ShapeTest {
 protected:
  int Box(float x = 1, float y = 1, float z = 1) { return Int(Id::CollisionShape_Create_Box, {F(x), F(y), F(z)}); }
  int Compound() { return Int(Id::CollisionShape_Create_Compound); }
  // The axes (1,0,0) and (0,1,0) leave the child unrotated, so only (x, y, z) sets its place in
  // the compound.
  void AddChild(int compound, int child, float x = 0, float y = 0, float z = 0) {
    Invoke(Id::CollisionShape_Compound_AddChild,
           {I(compound), I(child), F(x), F(y), F(z), F(1), F(0), F(0), F(0), F(1), F(0)});
  }
  // Uses UpDimension 1, ChannelIndex 0 and HalfBoundHeight 1, with no quad-edge flip and no
  // diamond pattern.
  int HeightField(int surface) {
    return Int(Id::CollisionShape_Create_HeightField_UsingCPUSurface, {I(surface), I(1), I(0), F(1), I(0), I(0)});
  }
  int Surface(int width, int height) {
    return Int(Id::CPUSurface_CreateFixed, {I(width), I(height), F(0), F(0), F(0), F(0)});
  }
};

TEST_F(Shapes, CreatorsRefuseSizesThatAreNotGreaterThanZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Id Method;
    std::vector<float> Args;
    const char* Message;
  } cases[] = {
      {Id::CollisionShape_Create_Box, {0, 1, 1}, "CollisionShape_Create_Box: HalfWidth must be greater than zero."},
      {Id::CollisionShape_Create_Box, {1, -1, 0}, "CollisionShape_Create_Box: HalfHeight must be greater than zero."},
      {Id::CollisionShape_Create_Box, {1, 1, nan}, "CollisionShape_Create_Box: HalfDepth must be greater than zero."},
      {Id::CollisionShape_Create_Sphere, {0}, "CollisionShape_Create_Sphere: Radius must be greater than zero."},
      {Id::CollisionShape_Create_Cylinder, {-1, 1, 1}, "CollisionShape_Create_Cylinder: HalfWidth must be greater than zero."},
      {Id::CollisionShape_Create_Cylinder, {1, 0, 1}, "CollisionShape_Create_Cylinder: HalfHeight must be greater than zero."},
      {Id::CollisionShape_Create_Cylinder, {1, 1, 0}, "CollisionShape_Create_Cylinder: HalfDepth must be greater than zero."},
      {Id::CollisionShape_Create_Capsule, {0, 1}, "CollisionShape_Create_Capsule: Radius must be greater than zero."},
      {Id::CollisionShape_Create_Capsule, {1, 0}, "CollisionShape_Create_Capsule: Height must be greater than zero."},
      {Id::CollisionShape_Create_Cone, {nan, 1}, "CollisionShape_Create_Cone: Radius must be greater than zero."},
      {Id::CollisionShape_Create_Cone, {1, -2}, "CollisionShape_Create_Cone: Height must be greater than zero."},
  };
  // Each case must return 0 and queue exactly one message. {1, -1, 0} names HalfHeight only,
  // because the checks stop at the first failure.
  for (const Case& c : cases) {
    std::vector<VARIANT> args;
    for (float a : c.Args) args.push_back(F(a));
    // The message is streamed only to name the failing case.
    EXPECT_EQ(0, InvokeArgs(c.Method, args).value.lVal) << c.Message;
    EXPECT_EQ(Strings{c.Message}, Messages());
  }
  // No refusal leaves a record behind, since a failed size check never allocates a shape.
  EXPECT_EQ(0, m_Ctrl->m_EngineCore.m_CollisionShapes.m_Count);
}

TEST_F(Shapes, DimensionsReadBackAsTheLibraryKeepsThem) {
  // The margin of a default box, which boxes and cylinders subtract from their stored half
  // extents.
  const float margin = btBoxShape(btVector3(1, 1, 1)).getMargin();
  const int box = Box(1, 2, 3);
  const int cylinder = Int(Id::CollisionShape_Create_Cylinder, {F(1), F(2), F(3)});
  const int capsule = Int(Id::CollisionShape_Create_Capsule, {F(0.5f), F(1)});
  const int sphere = Int(Id::CollisionShape_Create_Sphere, {F(2)});
  const int cone = Int(Id::CollisionShape_Create_Cone, {F(0.5f), F(1)});
  struct Case {
    Id Getter;
    int Shape;
    float Expected;
  } cases[] = {
      {Id::CollisionShape_GetHalfWidth, box, 1 - margin},      {Id::CollisionShape_GetHalfHeight, box, 2 - margin},
      {Id::CollisionShape_GetHalfDepth, box, 3 - margin},      {Id::CollisionShape_GetHalfWidth, cylinder, 1 - margin},
      {Id::CollisionShape_GetHalfDepth, cylinder, 3 - margin}, {Id::CollisionShape_GetRadius, capsule, 0.5f},
      {Id::CollisionShape_GetHalfHeight, capsule, 1.0f},       {Id::CollisionShape_GetRadius, sphere, 2.0f},
  };
  // The shape number is streamed to tell the failing cases apart.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.Expected, Float(c.Getter, {I(c.Shape)})) << c.Shape;
  // The cone's values are whatever the library keeps; it answers rather than refusing.
  EXPECT_NE(-1.0f, Float(Id::CollisionShape_GetHalfWidth, {I(cone)}));
  EXPECT_EQ(Strings{}, Messages());

  struct Refusal {
    Id Getter;
    int Shape;
    const char* Message;
  } refusals[] = {
      {Id::CollisionShape_GetRadius, box, "CollisionShape_GetRadius: CollisionShape is not a sphere or capsule."},
      {Id::CollisionShape_GetHalfWidth, capsule, "CollisionShape_GetHalfWidth: CollisionShape is not a box, cone or cylinder."},
      {Id::CollisionShape_GetHalfHeight, sphere,
       "CollisionShape_GetHalfHeight: CollisionShape is not a box, cone, cylinder or capsule."},
      {Id::CollisionShape_GetHalfDepth, capsule, "CollisionShape_GetHalfDepth: CollisionShape is not a box, cone or cylinder."},
  };
  for (const Refusal& r : refusals) {
    // A refusal returns -1 and queues exactly the getter's own message.
    EXPECT_EQ(-1.0f, Float(r.Getter, {I(r.Shape)}));
    EXPECT_EQ(Strings{r.Message}, Messages());
  }
  // An unknown number queues two messages: first the range error, then the getter's
  // invalid-reference message.
  EXPECT_EQ(-1.0f, Float(Id::CollisionShape_GetRadius, {I(12345)}));
  EXPECT_EQ((Strings{"12345 is out of bound for the reference numbers.",
                     "CollisionShape_GetRadius: CollisionShape equals 12345 and is not a valid CollisionShape reference."}),
            Messages());
}

TEST_F(Shapes, InertiaPerMassIsCachedUntilTheShapeIsScaled) {
  const int box = Box(1, 1, 1);
  // The first query computes the inertia and sets the cache flag.
  Invoke(Id::CollisionShape_GetLocalInertiaPerMass_OutV3, {I(box)});
  btVector3 expected;
  // The expected value comes from the library itself for mass 1, the same mass the per-mass value
  // uses.
  btBoxShape(btVector3(1, 1, 1)).calculateLocalInertia(1, expected);
  EXPECT_FLOAT_EQ(expected.x(), Register1()[0]);
  EXPECT_FLOAT_EQ(expected.z(), Register1()[2]);
  EXPECT_TRUE(Record(box)->m_LocalInertiaUpToDate);

  Invoke(Id::CollisionShape_SetLocalScaling, {I(box), F(2), F(1), F(1)});
  // Scaling clears the cache, even though the inertia has not been asked for again.
  EXPECT_FALSE(Record(box)->m_LocalInertiaUpToDate);
  Invoke(Id::CollisionShape_GetLocalInertiaPerMass_OutV3, {I(box)});
  // Doubling the x scaling widens the box, which raises the inertia about y because that depends
  // on the x and z extents.
  EXPECT_GT(Register1()[1], expected.y());

  Invoke(Id::CollisionShape_GetLocalScaling_OutV3, {I(box)});
  // The fourth component of the scaling output is 0.
  EXPECT_EQ((std::array<float, 4>{2, 1, 1, 0}), Register1());
  const int plane = Int(Id::CollisionShape_Create_StaticPlane, {F(0), F(1), F(0), F(0)});
  // Filled first, so all-zero registers below show that the call wrote them.
  FillRegisters();
  Invoke(Id::CollisionShape_GetLocalInertiaPerMass_OutV3, {I(plane)});
  // The static plane's inertia per mass is all zeros, and no message is queued for it.
  EXPECT_EQ((std::array<float, 16>{}), Registers());
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(Shapes, CompoundChildrenFollowTheRules) {
  const int compound = Compound(), other = Compound(), box = Box();
  const int plane = Int(Id::CollisionShape_Create_StaticPlane, {F(0), F(1), F(0), F(0)});
  const int field = HeightField(Surface(2, 2));
  // The height field is needed as the concave child for the static-shape case.
  ASSERT_NE(0, field);
  // This is the only accepted AddChild here; every case below must be refused.
  AddChild(compound, box, 1, 2, 3);
  EXPECT_EQ(Strings{}, Messages());
  struct Case {
    int Compound, Child;
    const char* Message;
  } cases[] = {
      {other, box,
       "CollisionShape_Compound_AddChild: Because of a limitation in the physics engine, a shape can not be part of more "
       "than one compound shape."},
      {box, other, "CollisionShape_Compound_AddChild: CompoundShape is not a compound collision shape."},
      {other, compound,
       "CollisionShape_Compound_AddChild: ChildShape is also a compound collision shape. Compound shapes can not contain "
       "other compound shapes because that would make it hard for non recursive languages to get all children."},
      {other, plane, "CollisionShape_Compound_AddChild: Compound shapes may not contain infinite shapes."},
      {other, field, "CollisionShape_Compound_AddChild: Compound shapes may not contain static shapes."},
      {other, 0, "A NULL reference was given to a method that don't allow null."},
  };
  // Only the first message of each case is checked. The {box, other} case shows that the
  // CompoundShape check comes before the check on the child being a compound.
  for (const Case& c : cases) {
    AddChild(c.Compound, c.Child);
    EXPECT_EQ(c.Message, Messages().at(0));
  }
  // The compound keeps its one child, and other stays empty after all the refusals.
  EXPECT_EQ(1, Int(Id::CollisionShape_GetNumberOfChildren, {I(compound)}));
  EXPECT_EQ(0, Int(Id::CollisionShape_GetNumberOfChildren, {I(other)}));
  EXPECT_EQ(-1, Int(Id::CollisionShape_GetNumberOfChildren, {I(box)}));
  // 999 fails the lookup, which gives -2 rather than -1.
  EXPECT_EQ(-2, Int(Id::CollisionShape_GetNumberOfChildren, {I(999)}));
  // Discards the messages queued by the lookup of 999.
  Messages();
  // The single use is the compound's hold on the box.
  EXPECT_EQ(1, Record(box)->Header.UseCount);
  EXPECT_FALSE(Record(compound)->m_LocalInertiaUpToDate);

  EXPECT_EQ(box, Int(Id::CollisionShape_Compound_GetChild_OutM4, {I(compound), I(0)}));
  // Identity rotation in elements 0-10, the position (1, 2, 3) in 12-14, and 1 in element 15.
  EXPECT_EQ((std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}), Registers());
  // Filled so that the zeros after the refusal show the method cleared the registers.
  FillRegisters();
  EXPECT_EQ(-1, Int(Id::CollisionShape_Compound_GetChild_OutM4, {I(compound), I(1)}));
  EXPECT_EQ(Strings{"CollisionShape_Compound_GetChild_OutM4: Index is out of bound. Index must be from 0 to the number of "
                    "children - 1."},
            Messages());
  EXPECT_EQ((std::array<float, 16>{}), Registers());
  EXPECT_EQ(-1, Int(Id::CollisionShape_Compound_GetChild_OutM4, {I(box), I(0)}));
  EXPECT_EQ(Strings{"CollisionShape_Compound_GetChild_OutM4: CompoundShape is not a compound collision shape."}, Messages());

  // A used child cannot go; deleting its compound gives it back.
  Invoke(Id::CollisionShape_Delete, {I(box)});
  // The use count held by the compound blocks the deletion.
  EXPECT_EQ(Strings{"You tried to delete a CollisionShape before deleting 1 things that are using it!"}, Messages());
  Invoke(Id::CollisionShape_Delete, {I(compound)});
  // Deleting the compound returns its use of the child and clears the child's compound flag.
  EXPECT_EQ(0, Record(box)->Header.UseCount);
  EXPECT_FALSE(Record(box)->m_IsPartOfCompound);
}

TEST_F(Shapes, AChildOfADeletedCompoundStaysAShapeOfItsOwn) {
  const int compound = Compound(), box = Box(2, 1, 1);
  AddChild(compound, box);
  Invoke(Id::CollisionShape_Delete, {I(compound)});
  // The child record keeps its library shape after its compound is gone.
  ASSERT_NE(nullptr, Record(box)->m_pShape);
  // A fresh box of the same size gives the reference value, so the child reads back with unchanged
  // dimensions.
  EXPECT_EQ(Float(Id::CollisionShape_GetHalfWidth, {I(Box(2, 1, 1))}), Float(Id::CollisionShape_GetHalfWidth, {I(box)}));
  const int other = Compound();
  // Accepted because deleting the first compound cleared m_IsPartOfCompound.
  AddChild(other, box);
  EXPECT_EQ(1, Int(Id::CollisionShape_GetNumberOfChildren, {I(other)}));
  EXPECT_EQ(Strings{}, Messages());
  // Deleting the compound first releases the box, so both deletions pass without a message.
  Invoke(Id::CollisionShape_Delete, {I(other)});
  Invoke(Id::CollisionShape_Delete, {I(box)});
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(Shapes, ScalingACompoundScalesItsChildrenFromWhereTheyWereAdded) {
  const int compound = Compound(), box = Box(), sphere = Int(Id::CollisionShape_Create_Sphere, {F(1)});
  AddChild(compound, box, 1, 2, 3);
  AddChild(compound, sphere, -1, 0, 0);
  auto childOrigin = [&](int index) {
    Invoke(Id::CollisionShape_Compound_GetChild_OutM4, {I(compound), I(index)});
    return btVector3(m_Ctrl->m_Registers[12], m_Ctrl->m_Registers[13], m_Ctrl->m_Registers[14]);
  };
  const btCollisionShape* boxShape = Record(box)->m_pShape;

  Invoke(Id::CollisionShape_SetLocalScaling, {I(compound), F(2), F(3), F(4)});
  // The box added at (1, 2, 3) under scaling (2, 3, 4) moves to (2, 6, 12), with each coordinate
  // multiplied by its own axis.
  EXPECT_EQ(btVector3(2, 6, 12), childOrigin(0));
  // The child's own scaling takes the compound's scaling.
  EXPECT_EQ(btVector3(2, 3, 4), boxShape->getLocalScaling());
  // Scaled to nothing on one axis and back: the children come back from their unit placement.
  for (const btVector3& scaling : {btVector3(2, 2, 2), btVector3(0, 1, 1), btVector3(1, 1, 1)})
    Invoke(Id::CollisionShape_SetLocalScaling, {I(compound), F(scaling.x()), F(scaling.y()), F(scaling.z())});
  // After x passes through 0 the positions come back exactly. The current values alone could not
  // give this, since 0 times anything stays 0.
  EXPECT_EQ(btVector3(1, 2, 3), childOrigin(0));
  EXPECT_EQ(btVector3(-1, 0, 0), childOrigin(1));
  EXPECT_EQ(btVector3(1, 1, 1), boxShape->getLocalScaling());
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(Shapes, ChangesReachTheModifiedListOnlyForShapesInUse) {
  EngineCore& engine = m_Ctrl->m_EngineCore;
  const int box = Box(), unused = Box(), compound = Compound(), child = Box();
  // A shape nothing uses is never listed, so the list stays null.
  Invoke(Id::CollisionShape_SetLocalScaling, {I(unused), F(2), F(2), F(2)});
  EXPECT_EQ(nullptr, engine.m_pModifiedCollisionShapes);
  AddBody(box, 1, btVector3(0, 5, 0));
  // Two changes of the same shape list it once: one entry and no next.
  Invoke(Id::CollisionShape_SetLocalScaling, {I(box), F(2), F(2), F(2)});
  Invoke(Id::CollisionShape_SetLocalScaling, {I(box), F(3), F(3), F(3)});
  ASSERT_NE(nullptr, engine.m_pModifiedCollisionShapes);
  EXPECT_EQ(Record(box), engine.m_pModifiedCollisionShapes->pOwner);
  EXPECT_EQ(nullptr, engine.m_pModifiedCollisionShapes->pNext);

  // A child that changes marks the compound its body is built on.
  AddBody(compound, 1, btVector3(5, 5, 0));
  AddChild(compound, child);
  // A step empties the list.
  Invoke(Id::Physics_Step, {F(0.01f)});
  EXPECT_EQ(nullptr, engine.m_pModifiedCollisionShapes);
  // Scaling the child lists the compound, since the body is built on the compound.
  Invoke(Id::CollisionShape_SetLocalScaling, {I(child), F(4), F(4), F(4)});
  EXPECT_TRUE(Listed(engine.m_pModifiedCollisionShapes, Record(compound)));
  btVector3 aabbMin, aabbMax;
  Record(compound)->m_pShape->getAabb(btTransform::getIdentity(), aabbMin, aabbMax);
  // A unit box scaled by 4 reaches about 4 on x, so a maximum above 3.5 shows the compound's
  // bounds were refreshed.
  EXPECT_GT(aabbMax.x(), 3.5f);
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(Shapes, HeightFieldCreationChecksItsArguments) {
  const int surface = Surface(4, 3);
  struct Case {
    int Surface, Up, Channel;
    float HalfBound;
    const char* Message;
  } cases[] = {
      {surface, 3, 0, 1, "CollisionShape_Create_HeightField_UsingCPUSurface: UpDimension is not from 0 to 2 for X, Y or Z."},
      {surface, -1, 0, 1, "CollisionShape_Create_HeightField_UsingCPUSurface: UpDimension is not from 0 to 2 for X, Y or Z."},
      {surface, 1, 4, 1,
       "CollisionShape_Create_HeightField_UsingCPUSurface: ChannelIndex is not from 0 to 3 for Red, Green, Blue or Alpha."},
      {surface, 1, -1, 1,
       "CollisionShape_Create_HeightField_UsingCPUSurface: ChannelIndex is not from 0 to 3 for Red, Green, Blue or Alpha."},
      {surface, 1, 0, -0.5f,
       "CollisionShape_Create_HeightField_UsingCPUSurface: HalfBoundHeight is negative and can therefor not crate a valid "
       "bounding box from -HalfBoundHeight to HalfBoundHeight along the up dimension."},
  };
  // Each refusal returns 0, and the last queued message is the one checked.
  for (const Case& c : cases) {
    EXPECT_EQ(0, Int(Id::CollisionShape_Create_HeightField_UsingCPUSurface,
                     {I(c.Surface), I(c.Up), I(c.Channel), F(c.HalfBound), I(0), I(0)}));
    EXPECT_EQ(c.Message, Messages().back());
  }
  const int box = Box();
  // A box's number passed as CPUSurface fails the typed lookup.
  EXPECT_EQ(0, HeightField(box));
  EXPECT_EQ("CollisionShape_Create_HeightField_UsingCPUSurface: CPUSurface equals " + std::to_string(box) +
                " and is not a valid CPUSurface reference.",
            Messages().back());
  // UpDimension 2, ChannelIndex 3 and HalfBoundHeight 0 sit at the edges of their ranges and are
  // accepted, with both flags on.
  const int field = Int(Id::CollisionShape_Create_HeightField_UsingCPUSurface, {I(surface), I(2), I(3), F(0), I(1), I(1)});
  ASSERT_NE(0, field);
  // The field holds one use of its surface.
  EXPECT_EQ(1, m_Ctrl->m_EngineCore.PointerFromID<CPUSurface_Struct>(surface)->Header.UseCount);
  Invoke(Id::CPUSurface_Delete, {I(surface)});
  // The surface cannot be deleted while the field uses it.
  EXPECT_EQ(Strings{"You tried to delete a CPUSurface before deleting 1 things that are using it!"}, Messages());
  // Deleting the field first releases the surface, so the second CPUSurface_Delete queues nothing.
  Invoke(Id::CollisionShape_Delete, {I(field)});
  Invoke(Id::CPUSurface_Delete, {I(surface)});
  EXPECT_EQ(Strings{}, Messages());
}

TEST(ShapesStopped, CreatorsNeedARunningEngine) {
  CQUELMCtrl* ctrl = new CQUELMCtrl(TheQUELMApp());
  // Without a running engine each creator returns 0 and queues one message.
  EXPECT_EQ(0, Call(ctrl, DISPID(quelm_dispatch::Id::CollisionShape_Create_Compound)).value.lVal);
  EXPECT_EQ(0, Call(ctrl, DISPID(quelm_dispatch::Id::CollisionShape_Create_ConvexHull)).value.lVal);
  // Messages are taken in the order they were queued, and each taken text is freed with FreeText
  // below.
  char16_t* first = ctrl->Queue().TakeFirst();
  char16_t* second = ctrl->Queue().TakeFirst();
  EXPECT_EQ("CollisionShape_Create_Compound: The engine is not running.", ToUtf8(first));
  EXPECT_EQ("CollisionShape_Create_ConvexHull: The engine is not running.", ToUtf8(second));
  MessageQueue::FreeText(first);
  MessageQueue::FreeText(second);
  ctrl->Release();
}

}  // namespace
