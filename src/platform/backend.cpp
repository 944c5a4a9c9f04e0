#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

namespace {
Backend* installed = nullptr;
}

Backend& CurrentBackend() {
  if (installed == nullptr) {
    // A platform call before start-up is a programming error, not a user's.
    std::fputs("kelmory: no backend installed\n", stderr);
    std::abort();
  }
  return *installed;
}

void InstallBackend(Backend* backend) { installed = backend; }

Backend* InstalledBackend() { return installed; }
