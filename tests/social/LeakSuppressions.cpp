// OpenSSL's per-thread error record (904 bytes) of a worker thread that ends
// after OpenSSL's own exit handler has dropped the key that frees it is lost
// now and then at exit, out of our reach; libcrypto's frames end the stack there.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:CRYPTO_zalloc\n";
}
