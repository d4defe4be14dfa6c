/*
 * Lists the sizes of the face the owner names and sends the chosen size back to it in twips.
 * Opening runs from SetPopuped, which asks for the face, to EnumFontSizes, whose callback fills
 * the list box. The callback and AddRasterSize work on the window and resolution that
 * EnumFontSizes stores just before it enumerates. On execution the edit text is parsed and checked
 * before the owner hears of it.
 */
#include "toolkit/commandbars/sizecombobox.h"

#include "platform/gdi/wingdi.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/twips.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"

IMPLEMENT_SERIAL(CTKControlSizeComboBox, CTKControlComboBox, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// What a scalable face offers, in points.
constexpr int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

}  // namespace

// A member of the base combo box. The result can be kTKTwipsInvalid, so test for that before using
// it as a size.
int CTKControlComboBox::GetTwipSize() { return ParseTwips(GetEditText()); }

CTKControlSizeComboBox::CTKControlSizeComboBox(CTKCommandBars* pCommandBars) : CTKControlComboBox(pCommandBars) {
  m_nWidth = kDefaultWidth;
  SetDropDownStyle(TRUE);
}

// Creates the list box on demand, because the sizes go in before the popup is shown. Null when the
// drop-down is not a combo box list.
HWND CTKControlSizeComboBox::GetListWindow() {
  auto* pList = dynamic_cast<CTKControlComboBoxList*>(GetDropDown());
  if (!pList) return nullptr;
  if (!pList->GetSafeHwnd()) pList->CreateListBox();
  return pList->GetSafeHwnd();
}

void CTKControlSizeComboBox::EnumFontSizes(HDC hdc, const CString& strFace) {
  const HWND hwndList = GetListWindow();
  if (!hwndList) return;
  ::SendMessage(hwndList, LB_RESETCONTENT, 0, 0);
  if (strFace.IsEmpty()) return;
  m_nLogPixelsY = ::GetDeviceCaps(hdc, LOGPIXELSY);
  // Valid only during the enumeration: the callback gets just this object through its LPARAM and
  // finds the window here.
  m_hwndEnumList = hwndList;
  ::EnumFontFamilies(hdc, strFace.GetString(), EnumSizeProc, reinterpret_cast<LPARAM>(this));
  m_hwndEnumList = nullptr;
}

int CALLBACK CTKControlSizeComboBox::EnumSizeProc(const LOGFONTW*, const TEXTMETRICW* ptm, DWORD dwFontType,
                                                  LPARAM lParam) {
  auto* pThis = reinterpret_cast<CTKControlSizeComboBox*>(lParam);
  const HWND hwndList = pThis->m_hwndEnumList;
  // GDI reports a raster face once for each size, so 1 asks for the next. Height 16 with internal
  // leading 3 at 96 pixels per inch gives 13 * 1440 / 96 = 195 twips. A scalable face takes the
  // path below, where 0 ends the enumeration after one call.
  if ((dwFontType & RASTER_FONTTYPE) && !(dwFontType & TRUETYPE_FONTTYPE)) {
    // A resolution of 0 (a failed DC) gives no size to list.
    if (ptm && pThis->m_nLogPixelsY > 0)
      pThis->AddRasterSize(::MulDiv(ptm->tmHeight - ptm->tmInternalLeading, 1440, pThis->m_nLogPixelsY));
    return 1;
  }
  ::SendMessage(hwndList, LB_RESETCONTENT, 0, 0);
  for (int nPoints : kStandardSizes) {
    CString strSize;
    strSize.Format(u"%d", nPoints);
    ::SendMessage(hwndList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strSize.GetString()));
  }
  return 0;
}

void CTKControlSizeComboBox::AddRasterSize(int nTwips) {
  const HWND hwndList = m_hwndEnumList;
  // Metrics with more leading than height make no size to show.
  if (nTwips < 0) return;
  const CString strSize = FormatTwips(nTwips);
  if (::SendMessage(hwndList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(strSize.GetString())) != LB_ERR)
    return;
  const int nCount = static_cast<int>(::SendMessage(hwndList, LB_GETCOUNT, 0, 0));
  int nIndex = 0;
  // Stops at the first larger size: 195 goes to index 1 of 160, 200, 240. The position -1 below
  // appends.
  while (nIndex < nCount &&
         static_cast<int>(::SendMessage(hwndList, LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0)) <= nTwips)
    ++nIndex;
  const LRESULT nAt = ::SendMessage(hwndList, LB_INSERTSTRING, static_cast<WPARAM>(nIndex < nCount ? nIndex : -1),
                                    reinterpret_cast<LPARAM>(strSize.GetString()));
  // The next insertion compares this item data, so it must be set for each raster entry.
  if (nAt >= 0) ::SendMessage(hwndList, LB_SETITEMDATA, static_cast<WPARAM>(nAt), static_cast<LPARAM>(nTwips));
}

BOOL CTKControlSizeComboBox::SetPopuped(BOOL bPopuped) {
  // Keeps the box alive while the owner's handler runs, even if that drops the last other
  // reference.
  const CTKRefPtr<CTKControl> hold(this);
  if (bPopuped && !GetPopuped()) {
    TK_NMCHARFORMAT format{};
    format.cf.cbSize = sizeof(CHARFORMATW);
    format.cf.dwMask = 0;
    NotifySiteWithHeader(nullptr, TK_CBN_GETCHARFORMAT, &format.hdr);
    // The owner's handler may have taken the box off its bar.
    if (!GetParent()) return FALSE;
    if ((format.cf.dwMask & kTKCharFormatFace) == kTKCharFormatFace) {
      // A face name may fill the array without a terminator, so the length is bounded.
      int nLength = 0;
      while (nLength < LF_FACESIZE_RICH && format.cf.szFaceName[nLength]) ++nLength;
      const HWND hwndDesktop = ::GetDesktopWindow();
      const HDC hdc = ::GetDC(hwndDesktop);
      EnumFontSizes(hdc, CString(format.cf.szFaceName, nLength));
      if (hdc) ::ReleaseDC(hwndDesktop, hdc);
    }
  }
  return CTKControlComboBox::SetPopuped(bPopuped);
}

void CTKControlSizeComboBox::OnExecute() {
  const CTKRefPtr<CTKControl> hold(this);
  const int nTwips = GetTwipSize();
  // 210 twips (10.5 points) pass; 0 to 19 and anything above 32760 bring up the range message. A
  // negative value other than kTKTwipsInvalid is neither explained nor sent.
  if (nTwips == kTKTwipsInvalid || (nTwips >= 0 && nTwips < kMinTwips) || nTwips > kMaxTwips) {
    GetResourceManager()->ShowMessageBoxById(nTwips == kTKTwipsInvalid ? TK_IDS_INVALIDNUMBER : TK_IDS_INVALIDWIDTH,
                                             MB_ICONINFORMATION);
  } else if (nTwips > 0) {
    TK_NMCHARFORMAT format{};
    format.cf.cbSize = sizeof(CHARFORMATW);
    format.cf.dwMask = kTKCharFormatSize;
    format.cf.yHeight = nTwips;
    NotifySiteWithHeader(nullptr, TK_CBN_APPLYCHARFORMAT, &format.hdr);
  }
  CTKControlComboBox::OnExecute();
}

CTKControl* CTKControlSizeComboBox::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlSizeComboBox();
  pClone->Copy(this, bRecursive);
  return pClone;
}
