#pragma once
// A shared library loaded while the program runs, so that it is mapped only once a feature
// needs it (the sound system for the first tone, the picture library for a PNG) and a start
// or an export that does not need it never pays for it. A library once loaded stays loaded:
// its threads may outlive any one caller.
#include <mutex>
#include <string>

namespace velm {

class SharedLibrary {
 public:
  // Loads the library of that file name (a soname such as "libSDL2-2.0.so.0"); false with the
  // system's reason in *error when it cannot be loaded.
  bool Load(const char* file_name, std::string* error);
  bool Loaded() const { return handle_ != nullptr; }

  // Sets `function` to the library's function of that name; false (the pointer null and the
  // reason in *error) when the library lacks it.
  template <typename Function>
  bool Bind(Function*& function, const char* name, std::string* error) const {
    function = reinterpret_cast<Function*>(FindSymbol(name, error));
    return function != nullptr;
  }

 private:
  void* FindSymbol(const char* name, std::string* error) const;
  void* handle_ = nullptr;
  std::string file_name_;
};

// A set of a library's functions (a struct of function pointers), loaded and bound by `bind`
// (SharedLibrary, Functions&, std::string* error) -> bool the first time it is asked for, on
// whichever thread asks first; `ok` false with the reason in `error` when the library or one
// of its functions is missing.
template <typename Functions>
struct LibraryFunctions {
  Functions functions{};
  bool ok = false;
  std::string error;
};

template <typename Functions, typename Bind>
const LibraryFunctions<Functions>& LoadFunctionsOnce(const char* file_name, Bind bind) {
  static LibraryFunctions<Functions> loaded;
  static std::once_flag once;
  std::call_once(once, [&] {
    static SharedLibrary library;
    loaded.ok = library.Load(file_name, &loaded.error) && bind(library, loaded.functions, &loaded.error);
  });
  return loaded;
}

}  // namespace velm
