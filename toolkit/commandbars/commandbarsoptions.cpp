/*
 * Saves and loads the command bar options through a property exchange, which may be an INI file,
 * another keyed store or a binary archive. One routine, ExchangeOptions, fixes the order of the
 * values for both directions, and the schema number it exchanges first decides which later groups
 * take part. DoPropExchange runs it on the live options, while Serialize loads into a scratch
 * object and copies that over only after a complete read. The icon flags live in the paint
 * manager, so both callers pass a copy through and write it back after loading. SaveOptions and
 * LoadOptions use the short user form, which ends after the animation type.
 */
#include "toolkit/commandbars/commandbarsoptions.h"

#include <algorithm>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

using CommandIdSet = CMap<UINT, UINT, BOOL, BOOL>;

// The schema this code writes; older stores lack the keys gated below.
constexpr int kOptionsSchema = 38;
// "UsedCommands", "Animation" and the second group of bar settings came
// with schema 8, the keyboard-cue settings with schema 9.
constexpr int kSchemaUsedCommands = 8;
constexpr int kSchemaKeyboardCues = 9;

using IconsInfo = CTKBarPaintManager::TKIconsInfo;

std::vector<UINT> SortedIds(const CommandIdSet& set) {
  std::vector<UINT> ids;
  ids.reserve(static_cast<size_t>(set.GetCount()));
  for (POSITION pos = set.GetStartPosition(); pos;) {
    UINT id = 0;
    BOOL value = FALSE;
    set.GetNextAssoc(pos, id, value);
    ids.push_back(id);
  }
  // The map yields its ids in hash order; sorting makes equal sets store identically.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Only the keys carry meaning, so every copied id gets TRUE. The target is emptied before the
// source is read, so the two must be different maps.
void CopySet(CommandIdSet& to, const CommandIdSet& from) {
  to.RemoveAll();
  for (UINT id : SortedIds(from)) to[id] = TRUE;
}

// The INI form: a section holding the count and one "Item%i" per id.
BOOL ExchangeIniIdSet(CTKPropExchange* pPX, LPCTSTR pszKey, CommandIdSet& set) {
  CTKPropExchangeSection section(pPX->GetSection(pszKey));
  if (!section.GetExchange()) return FALSE;
  if (pPX->IsStoring()) {
    const std::vector<UINT> ids = SortedIds(set);
    section->WriteCount(static_cast<DWORD>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
      CString key;
      key.Format(u"Item%i", static_cast<int>(i));
      // Ids pass through a signed int and back without loss: 0x80000000 is stored as -2147483648
      // and the cast on loading restores it.
      int id = static_cast<int>(ids[i]);
      PropExchangeInt(section, key, &id);
    }
    return TRUE;
  }
  set.RemoveAll();
  const DWORD count = section->ReadCount();
  // The count is only a claim: a damaged one would have us walk billions of
  // keys, so the items end at the first one missing.
  for (DWORD i = 0; i < count; ++i) {
    CString key;
    key.Format(u"Item%i", static_cast<int>(i));
    int id = 0;
    // With a count of 5 but only Item0 to Item2 present, the set ends up with those three ids and
    // the load still succeeds.
    if (!PropExchangeInt(section, key, &id)) break;
    set[static_cast<UINT>(id)] = TRUE;
  }
  return TRUE;
}

}  // namespace

BOOL PropExchangeCommandIdSet(CTKPropExchange* pPX, LPCTSTR pszKey, CommandIdSet& set) {
  if (!pPX) return FALSE;
  // The INI form has to be picked before the storing test, because it differs in both directions.
  if (pPX->IsKindOf(RUNTIME_CLASS(CTKPropExchangeIniFile))) return ExchangeIniIdSet(pPX, pszKey, set);
  if (pPX->IsStoring()) return PropExchangeSerialize(pPX, pszKey, &set);
  // Read whole into a set of its own, so that a damaged value changes
  // nothing.
  CommandIdSet loaded;
  if (!PropExchangeSerialize(pPX, pszKey, &loaded)) return FALSE;
  CopySet(set, loaded);
  return TRUE;
}

