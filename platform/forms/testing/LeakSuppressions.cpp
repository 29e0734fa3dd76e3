// Host test programs keep their one application object to the end of the process, and with it
// what Qt's font database holds of the system's font configuration library. LeakSanitizer
// reports those blocks at exit; they are the library's, not the program's, so they are not
// reported; nor is the block that the message bus library keeps of the session bus connection
// that Qt's accessibility bridge opens on X11. (Read only by LeakSanitizer; without it this
// function is never called.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
