/*
 * Enumerates the installed font families into one array shared by the process, fills list boxes
 * from it, and turns the text of the combo box into a character format sent to the site. An item's
 * data is a raw pointer into that array, which is how OnExecute gets from a name to its character
 * set and pitch without asking GDI again. The list window has to exist before it is filled:
 * without one, SetListStyle only stores the style. Loading and copying therefore both end in
 * CreateAndFill.
 */
#include "toolkit/commandbars/fontcombobox.h"

#include <algorithm>
#include <string_view>

#include "platform/gdi/wingdi.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/twips.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

IMPLEMENT_SERIAL(CTKControlFontComboBoxList, CTKControlComboBoxList, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKControlFontComboBox, CTKControlComboBox, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

using CFontDesc = CTKControlFontComboBoxList::CFontDesc;
using CFontDescArray = CTKControlFontComboBoxList::CFontDescArray;

// Borrows the string's buffer, so the view is good only while the string lives unchanged.
// Comparing views compares code units, without regard to locale.
std::u16string_view View(const CString& s) {
  return std::u16string_view(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

// A LOGFONT face name: up to its terminator or the end of the field.
CString FaceOf(const WCHAR* pszFace, int nSize) {
  // A name that fills the whole field has no terminator, so the bound on n is what ends the scan
  // then.
  int n = 0;
  while (n < nSize && pszFace[n]) ++n;
  return CString(pszFace, n);
}

// Each family once, by its first enumeration; vertical faces and the Mac
// character set are left out.
void AddFont(CFontDescArray& arrFonts, const LOGFONTW& lf, const CString& strScript, int nFontType) {
  if (lf.lfCharSet == MAC_CHARSET) return;
  const CString strFace = FaceOf(lf.lfFaceName, LF_FACESIZE);
  if (!strFace.IsEmpty() && strFace[0] == u'@') return;
  // The array is kept sorted by name, ordinal and case-sensitive.
  auto it = std::lower_bound(
      arrFonts.begin(), arrFonts.end(), View(strFace),
      [](const std::unique_ptr<CFontDesc>& p, std::u16string_view name) { return View(p->strFaceName) < name; });
  // The first entry not below the name is both the possible duplicate and the place to insert.
  // With Arial and Courier New present, Batang gets position 1 and goes in there; a second Arial
  // gets position 0, compares equal and is dropped, so the first one's character set stays.
  if (it != arrFonts.end() && View((*it)->strFaceName) == View(strFace)) return;
  auto pDesc = std::make_unique<CFontDesc>();
  pDesc->strFaceName = strFace;
  pDesc->strScript = strScript;
  pDesc->nCharSet = lf.lfCharSet;
  pDesc->nPitchAndFamily = lf.lfPitchAndFamily;
  pDesc->nFontType = nFontType;
  // Inserting moves the owning pointers, not the descriptions, so addresses already handed out
  // stay valid.
  arrFonts.insert(it, std::move(pDesc));
}

// Travels through the enumeration's lParam. bExtended tells the callback which structure it is
// being given.
struct EnumContext {
  CFontDescArray* pFonts;
  bool bExtended;
};

int CALLBACK EnumFamilyProc(const LOGFONTW* plf, const TEXTMETRICW*, DWORD dwFontType, LPARAM lParam) {
  auto* pContext = reinterpret_cast<EnumContext*>(lParam);
  // Returning 1 asks GDI for the next font; 0 would end the enumeration at the first raster font.
  if (!plf || (dwFontType & RASTER_FONTTYPE)) return 1;
  const int nFontType = (dwFontType & TRUETYPE_FONTTYPE) ? CTKControlFontComboBoxList::kTrueTypeFamily : 0;
  CString strScript;
  // Only the extended enumeration passes a structure with a script name behind the LOGFONT, so the
  // cast depends on the flag.
  if (pContext->bExtended) strScript = FaceOf(reinterpret_cast<const ENUMLOGFONTEXW*>(plf)->elfScript, LF_FACESIZE);
  AddFont(*pContext->pFonts, *plf, strScript, nFontType);
  return 1;
}

}  // namespace

// ---- the font list ----------------------------------------------------------------

CTKControlFontComboBoxList::CTKControlFontComboBoxList() = default;

void CTKControlFontComboBoxList::EnumFonts(CFontDescArray& arrFonts) {
  // An array with entries counts as complete. Leaving it alone also keeps the pointers held by
  // list items valid.
  if (!arrFonts.empty()) return;
  const HWND hwndDesktop = ::GetDesktopWindow();
  const HDC hdc = ::GetDC(hwndDesktop);
  EnumContext context{&arrFonts, GetOSVersionInfo()->dwMajorVersion >= 4};
  if (context.bExtended) {
    LOGFONTW lf{};
    // With this character set and no face name the system reports a family once for each character
    // set it supports; AddFont reduces these to one entry.
    lf.lfCharSet = DEFAULT_CHARSET;
    ::EnumFontFamiliesEx(hdc, &lf, EnumFamilyProc, reinterpret_cast<LPARAM>(&context), 0);
  } else {
    ::EnumFontFamilies(hdc, nullptr, EnumFamilyProc, reinterpret_cast<LPARAM>(&context));
  }
  if (hdc) ::ReleaseDC(hwndDesktop, hdc);
}

CTKControlFontComboBoxList::CFontDescArray& CTKControlFontComboBoxList::GetSharedFonts() {
  // Items point into it, so it lives until the process ends.
  static CFontDescArray s_arrFonts;
  return s_arrFonts;
}

std::optional<TKFontListStyle> TKFontListStyleFromNumber(int nStyle) {
  // Checked before the cast, so that a stored number such as 2 gives no style instead of an
  // enumerator that does not exist.
  if (nStyle != TKFontListStyleNumber(TKFontListStyle::Plain) && nStyle != TKFontListStyleNumber(TKFontListStyle::Standard))
    return std::nullopt;
  return static_cast<TKFontListStyle>(nStyle);
}

void CTKControlFontComboBoxList::SetListStyle(TKFontListStyle style) {
  m_listStyle = style;
  const HWND hwndList = GetSafeHwnd();
  if (!hwndList) return;
  ::SendMessage(hwndList, LB_RESETCONTENT, 0, 0);
  CFontDescArray& arrFonts = GetSharedFonts();
  EnumFonts(arrFonts);
  for (const std::unique_ptr<CFontDesc>& pDesc : arrFonts) {
    const LRESULT nIndex =
        ::SendMessage(hwndList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pDesc->strFaceName.GetString()));
    // In a sorted list box the returned index is where the name landed, and later additions can
    // shift it, so the data is attached at once. A failed addition returns a negative value and
    // gets no data.
    if (nIndex >= 0)
      ::SendMessage(hwndList, LB_SETITEMDATA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pDesc.get()));
  }
}

