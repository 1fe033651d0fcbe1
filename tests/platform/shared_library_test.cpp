/*
 * Tries a library that does not exist, then the C library, and checks that a failed load or lookup
 * returns false and names what was missing.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velm {
namespace {

TEST(SharedLibrary, LoadsFindsAndSaysWhatIsMissing) {
  SharedLibrary missing;
  std::string error;
  EXPECT_FALSE(missing.Load("libvelm-no-such-library.so.0", &error));
  EXPECT_FALSE(missing.Loaded());
  EXPECT_EQ(error.rfind("cannot load libvelm-no-such-library.so.0: ", 0), 0u) << error;

  SharedLibrary c;
  ASSERT_TRUE(c.Load("libc.so.6", &error)) << error;
  decltype(&std::strlen) length = nullptr;
  ASSERT_TRUE(c.Bind(length, "strlen", &error));
  EXPECT_EQ(length("four"), 4u);
  // Starts out non-null, so the null check below proves that a failed Bind clears the pointer.
  decltype(&std::strlen) none = &std::strlen;
  EXPECT_FALSE(c.Bind(none, "velm_no_such_function", &error));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(error, "libc.so.6 has no velm_no_such_function");
}

}  // namespace
}  // namespace velm
