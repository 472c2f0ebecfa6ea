// The definitions that the calls of the preloaded library stand in front of:
// the C library's own, or whatever was loaded before this library.
#pragma once

namespace mova::vport {

// dlsym(RTLD_NEXT, name); never null: a missing one ends the process with a
// message, as nothing could go on without it.
void* next_symbol(const char* name);

}  // namespace mova::vport

// The next definition of a C library function, looked up once.
#define VPORT_NEXT(name)                                                        \
  ([]() {                                                                       \
    static const auto next =                                                    \
        reinterpret_cast<decltype(&::name)>(::mova::vport::next_symbol(#name)); \
    return next;                                                                \
  }())
