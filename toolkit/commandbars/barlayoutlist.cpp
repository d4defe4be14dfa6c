/*
 * Keeps the layout of the bars, one record a bar and one slot list a dock bar, and moves it to and
 * from profile sections. Save writes a section for each record, a summary with the bar count and
 * screen size, and a section for each dock bar. Load reads the summary first, since its count
 * drives the record loop and its screen size decides whether places are rescaled, then the records
 * and the slots. It checks values before using them and stops at the first problem. Values left
 * out by Save are filled in again from the same defaults by Load.
 */
#include "toolkit/commandbars/barlayoutlist.h"

#include <algorithm>
#include <set>

#include "platform/window/winuser.h"
#include "toolkit/common/multimonitor.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

// What a stored record leaves out when the value is this.
constexpr int kNoPosition = -1;
constexpr BOOL kStoredVisible = TRUE;
constexpr BOOL kStoredDocked = FALSE;

// One profile section for one save or load: integers only, each either
// present or not (a missing or unreadable value is never taken for a
// default here).
class StoredSection {
 public:
  // Defaults are switched off both ways, so a written key is stored whatever its value, and a
  // missing key is reported as missing. The callers decide themselves what to leave out and what
  // to assume.
  StoredSection(BOOL bLoading, const CString& strName) : m_px(bLoading, strName) {
    m_px->UseDefaultOnLoad(FALSE);
    m_px->UseDefaultOnSave(FALSE);
  }
  void Empty() { m_px->EmptySection(); }
  void Write(LPCTSTR lpszKey, int nValue) { m_px->ExchangeProp(lpszKey, VT_I4, &nValue, nullptr); }
  // FALSE, with the value untouched, when the key is not there.
  bool Read(LPCTSTR lpszKey, int& nValue) { return m_px->ExchangeProp(lpszKey, VT_I4, &nValue, nullptr) != FALSE; }
  // The value, or the default when the key is not there.
  int Read(LPCTSTR lpszKey, int nDefault, bool& bPresent) {
    int nValue = nDefault;
    bPresent = Read(lpszKey, nValue);
    return bPresent ? nValue : nDefault;
  }
  int ReadOr(LPCTSTR lpszKey, int nDefault) {
    bool bPresent = false;
    return Read(lpszKey, nDefault, bPresent);
  }

 private:
  CTKPropExchangeProfileSection m_px;
};

CString SummarySection(LPCTSTR lpszProfileName) {
  CString s;
  s.Format(u"%s-Summary", lpszProfileName);
  return s;
}

CString BarSection(LPCTSTR lpszProfileName, int nIndex) {
  CString s;
  s.Format(u"%s-Bar%d", lpszProfileName, nIndex);
  return s;
}

CString DockBarSection(LPCTSTR lpszProfileName, int nDockBar) {
  CString s;
  s.Format(u"%s-DockBar%d", lpszProfileName, nDockBar);
  return s;
}

CString SlotKey(int nSlot) {
  CString s;
  s.Format(u"Bar#%d", nSlot);
  return s;
}

bool IsCoordinate(int n) {
  return n >= -CTKBarLayoutList::kMaxStoredCoordinate && n <= CTKBarLayoutList::kMaxStoredCoordinate;
}
bool IsCoordinate(CPoint pt) { return IsCoordinate(pt.x) && IsCoordinate(pt.y); }
bool IsExtent(int n) { return n >= 0 && n <= CTKBarLayoutList::kMaxStoredCoordinate; }
bool IsExtent(CSize sz) { return IsExtent(sz.cx) && IsExtent(sz.cy); }

CString Problem(const char16_t* lpszWhat, int n) {
  CString s;
  s.Format(lpszWhat, n);
  return s;
}

}  // namespace

// The screen is measured once, here: Save stores this size and Load rescales to it, even if the
// display changes in between.
CTKBarLayoutList::CTKBarLayoutList() : m_szScreen(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)) {}

CTKBarLayoutList::CToolBarInfo* CTKBarLayoutList::GetAt(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_arrRecords[static_cast<size_t>(nIndex)].get() : nullptr;
}

CTKBarLayoutList::CToolBarInfo* CTKBarLayoutList::Add() {
  // The list owns each record through its own pointer, so an address handed out stays good as the
  // list grows, until Load clears the records.
  m_arrRecords.push_back(std::make_unique<CToolBarInfo>());
  return m_arrRecords.back().get();
}