namespace {

// Every option of `o` in the order the stored form has them; the icon
// flags go through `icons`. Returns FALSE when a set could not be read.
BOOL ExchangeOptions(CTKPropExchange* pPX, BOOL bUserOptionsOnly, CTKCommandBarsOptions& o, IconsInfo& icons,
                     int& nSchema) {
  BOOL bOk = TRUE;
  pPX->UseDefaultOnLoad(FALSE);
  pPX->UseDefaultOnSave(FALSE);
  // Saving always writes 38, so every schema gate below is open. On loading, the stored number
  // replaces it: 8 reads the used commands and the second group but skips the keyboard cues, and 7
  // skips all of these.
  nSchema = kOptionsSchema;
  PropExchangeIntDefault(pPX, u"Schema", &nSchema, kOptionsSchema);

  PropExchangeBoolDefault(pPX, u"AlwaysShowFullMenus", &o.bAlwaysShowFullMenus, TRUE);
  PropExchangeBoolDefault(pPX, u"ShowFullAfterDelay", &o.bShowFullAfterDelay, TRUE);
  PropExchangeBoolDefault(pPX, u"ToolBarScreenTips", &o.bToolBarScreenTips, TRUE);
  PropExchangeBoolDefault(pPX, u"ToolBarAccelTips", &o.bToolBarAccelTips, FALSE);
  PropExchangeBoolDefault(pPX, u"LargeIcons", &o.bLargeIcons, FALSE);

  // A keyed store leaves an empty set out rather than keeping an empty value.
  auto exchangeSet = [&](LPCTSTR pszKey, CommandIdSet& set) {
    if (pPX->IsStoring() && pPX->StoresByName() && set.IsEmpty()) return;
    // In a store with names a missing set is normal, since empty ones are left out, so the load
    // goes on. Without names the values are found by position alone, and a failed set makes
    // everything after it unreliable.
    if (!PropExchangeCommandIdSet(pPX, pszKey, set) && pPX->IsLoading() && !pPX->StoresByName()) bOk = FALSE;
  };
  if (nSchema >= kSchemaUsedCommands) exchangeSet(u"UsedCommands", o.m_mapUsedCommands);
  // The user form exchanges the animation type whatever the schema, so a user section with schema
  // 7 still has it read.
  if (nSchema >= kSchemaUsedCommands || bUserOptionsOnly)
    PropExchangeIntDefault(pPX, u"Animation", &o.nAnimationType, 0);
  if (bUserOptionsOnly) return bOk;

  const SIZE kNoSize{0, 0};
  PropExchangeBoolDefault(pPX, u"SyncFloatingBars", &o.bSyncFloatingBars, TRUE);
  PropExchangeBoolDefault(pPX, u"ShowExpandButtonAlways", &o.bShowExpandButtonAlways, TRUE);
  PropExchangeSize(pPX, u"IconsSize", &o.szIcons, kNoSize);
  PropExchangeSize(pPX, u"LargeIconsSize", &o.szLargeIcons, kNoSize);
  exchangeSet(u"HiddenCommands", o.m_mapHiddenCommands);
  PropExchangeBoolDefault(pPX, u"IconsWithShadow", &icons.bIconsWithShadow, FALSE);
  PropExchangeBoolDefault(pPX, u"UseDisabledIcons", &icons.bUseDisabledIcons, TRUE);
  PropExchangeBoolDefault(pPX, u"UseFadedIcons", &icons.bUseFadedIcons, TRUE);

  if (nSchema >= kSchemaUsedCommands) {
    // Written twice since schema 8; the second copy is the one that counts.
    PropExchangeBoolDefault(pPX, u"SyncFloatingBars", &o.bSyncFloatingBars, TRUE);
    PropExchangeBoolDefault(pPX, u"ShowExpandButtonAlways", &o.bShowExpandButtonAlways, TRUE);
    PropExchangeBoolDefault(pPX, u"DblClickFloat", &o.bDblClickFloat, FALSE);
    PropExchangeBoolDefault(pPX, u"ShowTextBelowIcons", &o.bShowTextBelowIcons, FALSE);
    PropExchangeBoolDefault(pPX, u"AltDragCustomization", &o.bAltDragCustomization, TRUE);
    PropExchangeBoolDefault(pPX, u"AutoHideUnusedPopups", &o.bAutoHideUnusedPopups, TRUE);
    PropExchangeSize(pPX, u"PopupIconsSize", &o.szPopupIcons, kNoSize);
  }
  // For an older schema these fields keep what the caller had in them.
  if (nSchema >= kSchemaKeyboardCues) {
    PropExchangeIntDefault(pPX, u"KeyboardCuesUse", &o.nKeyboardCuesUse, 0);
    PropExchangeIntDefault(pPX, u"KeyboardCuesShow", &o.nKeyboardCuesShow, 0);
  }
  return bOk;
}

// The result can be null, so callers test it before use.
CTKBarPaintManager* OptionsPaintManager(CTKCommandBars* pCommandBars) {
  return pCommandBars ? pCommandBars->GetPaintManager() : CTKBarPaintManager::GetCurrent();
}

}  // namespace