const CTKControlFontComboBoxList::CFontDesc* CTKControlFontComboBoxList::GetItemFont(int nIndex) const {
  const HWND hwndList = GetSafeHwnd();
  if (!hwndList || nIndex < 0) return nullptr;
  const LRESULT nData = ::SendMessage(hwndList, LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0);
  // LB_ERR stands for an index out of range, 0 for an item without a description. The pointer
  // returned belongs to the shared array and is not the caller's to delete.
  if (nData == LB_ERR || nData == 0) return nullptr;
  return reinterpret_cast<const CFontDesc*>(nData);
}

BOOL CTKControlFontComboBoxList::CreateListBox() {
  // The list box keeps the names in its own sort order.
  const DWORD dwStyle = m_dwStyle;
  // The flag is in m_dwStyle only while the base creates the window; the old value goes back
  // whether or not that succeeds.
  m_dwStyle |= LBS_SORT;
  const BOOL bCreated = CTKControlComboBoxList::CreateListBox();
  m_dwStyle = dwStyle;
  return bCreated;
}

// Can be called repeatedly: an existing window is kept and its content is reset before the refill.
void CTKControlFontComboBoxList::CreateAndFill() {
  if (!GetSafeHwnd()) CreateListBox();
  SetListStyle(m_listStyle);
}

