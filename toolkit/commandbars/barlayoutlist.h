// The stored layout of a frame's tool bars, held in memory for one save or
// load: a record per bar, the rows of the four dock bars as bar ids, and the
// screen size the stored positions belong to. It is written to and read
// from the profile sections "<profile>-Summary", "<profile>-Bar<n>" and
// "<profile>-DockBar<d>"; a load reads and checks everything before any of
// it reaches a bar.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "toolkit/commandbars/toolbar.h"

class CTKBarLayoutList {
 public:
  using CToolBarInfo = CTKToolBar::CToolBarInfo;

  // The dock bars by side: top, bottom, left, right.
  static constexpr int kDockBarCount = 4;
  // A store counting more bars or dock-bar slots than these is damaged;
  // no frame has that many.
  static constexpr int kMaxStoredBars = 512;
  static constexpr int kMaxStoredSlots = 1024;
  // Stored coordinates and sizes beyond this are damage, not places.
  static constexpr int kMaxStoredCoordinate = 1 << 20;

  // The current screen size is taken now.
  CTKBarLayoutList();
  CTKBarLayoutList(const CTKBarLayoutList&) = delete;
  CTKBarLayoutList& operator=(const CTKBarLayoutList&) = delete;

  int GetCount() const { return static_cast<int>(m_arrRecords.size()); }
  // Null out of range.
  CToolBarInfo* GetAt(int nIndex) const;
  // A new record with the defaults, appended.
  CToolBarInfo* Add();

  // Each dock bar's slots in order: bar ids, 0 for a row break.
  std::vector<int>& GetDockSlots(int nDockBar) { return m_arrDockSlots[nDockBar]; }
  const std::vector<int>& GetDockSlots(int nDockBar) const { return m_arrDockSlots[nDockBar]; }

  CSize GetScreenSize() const { return m_szScreen; }
  CSize GetSavedScreenSize() const { return m_szSaved; }
  // Positions are rescaled when the saved size is known (both non-zero)
  // and differs from the current one.
  void SetSavedScreenSize(CSize szSaved);
  BOOL IsRescaling() const { return m_bRescale; }

  // A stored point or rectangle on this screen: rescaled in proportion when
  // rescaling (a rectangle keeps its size), then kept where the work area
  // of its monitor shows it. The point -1, -1 means none and stays so.
  CPoint ScalePoint(CPoint pt) const;
  CRect ScaleRect(const CRect& rc) const;
  static LONG Rescaled(LONG n, LONG nNow, LONG nSaved);

  // The slots as stored: a run of row breaks becomes one; the first slot is
  // always kept.
  static std::vector<int> CompactDockSlots(const std::vector<int>& arrSlots);

  // The records, the summary and the dock rows (a dock bar with at most one
  // slot loses its section).
  void Save(LPCTSTR lpszProfileName) const;
  // Reads all of it, rescales the positions and checks it. FALSE, with the
  // reason, when the store is damaged or partial; the list is then not to
  // be applied. A profile without the sections reads as no records and no
  // rows.
  BOOL Load(LPCTSTR lpszProfileName, CString& strProblem);

 private:
  std::vector<std::unique_ptr<CToolBarInfo>> m_arrRecords;
  std::vector<int> m_arrDockSlots[kDockBarCount];
  CSize m_szScreen;
  CSize m_szSaved;
  BOOL m_bRescale = FALSE;
};
