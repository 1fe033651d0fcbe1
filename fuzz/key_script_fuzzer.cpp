/*
 * Hands each libFuzzer input to FuzzKeyScript as a key script.
 */
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velm::fuzz::FuzzKeyScript({reinterpret_cast<const char*>(data), size});
  return 0;
}
