// The digest that names settings keys and copies of settings files: the
// stored names depend on it, so its value for a text never changes.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/sysutil.h"

namespace {

TEST(TextDigest, IsTheTextsFnv1aIn16HexDigits) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "cbf29ce484222325"},
      {"a", "af63dc4c8601ec8c"},
      {"foobar", "85944171f73967e8"},
      {std::string("a\0b", 3), "e5d29919042666b2"},
      {"\xc3\xa9", "0ac21707b7181e01"},
  };
  for (const Case& c : cases) EXPECT_EQ(pv::sys::TextDigest(c.text), c.digest) << c.text;
}

}  // namespace
