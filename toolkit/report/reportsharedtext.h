// A text many report objects hold alike (an item's format string): one
// counted copy per distinct text, shared by every holder, so a grid of
// 10^5 rows with two "%0.f" items each keeps one "%0.f".
#pragma once

#include "platform/base/cstring.h"

class CTKReportSharedText {
 public:
  // The empty text.
  CTKReportSharedText() noexcept;
  CTKReportSharedText(const CString& text);  // NOLINT: replaces a CString member
  CTKReportSharedText(LPCTSTR text);         // NOLINT
  CTKReportSharedText(const CTKReportSharedText& other) noexcept;
  CTKReportSharedText& operator=(const CTKReportSharedText& other) noexcept;
  CTKReportSharedText& operator=(const CString& text);
  CTKReportSharedText& operator=(LPCTSTR text);
  ~CTKReportSharedText();

  const CString& Get() const noexcept;
  bool operator==(LPCTSTR text) const { return Get() == text; }
  bool operator!=(LPCTSTR text) const { return !(*this == text); }

  struct Node;

 private:
  Node* m_pNode;
};

// Distinct texts held now (for tests and benchmarks).
std::size_t TKReportSharedTextCount();