// Loads straight into this object and ignores the result of ExchangeOptions, so values read before
// a failed set stay in place.
void CTKCommandBarsOptions::DoPropExchange(CTKPropExchange* pPX, BOOL bUserOptionsOnly) {
  if (!pPX) return;
  CTKBarPaintManager* pPaintManager = OptionsPaintManager(m_pCommandBars);
  // Without a paint manager the flags start from the same values that ExchangeOptions uses as
  // their defaults.
  IconsInfo icons = pPaintManager ? pPaintManager->m_iconsInfo : IconsInfo{FALSE, TRUE, TRUE};
  int nSchema = kOptionsSchema;
  ExchangeOptions(pPX, bUserOptionsOnly, *this, icons, nSchema);
  if (!pPX->IsLoading()) return;
  // A user-only load returns before the icon flags are read, so there is nothing new to hand back.
  if (pPaintManager && !bUserOptionsOnly) pPaintManager->m_iconsInfo = icons;
  // The cues are applied only if the store was new enough to hold them; otherwise the bars keep
  // their current setting.
  if (m_pCommandBars && !bUserOptionsOnly && nSchema >= kSchemaKeyboardCues)
    m_pCommandBars->SetKeyboardCuesShow(nKeyboardCuesShow);
}

void CTKCommandBarsOptions::Serialize(CArchive& ar) {
  CTKPropExchangeArchive px(ar);
  if (ar.IsStoring()) {
    DoPropExchange(&px);
    return;
  }
  // Read whole into a scratch set of options; only a complete read replaces
  // these.
  CTKCommandBarsOptions loaded;
  // Starting from the current values lets settings that an older archive lacks survive the copy
  // back. A schema 8 archive, for example, leaves both keyboard cue values as they were.
  loaded.CopyStoredFrom(*this);
  CTKBarPaintManager* pPaintManager = OptionsPaintManager(m_pCommandBars);
  IconsInfo icons = pPaintManager ? pPaintManager->m_iconsInfo : IconsInfo{FALSE, TRUE, TRUE};
  int nSchema = kOptionsSchema;
  // Throwing here, before anything is copied back, leaves these options, the paint manager and the
  // cues unchanged.
  if (!ExchangeOptions(&px, FALSE, loaded, icons, nSchema))
    AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName.GetString());
  CopyStoredFrom(loaded);
  if (pPaintManager) pPaintManager->m_iconsInfo = icons;
  if (m_pCommandBars && nSchema >= kSchemaKeyboardCues) m_pCommandBars->SetKeyboardCuesShow(nKeyboardCuesShow);
}

// A newly stored option must be added here as well, or Serialize would read it into the scratch
// object and then drop it.
void CTKCommandBarsOptions::CopyStoredFrom(const CTKCommandBarsOptions& o) {
  bAlwaysShowFullMenus = o.bAlwaysShowFullMenus;
  bShowFullAfterDelay = o.bShowFullAfterDelay;
  bToolBarScreenTips = o.bToolBarScreenTips;
  bToolBarAccelTips = o.bToolBarAccelTips;
  bLargeIcons = o.bLargeIcons;
  CopySet(m_mapUsedCommands, o.m_mapUsedCommands);
  nAnimationType = o.nAnimationType;
  bSyncFloatingBars = o.bSyncFloatingBars;
  bShowExpandButtonAlways = o.bShowExpandButtonAlways;
  szIcons = o.szIcons;
  szLargeIcons = o.szLargeIcons;
  CopySet(m_mapHiddenCommands, o.m_mapHiddenCommands);
  bDblClickFloat = o.bDblClickFloat;
  bShowTextBelowIcons = o.bShowTextBelowIcons;
  bAltDragCustomization = o.bAltDragCustomization;
  bAutoHideUnusedPopups = o.bAutoHideUnusedPopups;
  szPopupIcons = o.szPopupIcons;
  nKeyboardCuesUse = o.nKeyboardCuesUse;
  nKeyboardCuesShow = o.nKeyboardCuesShow;
}

namespace {

// The name "Main" gives "Main-Options"; a null name gives "-Options".
CString OptionsSection(LPCTSTR lpszProfileName) {
  CString section;
  section.Format(u"%s-Options", lpszProfileName ? lpszProfileName : u"");
  return section;
}

}  // namespace

void CTKCommandBars::SaveOptions(LPCTSTR lpszProfileName) {
  CTKPropExchangeProfileSection px(FALSE, OptionsSection(lpszProfileName));
  if (!px.GetExchange()) return;
  // Clearing comes first because an empty set is not written to a keyed store, and an old
  // "UsedCommands" value left behind would return on the next load.
  px->EmptySection();
  m_pOptions->DoPropExchange(px, TRUE);
}

// If the section cannot be opened, the options stay as they are. Hidden commands, icon sizes and
// keyboard cues are never touched here, as the user form ends before them.
void CTKCommandBars::LoadOptions(LPCTSTR lpszProfileName) {
  CTKPropExchangeProfileSection px(TRUE, OptionsSection(lpszProfileName));
  if (!px.GetExchange()) return;
  m_pOptions->DoPropExchange(px, TRUE);
}
