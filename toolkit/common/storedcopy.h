// A stored form filled from an object's members, and the members from a
// loaded stored form, through one list of member and field pairs: the list
// is a generic callable that takes the copy and calls it once a pair, and
// TKStoreOut or TKStoreIn says which way the values go.
#pragma once

// Member to stored field; the field takes the member's number where their
// types differ (flags as int, a kind enum as its number).
struct TKStoreOut {
  template <class Member, class Stored>
  void operator()(const Member& member, Stored& stored) const {
    stored = static_cast<Stored>(member);
  }
};

// Stored field to member, converted back the same way.
struct TKStoreIn {
  template <class Member, class Stored>
  void operator()(Member& member, const Stored& stored) const {
    member = static_cast<Member>(stored);
  }
};
