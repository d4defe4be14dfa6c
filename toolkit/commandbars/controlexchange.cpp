// The stored form of controls and control collections. One function per
// class names every value; loading reads into a plain record first, checks
// it, and only then changes the control, so a damaged store never leaves a
// control half loaded.
#include <utility>
#include <vector>

#include "platform/base/exceptions.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controllistbox.h"
#include "toolkit/commandbars/controlprogress.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/controlsimple.h"
#include "toolkit/commandbars/controlselector.h"
#include "toolkit/commandbars/controlstatic.h"
#include "toolkit/commandbars/fontcombobox.h"
#include "toolkit/commandbars/sizecombobox.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/storedcopy.h"

// Control classes a store may name that nothing in the bars makes by
// itself: named here (with outside linkage, so the linker keeps the
// reference) so that every program holding the bars holds them, and a
// stored list box or static text loads there too.
extern const CRuntimeClass* const g_tkStoredOnlyControlClasses[];
const CRuntimeClass* const g_tkStoredOnlyControlClasses[] = {RUNTIME_CLASS(CTKControlListBox),
                                                             RUNTIME_CLASS(CTKControlStatic),
                                                             RUNTIME_CLASS(CTKControlProgress),
                                                             RUNTIME_CLASS(CTKControlMarkupLabel),
                                                             RUNTIME_CLASS(CTKControlBitmap),
                                                             RUNTIME_CLASS(CTKControlHyperlink),
                                                             RUNTIME_CLASS(CTKControlSelector),
                                                             RUNTIME_CLASS(CTKControlFontComboBox),
                                                             RUNTIME_CLASS(CTKControlSizeComboBox)};

