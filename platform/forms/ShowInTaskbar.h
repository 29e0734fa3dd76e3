// A form's ShowInTaskbar setting. False keeps the form's window out of the task bar by asking the
// window manager through the standard window state (_NET_WM_STATE_SKIP_TASKBAR), so the window
// stays a normal one that gets the keyboard; a tool window would stay out of the task bar too,
// but some window managers then withhold the keyboard from it.
// Only Qt's X11 platform has such a state; elsewhere (off-screen, Wayland) the setting is kept
// and does nothing.
#pragma once

class QWidget;

// Sets the setting of the top-level form; it holds from then on, through later shows, hides and
// Qt's own changes of the window state (full screen, maximised). The form's window is left to
// be made when it is first shown, where it has none yet.
void SetShowInTaskbar(QWidget& form, bool show);