void CTKBarLayoutList::SetSavedScreenSize(CSize szSaved) {
  m_szSaved = szSaved;
  // A zero extent means no size was stored. Leaving rescaling off then also keeps Rescaled from
  // dividing by zero.
  m_bRescale = szSaved.cx != 0 && szSaved.cy != 0 && szSaved != m_szScreen;
}

// A stored coordinate rescaled from the saved screen's extent to the
// current one, in 64 bits: a tiny saved screen multiplies it past 32 bits.
// The result stays within the stored range (no screen is larger).
LONG CTKBarLayoutList::Rescaled(LONG n, LONG nNow, LONG nSaved) {
  // Rounded to the nearest, as MulDiv does (the saved extent is above 0).
  const long long product = static_cast<long long>(n) * nNow;
  // Half the divisor is added away from zero, so both signs round alike. From a width of 1280 to
  // 1920, 101 gives (193920 + 640) / 1280 = 152, and -101 gives -152.
  const long long scaled = (product >= 0 ? product + nSaved / 2 : product - nSaved / 2) / nSaved;
  return static_cast<LONG>(std::clamp<long long>(scaled, -kMaxStoredCoordinate, kMaxStoredCoordinate));
}

CPoint CTKBarLayoutList::ScalePoint(CPoint pt) const {
  // A point of (-1, -1) means no position and must come through unchanged. With -1 on one axis
  // only, it is scaled as an ordinary coordinate.
  if (pt == CPoint(kNoPosition, kNoPosition)) return pt;
  if (m_bRescale) {
    pt.x = Rescaled(pt.x, m_szScreen.cx, m_szSaved.cx);
    pt.y = Rescaled(pt.y, m_szScreen.cy, m_szSaved.cy);
  }
  // An icon's size of the bar stays on its monitor's work area.
  const CRect rcWork = GetMultiMonitor()->GetWorkAreaAtPoint(pt);
  // Only the far sides are capped. With a 32-pixel icon and a work area ending at 1920, x is at
  // most 1888, while smaller and negative values pass unchanged.
  pt.x = std::min(pt.x, static_cast<LONG>(rcWork.right - ::GetSystemMetrics(SM_CXICON)));
  pt.y = std::min(pt.y, static_cast<LONG>(rcWork.bottom - ::GetSystemMetrics(SM_CYICON)));
  return pt;
}

CRect CTKBarLayoutList::ScaleRect(const CRect& rc) const {
  CRect rcScaled = rc;
  if (m_bRescale) {
    // The corner moves and the size stays: both within the stored range.
    const LONG left = Rescaled(rc.left, m_szScreen.cx, m_szSaved.cx);
    const LONG top = Rescaled(rc.top, m_szScreen.cy, m_szSaved.cy);
    // Going from 1280x720 to 1920x1080, (640, 360, 840, 400) becomes (960, 540, 1160, 580): the
    // corner is scaled and the rectangle stays 200 by 40.
    rcScaled = CRect(left, top, left + rc.Width(), top + rc.Height());
  }
  const CRect rcWork = GetMultiMonitor()->GetWorkAreaOfRect(rcScaled);
  if (rcScaled.left > rcWork.right) rcScaled.OffsetRect(rcWork.right - rcScaled.left, 0);
  if (rcScaled.top > rcWork.bottom) rcScaled.OffsetRect(0, rcWork.bottom - rcScaled.top);
  return rcScaled;
}

// An id of 0 is a row break, and a run of them is stored as one: {0, 5, 0, 0, 7, 0} becomes {0, 5,
// 0, 7, 0}. Starting nPrevious at -1 keeps the leading break, which Load insists on.
std::vector<int> CTKBarLayoutList::CompactDockSlots(const std::vector<int>& arrSlots) {
  std::vector<int> arrStored;
  int nPrevious = -1;
  for (int nId : arrSlots) {
    if (nId == 0 && nPrevious == 0) continue;
    arrStored.push_back(nId);
    nPrevious = nId;
  }
  return arrStored;
}

