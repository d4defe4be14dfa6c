// One counted reference on a toolkit object (anything with InternalAddRef
// and InternalRelease): the reference goes with the holder's scope, copies
// add one, moves hand it over. The only place the toolkit pairs the two
// calls by hand.
#pragma once

#include <cstddef>
#include <utility>

template <class T>
class CTKRefPtr {
 public:
  CTKRefPtr() noexcept = default;
  CTKRefPtr(std::nullptr_t) noexcept {}
  // Adds a reference of its own: the caller keeps the one it has.
  explicit CTKRefPtr(T* p) noexcept : m_p(p) {
    if (m_p) m_p->InternalAddRef();
  }
  // Takes over the reference the caller holds (a new object's first one,
  // or one a container hands on); adds none.
  [[nodiscard]] static CTKRefPtr Adopt(T* p) noexcept {
    CTKRefPtr ref;
    ref.m_p = p;
    return ref;
  }

  CTKRefPtr(const CTKRefPtr& other) noexcept : CTKRefPtr(other.m_p) {}
  CTKRefPtr(CTKRefPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  template <class U>
  CTKRefPtr(const CTKRefPtr<U>& other) noexcept : CTKRefPtr(other.Get()) {}
  template <class U>
  CTKRefPtr(CTKRefPtr<U>&& other) noexcept : m_p(other.Detach()) {}

  // The new reference is taken before the old one goes, so assigning a
  // holder to itself (or to another holder of the same object) keeps it.
  CTKRefPtr& operator=(const CTKRefPtr& other) noexcept {
    CTKRefPtr(other).Swap(*this);
    return *this;
  }
  CTKRefPtr& operator=(CTKRefPtr&& other) noexcept {
    CTKRefPtr(std::move(other)).Swap(*this);
    return *this;
  }
  CTKRefPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  ~CTKRefPtr() { Reset(); }

  // Lets go of the reference now; the holder is empty after.
  void Reset() noexcept {
    if (T* p = std::exchange(m_p, nullptr)) p->InternalRelease();
  }
  // Hands the reference to the caller, who must release it.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(m_p, nullptr); }
  void Swap(CTKRefPtr& other) noexcept { std::swap(m_p, other.m_p); }

  T* Get() const noexcept { return m_p; }
  T* operator->() const noexcept { return m_p; }
  T& operator*() const noexcept { return *m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};
