// fontconfig keeps its configuration and caches for the life of the process
// and frees them only in FcFini, which a library cannot call safely while
// another user (cairo) may still hold its patterns. LeakSanitizer reads these
// suppressions from the test binary itself.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
