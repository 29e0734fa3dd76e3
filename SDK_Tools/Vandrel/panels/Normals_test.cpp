// Faceted normals, faceted tangent space and the smoothing of normals and tangent space on small
// models built through Model_ calls.
#include "SDK_Tools/Vandrel/panels/NormalOperations.h"

#include "SDK_Tools/Vandrel/Shapes/EditorMath.h"
#include "SDK_Tools/Vandrel/panels/testing/OperationsFixture.h"

using namespace editor_math;

namespace {

class NormalsTest : public OperationsTest {
 protected:
  NormalOperations m_Normals{m_Services};
};

}  // namespace