namespace {

// The versions of the stored form that added a control's keys (see
// toolkit/common/propexchangeschema.h); older stores load without them.
constexpr int kSchemaControlCategory = 2;
constexpr int kSchemaOriginalControls = 3;
constexpr int kSchemaControlDocTemplates = 4;
constexpr int kSchemaControlCloseSubMenu = 7;
constexpr int kSchemaControlCustomStyle = 8;
constexpr int kSchemaControlHelpId = 17;
constexpr int kSchemaControlStyle = 18;
constexpr int kSchemaControlSize = 19;
constexpr int kSchemaControlShortcutTextAuto = 23;
constexpr int kSchemaControlKeyboardTip = 24;
constexpr int kSchemaControlIconSize = 26;

// More controls than this in one stored collection are refused.
constexpr DWORD kMaxStoredControls = 10000;

// A control's stored values, with the defaults of the stored form.
struct StoredControl {
  int nType = static_cast<int>(TKControlType::Button);
  int nId = -1;
  int nIconId = 0;
  BOOL bBeginGroup = FALSE;
  int nTag = 0;
  int nFlags = 0;
  int nHideFlags = 0;
  CString strCaption, strShortcutText, strTooltipText, strDescriptionText, strParameter;
  int nCustomIconId = 0;
  CString strCustomCaption;
  CString strCategory;
  CTKControl::CDocTemplateMap mapExcluded, mapAssigned;
  BOOL bDefaultItem = FALSE;
  BOOL bCloseSubMenuOnClick = TRUE;
  int nCustomStyle = -1;
  int nHelpId = 0;
  int nStyle = 0;
  int nWidth = 0, nHeight = 0, nExecuteOnPressInterval = 0;
  CString strShortcutTextAuto;
  CString strKeyboardTip;
  SIZE szIcon{0, 0};
};

// A set of template ids in its archive form; a store that keeps keys by
// name leaves an empty set out.
void ExchangeTemplateMap(CTKPropExchange* pPX, LPCTSTR pszKey, CTKControl::CDocTemplateMap& map) {
  if (pPX->IsStoring() && pPX->StoresByName() && map.IsEmpty()) return;
  if (!PropExchangeSerialize(pPX, pszKey, &map) && pPX->IsLoading() && !pPX->StoresByName())
    AfxThrowArchiveException(CArchiveException::badIndex);
}

// pOwnBars: the command bars of the control being stored, whose icons it
// carries; none when loading.
void ExchangeValues(CTKPropExchange* pPX, StoredControl& v, CTKCommandBars* pOwnBars) {
  PropExchangeIntDefault(pPX, u"Type", &v.nType, static_cast<int>(TKControlType::Button));
  PropExchangeIntDefault(pPX, u"Id", &v.nId, -1);
  PropExchangeIntDefault(pPX, u"IconId", &v.nIconId, 0);
  PropExchangeBoolDefault(pPX, u"BeginGroup", &v.bBeginGroup, FALSE);
  PropExchangeIntDefault(pPX, u"Tag", &v.nTag, 0);
  PropExchangeIntDefault(pPX, u"Flags", &v.nFlags, 0);
  PropExchangeIntDefault(pPX, u"HideFlags", &v.nHideFlags, 0);
  PropExchangeStringDefault(pPX, u"Caption", &v.strCaption, u"");
  PropExchangeStringDefault(pPX, u"ShortcutText", &v.strShortcutText, u"");
  PropExchangeStringDefault(pPX, u"TooltipText", &v.strTooltipText, u"");
  PropExchangeStringDefault(pPX, u"DescriptionText", &v.strDescriptionText, u"");
  PropExchangeStringDefault(pPX, u"Parameter", &v.strParameter, u"");
  PropExchangeIntDefault(pPX, u"CustomIconId", &v.nCustomIconId, 0);
  PropExchangeStringDefault(pPX, u"CustomCaption", &v.strCustomCaption, u"");
  if (pPX->m_nSchema >= kSchemaControlCategory) PropExchangeStringDefault(pPX, u"Category", &v.strCategory, u"");
  if (v.nCustomIconId > 0) {
    // The icons of the command bars the control belongs to (a stored
    // control's own), or will join.
    CTKImageManager* pImageManager = pOwnBars ? pOwnBars->GetImageManager() : nullptr;
    if (auto* pTarget = static_cast<CTKControls*>(pPX->m_pLoadParent); !pImageManager && pTarget && pTarget->GetCommandBars())
      pImageManager = pTarget->GetCommandBars()->GetImageManager();
    if (!pImageManager) pImageManager = CTKImageManager::GetDefault();
    CTKPropExchangeSection section(pPX->GetSection(u"CustomIcon"));
    pImageManager->ExchangeIconSet(static_cast<UINT>(v.nCustomIconId), section);
  }
  if (pPX->m_nSchema >= kSchemaControlDocTemplates) {
    ExchangeTemplateMap(pPX, u"DocTemplatesExcluded", v.mapExcluded);
    ExchangeTemplateMap(pPX, u"DocTemplatesAssigned", v.mapAssigned);
    PropExchangeBoolDefault(pPX, u"DefaultItem", &v.bDefaultItem, FALSE);
  }
  if (pPX->m_nSchema >= kSchemaControlCloseSubMenu)
    PropExchangeBoolDefault(pPX, u"CloseSubMenuOnClick", &v.bCloseSubMenuOnClick, TRUE);
  if (pPX->m_nSchema >= kSchemaControlCustomStyle) {
    PropExchangeIntDefault(pPX, u"CustomStyle", &v.nCustomStyle, -1);
    // Older stores wrote 0 for no custom style.
    if (pPX->IsLoading() && pPX->m_nSchema < kSchemaControlStyle && v.nCustomStyle == 0) v.nCustomStyle = -1;
  }
  if (pPX->m_nSchema >= kSchemaControlHelpId) PropExchangeIntDefault(pPX, u"HelpId", &v.nHelpId, 0);
  if (pPX->m_nSchema >= kSchemaControlStyle) PropExchangeIntDefault(pPX, u"Style", &v.nStyle, 0);
  if (pPX->m_nSchema >= kSchemaControlSize) {
    PropExchangeIntDefault(pPX, u"Width", &v.nWidth, 0);
    PropExchangeIntDefault(pPX, u"Height", &v.nHeight, 0);
    PropExchangeIntDefault(pPX, u"ExecuteOnPressInterval", &v.nExecuteOnPressInterval, 0);
  }
  if (pPX->m_nSchema >= kSchemaControlShortcutTextAuto)
    PropExchangeStringDefault(pPX, u"ShortcutTextAuto", &v.strShortcutTextAuto, u"");
  if (pPX->m_nSchema >= kSchemaControlKeyboardTip)
    PropExchangeStringDefault(pPX, u"KeyboardTip", &v.strKeyboardTip, u"");
  if (pPX->m_nSchema >= kSchemaControlIconSize) PropExchangeSize(pPX, u"IconSize", &v.szIcon, SIZE{0, 0});
}

// Whether the values are ones a control can take.
bool IsValid(const StoredControl& v) {
  return TKControlTypeFromNumber(v.nType).has_value() && TKButtonStyleFromNumber(v.nStyle).has_value() &&
         (v.nCustomStyle == -1 || TKButtonStyleFromNumber(v.nCustomStyle).has_value()) && v.nWidth >= 0 &&
         v.nHeight >= 0 && v.nExecuteOnPressInterval >= 0 && v.szIcon.cx >= 0 && v.szIcon.cy >= 0;
}

// Makes the object a section names, of a class derived from the control
// base, or raises the archive error for a bad class.
CTKControl* CreateControlFromSection(CTKPropExchange* pSection) {
  CObject* pObject = nullptr;
  if (!pSection->ExchangeObject(&pObject, RUNTIME_CLASS(CTKControl)) || !pObject)
    AfxThrowArchiveException(CArchiveException::badClass);
  return static_cast<CTKControl*>(pObject);
}

// The same for a keyed store's entry: none for a class it cannot make.
CTKControl* CreateKeyedControl(CTKPropExchange* pSection) {
  CObject* pObject = nullptr;
  if (!pSection->ExchangeObject(&pObject, RUNTIME_CLASS(CTKControl))) return nullptr;
  return static_cast<CTKControl*>(pObject);
}

// Controls read but not yet placed; released unless taken.
class LoadedControls {
 public:
  LoadedControls() = default;
  LoadedControls(const LoadedControls&) = delete;
  LoadedControls& operator=(const LoadedControls&) = delete;

