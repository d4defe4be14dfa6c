// A type test as the first markup call of a program: nothing has registered
// the type descriptors yet (the other markup tests register them all).
#include <gtest/gtest.h>

#include "toolkit/markup/markupelements.h"

namespace {

TEST(MarkupFirstCast, ACastBeforeAnyRegistrationFindsTheTypes) {
  // The first object made has the descriptors registered (the descriptors
  // are objects too), so its type tests find them.
  CTKMarkupObject* text = new CTKMarkupString(u"x");
  EXPECT_NE(text->GetType(), nullptr);
  EXPECT_EQ(MarkupDynamicCast<CTKMarkupString>(text), text);
  EXPECT_EQ(MarkupDynamicCast<CTKMarkupObject>(text), text);
  EXPECT_EQ(MarkupDynamicCast<CTKMarkupInt>(text), nullptr);
  text->Release();
}

}  // namespace
