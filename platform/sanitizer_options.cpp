// Run-time options of the sanitized builds, compiled into each of their programs and tests.
//
// intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 and clang 14 takes a block of dynamic
// thread-local storage (OpenMP's workers have them) whose address falls at one particular offset
// in its page for the header of a glibc older than 2.25, reads two words before it as an address
// and a length, and the leak checker's thread-stopping tracer then dies on them ("Tracer caught
// signal 11") at exit, reporting no leak. Which run hits the offset depends on the memory layout,
// so it looks like a flake. The option leaves dynamic TLS to the leak checker's ordinary scan.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