  // Reads the "Control" entries into new controls that will join pTarget.
  void Read(CTKPropExchange* pPX, CTKControls* pTarget) {
    CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Control"));
    POSITION pos = enumerator->GetPosition();
    // A stored count is no promise: more than any bar holds is damage.
    if (enumerator->GetCount() > kMaxStoredControls) AfxThrowArchiveException(CArchiveException::badIndex);
    for (int nEntry = 0; pos; ++nEntry) {
      // A keyed store's count is a value of its own: entries it counts and
      // the store lacks are no controls (they would come up as blank ones).
      CString strEntry;
      strEntry.Format(u"Control%i", nEntry);
      const BOOL bKeyed = pPX->StoresByName();
      CTKPropExchangeSection section(enumerator->GetNext(pos));
      if (bKeyed && !pPX->HasSection(strEntry)) continue;
      // Each entry of a keyed store stands alone: one of a class this
      // program does not make is dropped and its neighbours kept. In an
      // archive the values run on unnamed, and nothing after it can be read.
      CTKControl* pControl = bKeyed ? CreateKeyedControl(section) : CreateControlFromSection(section);
      if (!pControl) {
        ++m_nUnknown;
        continue;
      }
      m_controls.push_back(CTKRefPtr<CTKControl>::Adopt(pControl));
      section->m_pLoadParent = pTarget;
      pControl->DoPropExchange(section);
    }
  }
  // Entries of a class this program does not make, left out.
  int GetUnknown() const { return m_nUnknown; }
  // Hands every control over; the caller holds their references.
  std::vector<CTKControl*> Take() {
    std::vector<CTKControl*> taken;
    taken.reserve(m_controls.size());
    for (CTKRefPtr<CTKControl>& pControl : m_controls) taken.push_back(pControl.Detach());
    m_controls.clear();
    return taken;
  }

 private:
  std::vector<CTKRefPtr<CTKControl>> m_controls;
  int m_nUnknown = 0;
};

void StoreControls(CTKPropExchange* pPX, CTKControls* pControls) {
  std::vector<CTKControl*> stored;
  for (int i = 0; i < pControls->GetCount(); ++i)
    if (pControls->ShouldSerializeControl(pControls->GetAt(i))) stored.push_back(pControls->GetAt(i));
  CTKPropExchangeEnumeratorHolder enumerator(pPX->GetEnumerator(u"Control"));
  POSITION pos = enumerator->GetPosition(static_cast<DWORD>(stored.size()));
  for (size_t i = 0; pos; ++i) {
    CTKPropExchangeSection section(enumerator->GetNext(pos));
    CObject* pObject = stored[i];
    section->ExchangeObject(&pObject, RUNTIME_CLASS(CTKControl));
    stored[i]->DoPropExchange(section);
  }
}

}  // namespace

