// Points LeakSanitizer at the project's suppressions of third-party leaks (the test's
// environment is set by the shared test function, so the binary names the file itself).
// Thread-local storage is not scanned: the print plugins that the printing tests load leave
// a dynamic TLS block of a bogus size behind, and scanning it crashes the leak check at exit.
// The program keeps nothing of its own in thread-local storage.
extern "C" const char* __lsan_default_options() { return "use_tls=0:suppressions=" QOLM_LSAN_SUPPRESSIONS; }
