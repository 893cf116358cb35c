// The web engine's library leaks a few hundred bytes at exit, out of our reach.
// OpenSSL's per-thread error record (904 bytes) of a worker thread that ends
// after OpenSSL's own exit handler has dropped the key that frees it is lost
// the same way, now and then; libcrypto's frames end the stack there.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libWPEWebKit-1.1.so\n"
           "leak:CRYPTO_zalloc\n";
}
