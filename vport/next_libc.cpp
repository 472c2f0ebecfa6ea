/*
 * Finds the definition that comes after this library in the search order, so that a function
 * standing in front of a C library call reaches that call and not itself.
 */
#include "vport/next_libc.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace mova::vport {

void* next_symbol(const char* name) {
  void* symbol = ::dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    // No stdio: it may be what is missing.
    static const char text[] = "mova-vport: the C library lacks ";
    (void)!::write(STDERR_FILENO, text, sizeof text - 1);
    (void)!::write(STDERR_FILENO, name, std::strlen(name));
    (void)!::write(STDERR_FILENO, "\n", 1);
    std::abort();
  }
  return symbol;
}

}  // namespace mova::vport
