// Points LeakSanitizer at the project's suppressions of third-party leaks (the test's
// environment is set by the shared test function, so the binary names the file itself).
extern "C" const char* __lsan_default_options() { return "suppressions=" QOLM_LSAN_SUPPRESSIONS; }