void CTKControlFontComboBoxList::DoPropExchange(CTKPropExchange* pPX) {
  // The popup bar's keys only: the items come from the system's fonts.
  CTKControlComboBoxPopupBar::DoPropExchange(pPX);
  // Starts as the current style, which is the value written when storing; loading replaces it.
  int nStyle = TKFontListStyleNumber(m_listStyle);
  PropExchangeIntDefault(pPX, u"StyleListBox", &nStyle, TKFontListStyleNumber(TKFontListStyle::Standard));
  if (pPX->IsStoring()) return;
  const std::optional<TKFontListStyle> style = TKFontListStyleFromNumber(nStyle);
  // Thrown before m_listStyle is touched, so a bad number leaves the old style in place.
  if (!style) AfxThrowArchiveException(CArchiveException::badIndex);
  m_listStyle = *style;
  CreateAndFill();
}

void CTKControlFontComboBoxList::Copy(CTKCommandBar* pSource, BOOL bRecursive) {
  if (!pSource || pSource == this) return;
  CTKControlComboBoxPopupBar::Copy(pSource, bRecursive);
  // A source of another class has no font style to give; this list then keeps its own and is still
  // refilled.
  if (auto* pFontList = dynamic_cast<CTKControlFontComboBoxList*>(pSource)) m_listStyle = pFontList->m_listStyle;
  CreateAndFill();
}

CTKPopupBar* CTKControlFontComboBoxList::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlFontComboBoxList();
  pClone->SetCommandBars(GetCommandBars());
  pClone->Copy(this, bRecursive);
  return pClone;
}

// ---- the font box -----------------------------------------------------------------

CTKControlFontComboBox::CTKControlFontComboBox(TKFontListStyle listStyle) {
  // The local reference keeps the list alive for the calls below and is dropped when the
  // constructor ends.
  const auto pList = CTKRefPtr<CTKControlFontComboBoxList>::Adopt(new CTKControlFontComboBoxList());
  SetCommandBar(pList.Get());  // lets the default list go
  pList->CreateListBox();
  // Needs the window created just above, or the style would be stored and the list left empty.
  pList->SetListStyle(listStyle);
  m_nWidth = kDefaultWidth;
  pList->SetListWidth(kDefaultListWidth);
  SetDropDownStyle(TRUE);
  EnableAutoComplete(TRUE);
}

CTKControlFontComboBoxList* CTKControlFontComboBox::GetFontList() const {
  return dynamic_cast<CTKControlFontComboBoxList*>(m_pCommandBar.Get());
}

void CTKControlFontComboBox::OnExecute() {
  // The owner's handler runs inside this call and may release the control; this reference keeps it
  // alive until the base has executed too.
  const CTKRefPtr<CTKControl> hold(this);
  const CString strText = GetEditText();
  if (!strText.IsEmpty()) {
    TK_NMCHARFORMAT format{};
    format.cf.cbSize = sizeof(CHARFORMATW);
    format.cf.dwMask = kTKCharFormatFace;
    CTKControlComboBoxPopupBar* pList = GetListLikeDropDown();
    const int nIndex = pList ? pList->FindStringExact(-1, strText) : -1;
    CString strFace = strText;
    // A name outside the list is still sent as typed, with neutral character set and pitch. A
    // listed one is sent in the list's own spelling with its family's values.
    if (nIndex < 0) {
      format.cf.bCharSet = DEFAULT_CHARSET;
      format.cf.bPitchAndFamily = 0;
    } else {
      CTKControlFontComboBoxList* pFontList = GetFontList();
      const CFontDesc* pDesc = pFontList ? pFontList->GetItemFont(nIndex) : nullptr;
      if (!pDesc) return;
      strFace = pDesc->strFaceName;
      format.cf.bCharSet = pDesc->nCharSet;
      format.cf.bPitchAndFamily = pDesc->nPitchAndFamily;
    }
    // One place is kept free: the format was zeroed, so the unit after the copied name is its
    // terminator, and longer names are cut.
    const int nLength = std::min(strFace.GetLength(), LF_FACESIZE_RICH - 1);
    std::copy_n(strFace.GetString(), nLength, format.cf.szFaceName);
    NotifySiteWithHeader(nullptr, TK_CBN_APPLYCHARFORMAT, &format.hdr);
  }
  CTKControlComboBox::OnExecute();
}

CTKControl* CTKControlFontComboBox::Clone(BOOL bRecursive) {
  // The constructor has already given the clone a filled font list of its own before Copy brings
  // over this box's state.
  auto* pClone = new CTKControlFontComboBox();
  pClone->Copy(this, bRecursive);
  return pClone;
}