void CTKBarLayoutList::Save(LPCTSTR lpszProfileName) const {
  for (int n = 0; n < GetCount(); ++n) {
    const CToolBarInfo& info = *m_arrRecords[static_cast<size_t>(n)];
    StoredSection section(FALSE, BarSection(lpszProfileName, n));
    // Needed because the writes below skip values equal to their defaults: a key left from an
    // earlier save would otherwise be read back in place of the default.
    section.Empty();
    section.Write(u"BarID", info.m_nBarID);
    if (info.m_bVisible != kStoredVisible) section.Write(u"Visible", FALSE);
    if (info.m_bFloating != kStoredDocked) section.Write(u"Floating", TRUE);
    if (info.m_ptPos.x != kNoPosition) section.Write(u"XPos", info.m_ptPos.x);
    if (info.m_ptPos.y != kNoPosition) section.Write(u"YPos", info.m_ptPos.y);
    if (info.m_nMRUWidth != kTKNoMRUWidth) section.Write(u"MRUWidth", info.m_nMRUWidth);
    section.Write(u"MRUDockID", info.m_uMRUDockID);
    section.Write(u"MRUDockLeftPos", info.m_rectMRUDockPos.left);
    section.Write(u"MRUDockTopPos", info.m_rectMRUDockPos.top);
    section.Write(u"MRUDockRightPos", info.m_rectMRUDockPos.right);
    section.Write(u"MRUDockBottomPos", info.m_rectMRUDockPos.bottom);
    section.Write(u"MRUFloatXPos", info.m_ptMRUFloatPos.x);
    section.Write(u"MRUFloatYPos", info.m_ptMRUFloatPos.y);
    section.Write(u"DialogBar", info.m_bDialogBar ? TRUE : FALSE);
    if (info.m_bDialogBar) {
      section.Write(u"DialogBarDockingClientCx", info.m_szDialogBarDockingClient.cx);
      section.Write(u"DialogBarDockingClientCy", info.m_szDialogBarDockingClient.cy);
      section.Write(u"DialogBarFloatingClientCx", info.m_szDialogBarFloatingClient.cx);
      section.Write(u"DialogBarFloatingClientCy", info.m_szDialogBarFloatingClient.cy);
    }
  }
  {
    // This section needs no emptying, as all its keys are written on every save. The braces end
    // its life before the dock bar sections are opened.
    StoredSection summary(FALSE, SummarySection(lpszProfileName));
    summary.Write(u"Bars", GetCount());
    summary.Write(u"ScreenCX", m_szScreen.cx);
    summary.Write(u"ScreenCY", m_szScreen.cy);
  }
  for (int d = 0; d < kDockBarCount; ++d) {
    StoredSection section(FALSE, DockBarSection(lpszProfileName, d));
    // Emptied before the size check, so a dock bar that has lost its bars leaves no old slots
    // behind. Its section then has no count, which Load reads as 0.
    section.Empty();
    // An empty dock bar holds its leading row break alone.
    if (m_arrDockSlots[d].size() <= 1) continue;
    const std::vector<int> arrStored = CompactDockSlots(m_arrDockSlots[d]);
    for (size_t k = 0; k < arrStored.size(); ++k) section.Write(SlotKey(static_cast<int>(k)), arrStored[k]);
    // The count is that of the compacted list, matching the keys just written: {0, 5, 0, 0, 7} is
    // stored as Bar#0 to Bar#3 with a count of 4.
    section.Write(u"Bars", static_cast<int>(arrStored.size()));
  }
}

