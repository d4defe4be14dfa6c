// A type test as the first markup call of a program: nothing has registered
// the type descriptors yet (the other markup tests register them all).
#include <gtest/gtest.h>

#include "toolkit/markup/markupelements.h"

namespace {

TEST(MarkupFirstCast, ACastBeforeAnyRegistrationFindsTheTypes) {
  // A string's constructor asks for no descriptor.
  CTKMarkupObject* text = new CTKMarkupString(u"x");
  EXPECT_EQ(MarkupDynamicCast<CTKMarkupString>(text), text);
  EXPECT_EQ(MarkupDynamicCast<CTKMarkupObject>(text), text);
  EXPECT_EQ(MarkupDynamicCast<CTKMarkupInt>(text), nullptr);
  text->Release();
}

}  // namespace
