// A library in a module's place that exports no entry.
extern "C" __attribute__((visibility("default"))) int vasdel_something_else() { return 0; }
