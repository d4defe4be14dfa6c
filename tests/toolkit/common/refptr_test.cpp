// The counted-reference holder: what each way of making, copying, moving
// and letting go of a holder does to a real command target's count, and
// that the object ends exactly once, when the last reference goes.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/base/cmdtarget.h"
#include "toolkit/common/refptr.h"

namespace {

// A command target that tells its count and reports its end.
class Counted : public CCmdTarget {
 public:
  // The counter is borrowed, so it has to outlive the object, which writes to it as it ends.
  explicit Counted(int* pEnded) : m_pEnded(pEnded) {}
  LONG Count() const { return m_dwRef; }
  void OnFinalRelease() override {
    ++*m_pEnded;
    // The increment comes first because the base version deletes the object, as MFC's does, and
    // m_pEnded goes with it.
    CCmdTarget::OnFinalRelease();
  }

 private:
  int* m_pEnded;
};

// Gives the converting case a second holder type. The test loop allocates this class so that the
// downcast there is valid.
class DerivedCounted : public Counted {
 public:
  using Counted::Counted;
};

struct Case {
  const char* what;
  // Works on the object (its count is 1, the test's own reference) and
  // answers the count while the holders it made still live.
  std::function<LONG(Counted*)> run;
  // Includes the test's own reference, so 2 means one more reference is held besides it.
  LONG nWhileHeld;
};

TEST(RefPtrTest, EachOperationLeavesTheCountItShould) {
  const Case cases[] = {
      {"holding adds one",
       [](Counted* p) {
         const CTKRefPtr<Counted> ref(p);
         return p->Count();
       },
       2},
      {"adopting adds none",
       [](Counted* p) {
         // Gives Adopt a reference of its own to take: the count goes from 1 to 2, Adopt leaves it
         // at 2, and subtracting this one gives 1. Without it the holder's destructor would use up
         // the test's reference and end the object.
         p->InternalAddRef();
         const auto ref = CTKRefPtr<Counted>::Adopt(p);
         return p->Count() - 1;
       },
       1},
      {"a copy adds one",
       [](Counted* p) {
         const CTKRefPtr<Counted> ref(p);
         const CTKRefPtr<Counted> copy(ref);  // NOLINT(performance-unnecessary-copy-initialization)
         return p->Count();
       },
       3},
      {"a move hands the one over",
       [](Counted* p) {
         CTKRefPtr<Counted> ref(p);
         // The count stays at 2, the test's reference plus the one now in moved, because ref gives
         // up its share without a release.
         const CTKRefPtr<Counted> moved(std::move(ref));
         EXPECT_FALSE(ref);  // NOLINT(bugprone-use-after-move)
         EXPECT_EQ(moved.Get(), p);
         return p->Count();
       },
       2},
      {"copy-assigning over another object",
       [](Counted* p) {
         int nOtherEnded = 0;
         CTKRefPtr<Counted> ref(p);
         // A new object starts with a count of 1, which Adopt takes over. The assignment below
         // therefore drops its last reference, and nOtherEnded must be 1 while other itself is
         // still alive.
         auto other = CTKRefPtr<Counted>::Adopt(new Counted(&nOtherEnded));
         other = ref;
         EXPECT_EQ(nOtherEnded, 1);
         return p->Count();
       },
       3},
      {"move-assigning over another object",
       [](Counted* p) {
         int nOtherEnded = 0;
         CTKRefPtr<Counted> ref(p);
         auto other = CTKRefPtr<Counted>::Adopt(new Counted(&nOtherEnded));
         other = std::move(ref);
         EXPECT_EQ(nOtherEnded, 1);
         EXPECT_FALSE(ref);  // NOLINT(bugprone-use-after-move)
         return p->Count();
       },
       2},
      {"assigning to itself keeps the object",
       [](Counted* p) {
         p->InternalAddRef();
         auto ref = CTKRefPtr<Counted>::Adopt(p);
         // Through the alias, source and target are one holder. A move that cleared its source
         // last would leave Get() null here.
         auto& same = ref;
         ref = same;
         EXPECT_EQ(ref.Get(), p);
         ref = std::move(same);
         EXPECT_EQ(ref.Get(), p);
         return p->Count();
       },
       2},
      {"resetting lets go now",
       [](Counted* p) {
         CTKRefPtr<Counted> ref(p);
         ref.Reset();
         EXPECT_FALSE(ref);
         // The holder is already empty, so this must not release a second time; the count stays at
         // the test's 1.
         ref = nullptr;
         return p->Count();
       },
       1},
      {"detaching hands the reference to the caller",
       [](Counted* p) {
         CTKRefPtr<Counted> ref(p);
         Counted* pDetached = ref.Detach();
         const LONG nCount = pDetached->Count();
         // Detach leaves its reference with the caller, so the count of 2 is read first and the
         // reference then dropped by hand. Otherwise the loop would find 2 instead of 1.
         pDetached->InternalRelease();
         return nCount;
       },
       2},
      {"a derived holder converts",
       [](Counted* p) {
         auto* pDerived = static_cast<DerivedCounted*>(p);
         CTKRefPtr<DerivedCounted> derived(pDerived);
         const CTKRefPtr<Counted> copied(derived);
         // The test, derived and copied make 3; the converting move passes on derived's reference
         // and adds none.
         const CTKRefPtr<Counted> moved(std::move(derived));
         return p->Count();
       },
       3},
      {"an empty holder does nothing",
       [](Counted* p) {
         CTKRefPtr<Counted> empty;
         const CTKRefPtr<Counted> copy(empty);  // NOLINT(performance-unnecessary-copy-initialization)
         empty.Reset();
         return p->Count();
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int nEnded = 0;
    auto* p = new DerivedCounted(&nEnded);
    // The lambda works out its return value before its local holders are destroyed, so this is the
    // count while they still live.
    EXPECT_EQ(c.run(p), c.nWhileHeld);
    // Every holder is gone: only the test's own reference is left.
    EXPECT_EQ(p->Count(), 1);
    EXPECT_EQ(nEnded, 0);
    p->InternalRelease();
    EXPECT_EQ(nEnded, 1);
  }
}

TEST(RefPtrTest, TheLastHolderEndsAnAdoptedObject) {
  int nEnded = 0;
  {
    auto ref = CTKRefPtr<Counted>::Adopt(new Counted(&nEnded));
    {
      const CTKRefPtr<Counted> copy(ref);  // NOLINT(performance-unnecessary-copy-initialization)
    }
    EXPECT_EQ(nEnded, 0);
    // No reference of the test's own exists here. The inner copy took the count to 2 and back to
    // 1, and now moved holds that one; ref is empty and must not release again, or nEnded would
    // not be exactly 1.
    const CTKRefPtr<Counted> moved(std::move(ref));
    EXPECT_EQ(nEnded, 0);
  }
  EXPECT_EQ(nEnded, 1);
}

}  // namespace
