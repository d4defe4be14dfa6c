// Holds a reference on a bar or control while application code runs (a
// command handler may release what started it).
#pragma once

template <class T>
class TKRibbonHold {
 public:
  explicit TKRibbonHold(T* p) : m_p(p) {
    if (m_p) m_p->InternalAddRef();
  }
  ~TKRibbonHold() {
    if (m_p) m_p->InternalRelease();
  }
  TKRibbonHold(const TKRibbonHold&) = delete;
  TKRibbonHold& operator=(const TKRibbonHold&) = delete;

 private:
  T* m_p;
};