// A profile with nothing stored loads as an empty layout and returns TRUE. On FALSE, strProblem
// holds the reason and the list keeps whatever was read up to that point, because the old content
// is cleared first and nothing is rolled back. On success strProblem is left as it was.
BOOL CTKBarLayoutList::Load(LPCTSTR lpszProfileName, CString& strProblem) {
  m_arrRecords.clear();
  for (auto& arrSlots : m_arrDockSlots) arrSlots.clear();

  int nBars = 0;
  {
    StoredSection summary(TRUE, SummarySection(lpszProfileName));
    nBars = summary.ReadOr(u"Bars", 0);
    const CSize szSaved(summary.ReadOr(u"ScreenCX", 0), summary.ReadOr(u"ScreenCY", 0));
    // The count is bounded before the loop below adds a record for each bar it claims.
    if (nBars < 0 || nBars > kMaxStoredBars) {
      strProblem = Problem(u"the summary counts %d bars", nBars);
      return FALSE;
    }
    if (!IsExtent(szSaved)) {
      strProblem = u"the summary's screen size is no size";
      return FALSE;
    }
    // Has to come before the records, since ScalePoint and ScaleRect depend on the size set here.
    SetSavedScreenSize(szSaved);
  }

  for (int n = 0; n < nBars; ++n) {
    StoredSection section(TRUE, BarSection(lpszProfileName, n));
    CToolBarInfo& info = *Add();
    // Every record has its id: without one the record is not there.
    if (!section.Read(u"BarID", info.m_nBarID)) {
      strProblem = Problem(u"the record of bar %d is missing", n);
      return FALSE;
    }
    info.m_bVisible = section.ReadOr(u"Visible", kStoredVisible) != 0;
    info.m_bFloating = section.ReadOr(u"Floating", kStoredDocked) != 0;
    info.m_ptPos = CPoint(section.ReadOr(u"XPos", kNoPosition), section.ReadOr(u"YPos", kNoPosition));
    info.m_nMRUWidth = section.ReadOr(u"MRUWidth", kTKNoMRUWidth);
    info.m_uMRUDockID = section.ReadOr(u"MRUDockID", 0);
    info.m_rectMRUDockPos = CRect(section.ReadOr(u"MRUDockLeftPos", 0), section.ReadOr(u"MRUDockTopPos", 0),
                                  section.ReadOr(u"MRUDockRightPos", 0), section.ReadOr(u"MRUDockBottomPos", 0));
    info.m_ptMRUFloatPos = CPoint(section.ReadOr(u"MRUFloatXPos", 0), section.ReadOr(u"MRUFloatYPos", 0));
    info.m_bDialogBar = section.ReadOr(u"DialogBar", FALSE) != 0;
    if (info.m_bDialogBar) {
      info.m_szDialogBarDockingClient =
          CSize(section.ReadOr(u"DialogBarDockingClientCx", 200), section.ReadOr(u"DialogBarDockingClientCy", 200));
      info.m_szDialogBarFloatingClient =
          CSize(section.ReadOr(u"DialogBarFloatingClientCx", 200), section.ReadOr(u"DialogBarFloatingClientCy", 200));
    }
    // Places are checked as stored, before any rescaling, so the scaling below works on bounded
    // coordinates and on a rectangle whose edges are in order. The -1 of an unset position passes
    // as a coordinate.
    const bool bPlaces = IsCoordinate(info.m_ptPos) && IsCoordinate(info.m_ptMRUFloatPos) &&
                         IsCoordinate(info.m_rectMRUDockPos.TopLeft()) &&
                         IsCoordinate(info.m_rectMRUDockPos.BottomRight()) &&
                         info.m_rectMRUDockPos.left <= info.m_rectMRUDockPos.right &&
                         info.m_rectMRUDockPos.top <= info.m_rectMRUDockPos.bottom;
    if (!bPlaces) {
      strProblem = Problem(u"the record of bar %d holds no place on a screen", n);
      return FALSE;
    }
    if (info.m_nMRUWidth < 0 || info.m_nMRUWidth > kTKNoMRUWidth || info.m_uMRUDockID < 0 ||
        info.m_uMRUDockID >= kDockBarCount || !IsExtent(info.m_szDialogBarDockingClient) ||
        !IsExtent(info.m_szDialogBarFloatingClient)) {
      strProblem = Problem(u"the record of bar %d holds a value out of range", n);
      return FALSE;
    }
    // From here on the record holds places for the current screen, no longer the stored ones.
    info.m_ptPos = ScalePoint(info.m_ptPos);
    info.m_ptMRUFloatPos = ScalePoint(info.m_ptMRUFloatPos);
    info.m_rectMRUDockPos = ScaleRect(info.m_rectMRUDockPos);
  }

  // A bar stands in one place: an id in two slots (of one dock bar or two)
  // would leave it listed where it no longer is.
  std::set<int> placed;
  for (int d = 0; d < kDockBarCount; ++d) {
    StoredSection section(TRUE, DockBarSection(lpszProfileName, d));
    const int nSlots = section.ReadOr(u"Bars", 0);
    if (nSlots < 0 || nSlots > kMaxStoredSlots) {
      strProblem = Problem(u"a dock bar counts %d slots", nSlots);
      return FALSE;
    }
    // A lone slot could only be the leading row break, so the list stays empty, just as Save
    // stores no slots for such a dock bar.
    if (nSlots <= 1) continue;
    std::vector<int>& arrSlots = m_arrDockSlots[d];
    for (int k = 0; k < nSlots; ++k) {
      int nId = 0;
      if (!section.Read(SlotKey(k), nId)) {
        strProblem = Problem(u"slot %d of a dock bar is missing", k);
        return FALSE;
      }
      // The rows begin with a row break, as the dock bar's own list does.
      if (k == 0 && nId != 0) {
        strProblem = u"a dock bar's rows do not begin with a row break";
        return FALSE;
      }
      // The set spans all the dock bars, so a repeat is caught across two of them as well as
      // within one. Row breaks are left out of it, since 0 occurs once for each row.
      if (nId != 0 && !placed.insert(nId).second) {
        strProblem = Problem(u"bar %d is placed twice in the dock bars", nId);
        return FALSE;
      }
      arrSlots.push_back(nId);
    }
  }
  return TRUE;
}