void CTKControl::DoPropExchange(CTKPropExchange* pPX) {
  StoredControl v;
  // The members stored as they are; the one list both directions read.
  const auto copyStored = [this, &v](auto copy) {
    copy(m_nId, v.nId);
    copy(m_nIconId, v.nIconId);
    copy(m_bBeginGroup, v.bBeginGroup);
    copy(m_dwFlags, v.nFlags);
    copy(m_dwHideFlags, v.nHideFlags);
    copy(m_strCaption, v.strCaption);
    copy(m_strShortcutText, v.strShortcutText);
    copy(m_strTooltipText, v.strTooltipText);
    copy(m_strDescriptionText, v.strDescriptionText);
    copy(m_strParameter, v.strParameter);
    copy(m_nCustomIconId, v.nCustomIconId);
    copy(m_strCustomCaption, v.strCustomCaption);
    copy(m_strCategory, v.strCategory);
    copy(m_bDefaultItem, v.bDefaultItem);
    copy(m_bCloseSubMenuOnClick, v.bCloseSubMenuOnClick);
    copy(m_nHelpId, v.nHelpId);
    copy(m_nWidth, v.nWidth);
    copy(m_nHeight, v.nHeight);
    copy(m_nExecuteOnPressInterval, v.nExecuteOnPressInterval);
    copy(m_strShortcutTextAuto, v.strShortcutTextAuto);
    copy(m_strKeyboardTip, v.strKeyboardTip);
    copy(m_szIcon, v.szIcon);
  };
  if (pPX->IsStoring()) {
    copyStored(TKStoreOut());
    v.nType = static_cast<int>(m_controlType);
    v.nTag = static_cast<int>(m_nTag);
    v.nStyle = static_cast<int>(m_buttonStyle);
    v.nCustomStyle = m_customStyle ? TKButtonStyleNumber(*m_customStyle) : -1;
    CopyTemplateMap(v.mapExcluded, m_mapDocTemplatesExcluded);
    CopyTemplateMap(v.mapAssigned, m_mapDocTemplatesAssigned);
    ExchangeValues(pPX, v, GetCommandBars());
    return;
  }

  ExchangeValues(pPX, v, nullptr);
  if (!IsValid(v)) AfxThrowArchiveException(CArchiveException::badIndex);
  // The action first: linking empties the control's own texts.
  auto* pTarget = static_cast<CTKControls*>(pPX->m_pLoadParent);
  CTKCommandBars* pCommandBars = pTarget ? pTarget->GetCommandBars() : GetCommandBars();
  CTKControlAction* pAction = pCommandBars ? pCommandBars->FindAction(v.nId) : nullptr;
  SetAction(pAction);
  copyStored(TKStoreIn());
  m_controlType = *TKControlTypeFromNumber(v.nType);
  // Tags are stored as 32-bit numbers and come back unsigned.
  m_nTag = static_cast<ULONG_PTR>(static_cast<unsigned int>(v.nTag));
  m_buttonStyle = *TKButtonStyleFromNumber(v.nStyle);
  m_customStyle = v.nCustomStyle == -1 ? std::nullopt : TKButtonStyleFromNumber(v.nCustomStyle);
  CopyTemplateMap(m_mapDocTemplatesExcluded, v.mapExcluded);
  CopyTemplateMap(m_mapDocTemplatesAssigned, v.mapAssigned);
  DelayLayout();
  OnCaptionChanged();
}

void CTKControls::AppendAll(CTKControls* pTarget, const std::vector<CTKControl*>& controls) {
  // One step for the whole list: the indexes are made once, not once per
  // control.
  for (CTKControl* pControl : controls) pTarget->m_arrControls.Add(pControl);
  if (!controls.empty()) pTarget->OnControlAdded(controls.back());
}

void CTKControls::DoPropExchange(CTKPropExchange* pPX) {
  if (pPX->IsStoring()) {
    StoreControls(pPX, this);
    BOOL bOriginal = m_pOriginalControls.Get() != nullptr;
    PropExchangeBoolDefault(pPX, u"OriginalControls", &bOriginal, FALSE);
    if (bOriginal) {
      CTKPropExchangeSection section(pPX->GetSection(u"OriginalControls"));
      StoreControls(section, m_pOriginalControls.Get());
    }
    BOOL bCustomized = FALSE;
    PropExchangeBoolDefault(pPX, u"CustomizedControls", &bCustomized, FALSE);
    return;
  }

  LoadedControls controls;
  controls.Read(pPX, this);
  LoadedControls original;
  BOOL bOriginal = FALSE;
  if (pPX->m_nSchema >= kSchemaOriginalControls) {
    PropExchangeBoolDefault(pPX, u"OriginalControls", &bOriginal, FALSE);
    if (bOriginal) {
      CTKPropExchangeSection section(pPX->GetSection(u"OriginalControls"));
      original.Read(section, this);
    }
    BOOL bCustomized = FALSE;
    PropExchangeBoolDefault(pPX, u"CustomizedControls", &bCustomized, FALSE);
    if (bCustomized) {
      // Read past and dropped: nothing uses it.
      CTKPropExchangeSection section(pPX->GetSection(u"CustomizedControls"));
      LoadedControls dropped;
      dropped.Read(section, this);
    }
  }

  // Everything read: the loaded controls replace the current ones.
  m_nUnknownOnLoad = controls.GetUnknown() + original.GetUnknown();
  RemoveAll();
  AppendAll(this, controls.Take());
  if (bOriginal) {
    auto* pOriginal = new CTKOriginalControls();
    pOriginal->m_pCommandBars = GetCommandBars();
    AppendAll(pOriginal, original.Take());
    SetOriginalControls(pOriginal);
  } else {
    SetOriginalControls(nullptr);
  }
}
