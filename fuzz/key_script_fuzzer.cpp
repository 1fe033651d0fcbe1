#include "fuzz/fuzz_targets.h"
#include "fuzz/shell_recorder.h"

// Before any input: the > command, typed as a user would, must reach the recorder and start
// nothing, or this fuzzer could run whatever random keys spell.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  velm::fuzz::RequireNoCommandRuns([] { return velm::fuzz::RecordedShellCommands(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velm::fuzz::FuzzKeyScript({reinterpret_cast<const char*>(data), size});
  return 0;
}
