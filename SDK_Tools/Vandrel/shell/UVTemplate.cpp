// The UV templates: the visible parts of the model's hidden instance drawn with a UV wireframe
// shader into a square surface whose camera covers the unit square, saved as a PNG file in the
// model's folder to draw textures on.
#include "SDK_Tools/Vandrel/modules/EditorMessages.h"
#include "SDK_Tools/Vandrel/shell/frmMain.h"

void frmMain::ExportUVTemplate(int shader, const WString& fileName, int width, int height) {
  const int surface = m_Engine.DrawSurface_CreateFixed(width, height, 0, false);
  m_Shell.CheckEngineMessages();
  if (surface < 1) {
    MsgBox(u"Failed to allocate a draw surface for the template.", MB_OK, WString());
    return;
  }
  m_Engine.DrawSurface_FillWithColor(surface, 0, 0, 0, 1);
  m_Shell.CheckEngineMessages();
  const float depth = (m_Engine.Enviroment_GetFarClipPlane() - m_Engine.Enviroment_GetNearClipPlane()) / 2;
  m_Shell.CheckEngineMessages();
  const int camera = m_Display.OrthogonalCamera;
  m_Engine.Camera_Place(camera, 0.5f, 0.5f, depth, 0.5f, 0.5f, 0, 0, -1, 0);
  m_Shell.CheckEngineMessages();
  m_Engine.Camera_SetHalfWidth(camera, 0.5f);
  m_Shell.CheckEngineMessages();
  m_Engine.Camera_SetHalfHeight(camera, 0.5f);
  m_Shell.CheckEngineMessages();
  const int parts = GetPartCount();
  for (int part = 0; part < parts; ++part) {
    if (!m_pViews->IsPartVisible(part)) continue;
    m_Engine.Camera_RenderInstance(camera, surface, m_Data.ModelInstance[2], shader, 1, 2, false, 1, 1, 1, 1, part);
    m_Shell.CheckEngineMessages();
  }
  m_Shell.SendString(fileName);
  const int result = m_Engine.DrawSurface_SaveToFile_InSB(surface);
  m_Shell.CheckEngineMessages();
  if (result == 1)
    MsgBox(fileName + u" was saved to the model's current directory.\r\nUse it to draw textures.", MB_OK, u"Done");
  else
    MsgBox(fileName + u" could not be saved to the model's current directory.", MB_OK | MB_ICONERROR, u"Failed!");
  m_Engine.DrawSurface_Delete(surface);
  m_Shell.CheckEngineMessages();
}
