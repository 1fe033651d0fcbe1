/*
 * Opens a library through dlopen and looks up its functions by name, keeping one handle that Load
 * must set before FindSymbol can find anything.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace velm {

bool SharedLibrary::Load(const char* file_name, std::string* error) {
  if (handle_ != nullptr) return true;
  dlerror();
  // RTLD_NOW resolves undefined functions here, so a missing dependency fails the load instead of
  // a later call.
  handle_ = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    if (error != nullptr)
      *error = std::string("cannot load ") + file_name + (reason != nullptr ? std::string(": ") + reason : "");
    return false;
  }
  // Kept for FindSymbol's error message.
  file_name_ = file_name;
  return true;
}

void* SharedLibrary::FindSymbol(const char* name, std::string* error) const {
  if (handle_ == nullptr) return nullptr;
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr && error != nullptr) *error = file_name_ + " has no " + name;
  return symbol;
}

}  // namespace velm
