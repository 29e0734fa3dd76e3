// Every step of a draw surface's sizing made to throw, and every device call of it made to
// refuse, in turn: each queues its own text in the wording of the build this test is linked into
// (the program runs in build 12 and in build 10).
#include "engine/core/BuildInfo.h"
#include "engine/core/Guard.h"
#include "engine/render/DrawSurfaces.h"
#include "engine/render/testing/RenderTestFixture.h"

namespace {

using Strings = std::vector<std::string>;

// A surface to size: an ordinary one with an extra colour buffer and one depth buffer, an
// ordinary one with two depth buffers, or the final draw surface.
enum class Kind { ExtraOneDepth, TwoDepths, Final };

struct SizingCase {
  Kind kind;
  std::string text;  // without the method's name
  bool thrown;       // a guard text (the sizing ends there) or a refused call's text
};

std::vector<SizingCase> Cases() {
  using enum Kind;
  std::vector<SizingCase> cases = {
      {ExtraOneDepth, "Access violation was detected.\n", true},
      {ExtraOneDepth, "Access violation was detected while releasing old memory.\n", true},
      {ExtraOneDepth, "Access violation was detected while telling the draw surface that it is empty.\n", true},
      {ExtraOneDepth, "Access violation was detected while giving the draw surface it's new dimensions.\n", true},
      {ExtraOneDepth, "Access violation was detected while telling the draw surface if it has an extra color buffer.\n", true},
      {ExtraOneDepth, "Access violation was detected while creating the color buffer.\n", true},
      {ExtraOneDepth, "Could not create the color buffer.", false},
      {ExtraOneDepth, "Access violation was detected while creating the extra color buffer.\n", true},
      {ExtraOneDepth, "Could not create the extra color buffer.", false},
      {ExtraOneDepth, "Access violation was detected while creating the color output.\n", true},
      {ExtraOneDepth, "Could not create the color output.", false},
      {ExtraOneDepth, "Access violation was detected while creating the extra color output.\n", true},
      {ExtraOneDepth, "Could not create the extra color output.", false},
      {ExtraOneDepth, "Access violation was detected while creating the color input.\n", true},
      {ExtraOneDepth, "Could not create the color input.", false},
      {ExtraOneDepth, "Access violation was detected while creating the extra color input.\n", true},
      {ExtraOneDepth, "Could not create the extra color input.", false},
      {ExtraOneDepth, "Access violation was detected while setting the number of depth buffers.\n", true},
      {ExtraOneDepth, "Access violation was detected while creating the depth buffer.\n", true},
      {ExtraOneDepth, "Could not create the depth buffer.", false},
      {ExtraOneDepth, "Access violation was detected while creating the depth stencil view.\n", true},
      {ExtraOneDepth, "Could not create the depth stencil view.", false},
      {ExtraOneDepth, "Access violation was detected while creating the depth output for the only depth buffer.\n", true},
      {ExtraOneDepth, "Could not create the depth output for the only depth buffer.", false},
      {ExtraOneDepth, "Access violation was detected while setting the initial swap state.\n", true},
      {TwoDepths, "Access violation was detected while creating the extra depth buffer.\n", true},
      {TwoDepths, "Could not create the extra depth buffer.", false},
      {TwoDepths, "Access violation was detected while creating the depth output for the extra depth buffer.\n", true},
      {TwoDepths, "Could not create the depth output for the extra depth buffer.", false},
      {Final, "Access violation was detected while resizing the swap chain's buffers.\n", true},
      {Final, "Could not resize the swap chain buffers.", false},
      {Final, "Access violation was detected while releasing the back buffer.\n", true},
  };
  // The final surface's own buffer and colour input, which build 10 words differently.
  const std::vector<SizingCase> final12 = {
      {Final, "Access violation was detected while getting the back buffer.\n", true},
      {Final, "Could not get the back buffer.", false},
      {Final, "Access violation was detected while creating the color input for the final draw surface.\n", true},
      {Final, "Could not create the color input for the final draw surface.", false},
  };
  const std::vector<SizingCase> final10 = {
      {Final, "Access violation was detected while getting the swap chain buffer.\n", true},
      {Final, "Could not get the swap chain buffer.", false},
      {Final, "Access violation was detected while create the color input.\n", true},
      {Final, "Could not create the color input.", false},
  };
  for (const SizingCase& c : ThisBuild().Number == 10 ? final10 : final12) cases.push_back(c);
  return cases;
}

class DrawSurfaceSizing : public RenderTest {
 protected:
  EngineCore& Engine() { return m_Ctrl->m_EngineCore; }
  DrawSurface_Struct* Record(int id) { return Engine().DrawSurfacePointerFromID(id); }
  // Sizes the surface to another width under the fault; how often the named step started.
  int SizeUnder(const std::string& text, DrawSurface_Struct* s, const DrawSurfaceBuffers& buffers) {
    const std::u16string wide = FromUtf8(text);
    StepFault fault{wide.c_str()};
    Engine().m_pStepFault = &fault;
    DrawSurface_SetSize(Engine(), s, s->m_Width == 8 ? 9 : 8, 4, buffers);
    Engine().m_pStepFault = nullptr;
    return fault.hits;
  }
};

TEST_F(DrawSurfaceSizing, EveryStepQueuesItsTextInThisBuildsWording) {
  DrawSurface_Struct* surfaces[] = {
      Record(Int(Id::DrawSurface_CreateFixed, {I(8), I(4), I(1), VariantBool(true)})),
      Record(Int(Id::DrawSurface_CreateFixed, {I(8), I(4), I(2), VariantBool(false)})),
      &Engine().m_SurfaceScreen,
  };
  const DrawSurfaceBuffers buffers[] = {
      {.numberOfDepthBuffers = 1, .useExtraColorBuffer = true},
      {.numberOfDepthBuffers = 2},
      {.isFinalDrawSurface = true, .numberOfDepthBuffers = 2},
  };
  ASSERT_EQ(Strings{}, Messages());
  for (const SizingCase& c : Cases()) {
    const std::string text = "DrawSurface_SetSize: " + c.text;
    SCOPED_TRACE(text);
    const int kind = int(c.kind);
    EXPECT_EQ(1, SizeUnder(text, surfaces[kind], buffers[kind]));
    const Strings messages = Messages();
    if (c.thrown) {
      EXPECT_EQ(Strings{text}, messages) << "a thrown step ends the sizing";
    } else {
      // A refused call leaves its resource out, and the steps that need it refuse after it.
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(text, messages.front());
    }
  }
  // Every surface sizes cleanly again afterwards.
  for (int kind = 0; kind < 3; kind++) {
    DrawSurface_SetSize(Engine(), surfaces[kind], surfaces[kind]->m_Width == 8 ? 9 : 8, 4, buffers[kind]);
    EXPECT_TRUE(DrawSurface_HasResources(Engine(), *surfaces[kind], u"Test")) << kind;
  }
  EXPECT_EQ(Strings{}, Messages());
}

TEST_F(DrawSurfaceSizing, TheFinalSurfaceRefusesAnExtraColorBuffer) {
  DrawSurface_Struct& screen = Engine().m_SurfaceScreen;
  DrawSurface_SetSize(Engine(), &screen, 20, 10,
                      {.isFinalDrawSurface = true, .numberOfDepthBuffers = 2, .useExtraColorBuffer = true});
  EXPECT_EQ(Strings{"DrawSurface_SetSize: The final draw surface may not have an extra color buffer."}, Messages());
  EXPECT_EQ(20, screen.m_Width);
  EXPECT_EQ(0, screen.m_HasExtraColorBuffer);
  EXPECT_EQ(nullptr, screen.m_pExtraColorBuffer);
  EXPECT_EQ(nullptr, screen.m_pExtraColorOutput);
  EXPECT_EQ(screen.m_pColorInput, screen.m_pCurrentColorInput) << "it draws into the swap chain's buffer";
  EXPECT_NE(nullptr, screen.m_pColorInput);
}

}  // namespace
