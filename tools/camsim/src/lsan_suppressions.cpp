// libx265 keeps a few allocations of every encoder it opens until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
