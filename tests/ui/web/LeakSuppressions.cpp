// The web engine's library leaks a few hundred bytes at exit, out of our reach.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libWPEWebKit-1.1.so\n";
}
