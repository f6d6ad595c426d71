// Linked into every test binary of a sanitizer build: leak reports to ignore, compiled in so that
// they hold however the binary is started (ctest, a debugger, by hand).
extern "C" {

const char* __asan_default_options() { return "detect_leaks=1"; }

const char* __lsan_default_suppressions() {
  return
      // libdbus keeps a process-wide allocation that is never freed on purpose.
      "leak:libdbus-1.so\n"
      // fontconfig's font set, which the text system loads through Qt, lives until the process ends.
      "leak:libfontconfig.so\n";
}

}  // extern "C"
