/*
 * Gives a native tree control, reached through m_pTree, multiple selection, styles per item, text
 * search, hot tracking and its own label painting. The selection lives in the control's own
 * TVIS_SELECTED bits; in multi-select mode it is changed through SetItemState, which asks the
 * owner by notification first. The owner's handler may delete items, so the walks check their
 * handles again after each change. Styles are counted, shared records found through an item's
 * slot, and ForgetItem must release them before the slot is reused. Painting lets the control draw
 * into a buffer and then draws the labels over it.
 */
#include "toolkit/controls/treebase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/wstr.h"
#include "platform/window/captureloop.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/modulehandle.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/scopeddc.h"

namespace {

constexpr UINT kSelected = TVIS_SELECTED;
constexpr UINT kCaret = TVIS_FOCUSED;
constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);
// The native colours count from this common-controls version on.
constexpr DWORD kComCtlWithColors = 0x40047;

// The cursor keys and the tree's own: Backspace and the keypad's *, + and -.
bool IsNavigationKey(UINT vk) {
  return CTKDrawHelpers::IsCursorKey(vk) || vk == VK_BACK || vk == VK_MULTIPLY || vk == VK_ADD || vk == VK_SUBTRACT;
}

// Digits do not count as word characters, so a whole-word search for "item" finds "item2" but
// neither "items" nor "my_item".
bool IsWordChar(char16_t c) { return c == u'_' || IsCharAlpha(c); }

// Compares the listed fields alone. A font that differs just in another one, such as lfQuality,
// counts as equal and PaintLabels draws it with the base font.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         std::char_traits<WCHAR>::compare(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

}  // namespace

CTKTreeBase::CTKTreeBase() = default;
CTKTreeBase::~CTKTreeBase() = default;

HWND CTKTreeBase::TreeHwnd() const { return m_pTree ? m_pTree->GetSafeHwnd() : nullptr; }
DWORD CTKTreeBase::TreeStyle() const {
  HWND h = TreeHwnd();
  return h ? static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE)) : 0;
}
// The control's single selected item serves as the caret. In multi-select mode that says nothing
// about its highlight, which is the separate TVIS_SELECTED bit read by IsNativeSelected.
HTREEITEM CTKTreeBase::Caret() const { return m_pTree->GetSelectedItem(); }
BOOL CTKTreeBase::IsNativeSelected(HTREEITEM hItem) const {
  return hItem && (m_pTree->GetItemState(hItem, kSelected) & kSelected) != 0;
}
// The qualified call goes straight to CTreeCtrl, past SetItemState here, so this class sends no
// TVN_SELCHANGING for it.
BOOL CTKTreeBase::SetNativeState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  return m_pTree->CTreeCtrl::SetItemState(hItem, nState, nStateMask);
}
BOOL CTKTreeBase::IsWindowValid() const {
  HWND h = TreeHwnd();
  return h && ::IsWindow(h);
}
BOOL CTKTreeBase::IsEditLabels() const { return (TreeStyle() & TVS_EDITLABELS) != 0; }

// ---- walking ----

HTREEITEM CTKTreeBase::GetNextItem(HTREEITEM hItem, UINT nCode) const {
  return m_pTree->CTreeCtrl::GetNextItem(hItem, nCode);
}

// The next item in depth-first order, whether branches are expanded or not: the first child, else
// the next sibling of the item or of its nearest ancestor that has one. With A holding A1 and A2,
// followed by B, the item after A2 is B. The last item gives nullptr.
HTREEITEM CTKTreeBase::GetNextItem(HTREEITEM hItem) const {
  if (!hItem) return nullptr;
  // A child count that promises children the item does not have moves on.
  if (m_pTree->ItemHasChildren(hItem))
    if (HTREEITEM child = m_pTree->GetChildItem(hItem)) return child;
  for (HTREEITEM h = hItem; h; h = m_pTree->GetParentItem(h))
    if (HTREEITEM next = m_pTree->GetNextSiblingItem(h)) return next;
  return nullptr;
}

// The reverse of GetNextItem: the deepest last descendant of the previous sibling, or the parent
// for a first child. The first root item gives nullptr.
HTREEITEM CTKTreeBase::GetPrevItem(HTREEITEM hItem) const {
  if (!hItem) return nullptr;
  if (HTREEITEM prev = m_pTree->GetPrevSiblingItem(hItem)) return GetLastItem(prev);
  return m_pTree->GetParentItem(hItem);
}

// Follows last children down from hItem and returns the deepest, or hItem itself when it has none.
// A null hItem means the last item of the whole tree.
HTREEITEM CTKTreeBase::GetLastItem(HTREEITEM hItem) const {
  if (!hItem) {
    hItem = m_pTree->GetRootItem();
    if (!hItem) return nullptr;
    while (HTREEITEM next = m_pTree->GetNextSiblingItem(hItem)) hItem = next;
  }
  while (m_pTree->ItemHasChildren(hItem)) {
    HTREEITEM child = m_pTree->GetChildItem(hItem);
    // The control may report children that have not been inserted; the walk then ends at the item
    // itself.
    if (!child) break;
    while (HTREEITEM next = m_pTree->GetNextSiblingItem(child)) child = next;
    hItem = child;
  }
  return hItem;
}

// ---- search ----

BOOL CTKTreeBase::MatchesText(HTREEITEM hItem, const CString& search, BOOL bCaseSensitive, BOOL bWholeWord) const {
  // When case is ignored just the item's text is lowered here, so the caller must pass a search
  // string already in lower case.
  CString text = m_pTree->GetItemText(hItem);
  if (!bCaseSensitive) text.MakeLower();
  const int len = search.GetLength();
  // A rejected hit moves on by one character. A whole-word search for "cat" in "scat cat" rejects
  // the hit at 1, because of the letter before it, and accepts the one at 5.
  for (int at = text.Find(search); at >= 0; at = text.Find(search, at + 1)) {
    if (!bWholeWord) return TRUE;
    bool before = at > 0 && IsWordChar(text[at - 1]);
    bool after = at + len < text.GetLength() && IsWordChar(text[at + len]);
    if (!before && !after) return TRUE;
  }
  return FALSE;
}

BOOL CTKTreeBase::IsFindValid(HTREEITEM) { return TRUE; }

// Searches from hStart, else from the caret, else from the first root item, and wraps round at
// either end. The start item is tested first, so a caller looking for the next match must start
// from the item after the last one found.
HTREEITEM CTKTreeBase::FindItem(LPCTSTR lpszSearch, BOOL bCaseSensitive, BOOL bDownDir, BOOL bWholeWord,
                                HTREEITEM hStart) {
  if (!lpszSearch || !*lpszSearch) return nullptr;
  CString search(lpszSearch);
  if (!bCaseSensitive) search.MakeLower();
  HTREEITEM start = hStart ? hStart : Caret();
  if (!start) start = m_pTree->GetRootItem();
  if (!start) return nullptr;
  auto step = [&](HTREEITEM h) {
    HTREEITEM next = bDownDir ? GetNextItem(h) : GetPrevItem(h);
    if (!next) next = bDownDir ? m_pTree->GetRootItem() : GetLastItem(nullptr);
    return next;
  };
  // Every item once in walking order, from the start item itself.
  for (HTREEITEM h = start; h;) {
    if (MatchesText(h, search, bCaseSensitive, bWholeWord) && IsFindValid(h)) return h;
    h = step(h);
    if (h == start) return nullptr;
  }
  return nullptr;
}

// Searches the whole subtree below hParent, or the whole tree for null, without wrapping. The
// recursion comes before the test of the child itself, so a match deeper down wins over its own
// ancestor.
HTREEITEM CTKTreeBase::FindInChildren(LPCTSTR lpszSearch, BOOL bCaseSensitive, BOOL bWholeWord, HTREEITEM hParent) {
  if (!lpszSearch || !*lpszSearch) return nullptr;
  HTREEITEM child = hParent ? m_pTree->GetChildItem(hParent) : m_pTree->GetRootItem();
  if (!child) return nullptr;
  CString search(lpszSearch);
  if (!bCaseSensitive) search.MakeLower();
  for (; child; child = m_pTree->GetNextSiblingItem(child)) {
    if (HTREEITEM found = FindInChildren(lpszSearch, bCaseSensitive, bWholeWord, child)) return found;
    if (MatchesText(child, search, bCaseSensitive, bWholeWord) && IsFindValid(child)) return child;
  }
  return nullptr;
}

#ifndef NDEBUG
// Returns an empty string when all is well, else the first broken rule. It walks with an explicit
// stack rather than by recursion, so a deep tree does not use up the call stack.
std::string CTKTreeBase::CheckInvariants() const {
  if (!m_pTree || !TreeHwnd()) return {};
  std::unordered_set<HTREEITEM> seen;
  const UINT count = m_pTree->GetCount();
  // Depth first over every item, expanded or not.
  std::vector<std::pair<HTREEITEM, HTREEITEM>> stack;  // (first child, parent)
  stack.emplace_back(m_pTree->GetRootItem(), nullptr);
  while (!stack.empty()) {
    auto [h, parent] = stack.back();
    stack.pop_back();
    HTREEITEM prev = nullptr;
    for (; h; prev = h, h = m_pTree->GetNextSiblingItem(h)) {
      if (!seen.insert(h).second) return "an item is reached twice";
      // Together with the duplicate test above, this bounds the walk even when the links form a
      // loop.
      if (seen.size() > count) return "more items reached than the tree counts";
      if (!IsTreeItem(h)) return "a linked handle is no item";
      if (m_pTree->GetParentItem(h) != parent) return "a child does not name its parent";
      if (m_pTree->GetPrevSiblingItem(h) != prev) return "siblings do not link back";
      if (HTREEITEM child = m_pTree->GetChildItem(h)) stack.emplace_back(child, h);
    }
  }
  if (seen.size() != count) return "the tree counts items no walk reaches";
  for (HTREEITEM remembered : {m_hSelect, m_hHotItem, m_hEditItem})
    if (remembered && !seen.count(remembered)) return "a remembered item is gone";
  const HTREEITEM caret = Caret();
  if (caret && !seen.count(caret)) return "the caret is no item";
  // In single-select mode the highlight belongs to the caret alone; with multiple selection any
  // item may carry it.
  if (!m_bMultiSelect)
    for (HTREEITEM h : seen)
      if (h != caret && IsNativeSelected(h)) return "an item other than the caret is selected";
  return {};
}
#endif

// ---- item styles ----

std::ptrdiff_t CTKTreeBase::ItemSlot(HTREEITEM hItem) const {
  return hItem ? pv::controls::TreeItemSlot(TreeHwnd(), hItem) : -1;
}

// The stored reference is the style's index plus one, so 3 means m_styles[2] and 0 means no style.
// The pointer is for immediate use: a later style change may move or reuse the record.
const CTKTreeItemStyle* CTKTreeBase::FindStyle(HTREEITEM hItem) const {
  const std::ptrdiff_t slot = ItemSlot(hItem);
  if (slot < 0 || static_cast<std::size_t>(slot) >= m_styleOfSlot.size()) return nullptr;
  const std::uint32_t ref = m_styleOfSlot[static_cast<std::size_t>(slot)];
  return ref ? &m_styles[ref - 1].style : nullptr;
}

// Returns a reference to the shared record for this style and counts one more use, which the
// caller must give back through ReleaseStyle. A style with neither colours nor a font needs no
// record and is 0.
std::uint32_t CTKTreeBase::InternStyle(const CTKTreeItemStyle& style) {
  if (style.color == kNoColor && style.colorBack == kNoColor && style.font < 0) return 0;
  // Items are mostly styled in runs of the same style: the last one
  // interned is answered without the search.
  if (m_lastStyle) {
    StyleUse& last = m_styles[m_lastStyle - 1];
    if (last.style.color == style.color && last.style.colorBack == style.colorBack && last.style.font == style.font) {
      ++last.uses;
      return m_lastStyle;
    }
  }
  const auto key = std::make_tuple(style.color, style.colorBack, style.font);
  auto it = m_styleIndex.find(key);
  if (it == m_styleIndex.end()) {
    std::uint32_t index;
    // Records released earlier are filled again before the list grows. The references of other
    // items stay valid because records are never shifted.
    if (!m_freeStyles.empty()) {
      index = m_freeStyles.back();
      m_freeStyles.pop_back();
      m_styles[index] = StyleUse{style, 0};
    } else {
      index = static_cast<std::uint32_t>(m_styles.size());
      m_styles.push_back(StyleUse{style, 0});
    }
    it = m_styleIndex.emplace(key, index).first;
  }
  ++m_styles[it->second].uses;
  m_lastStyle = it->second + 1;
  return m_lastStyle;
}

void CTKTreeBase::ReleaseStyle(std::uint32_t ref) {
  if (!ref) return;
  StyleUse& use = m_styles[ref - 1];
  if (--use.uses) return;
  // Without this the shortcut in InternStyle could hand out a record that is already on the free
  // list.
  if (m_lastStyle == ref) m_lastStyle = 0;
  m_styleIndex.erase(std::make_tuple(use.style.color, use.style.colorBack, use.style.font));
  m_freeStyles.push_back(ref - 1);
}

// Edits a copy of the item's style and swaps the reference, because the record itself may be
// shared with other items.
template <typename Change>
void CTKTreeBase::ChangeStyle(HTREEITEM hItem, Change change) {
  const std::ptrdiff_t slot = ItemSlot(hItem);
  if (slot < 0) return;  // no item of this tree
  const auto at = static_cast<std::size_t>(slot);
  // Grows by half at least, so styling items one after another does not resize each time: slot 100
  // in a table of 100 gives max(101, 150) = 150. New entries are 0, no style.
  if (at >= m_styleOfSlot.size()) m_styleOfSlot.resize(std::max(at + 1, m_styleOfSlot.size() * 3 / 2), 0);
  std::uint32_t& ref = m_styleOfSlot[at];
  CTKTreeItemStyle style = ref ? m_styles[ref - 1].style : CTKTreeItemStyle{};
  change(style);
  // The new reference is taken before the old one is released. If the change alters nothing, the
  // count goes up and down again and the record is not freed in between.
  const std::uint32_t now = InternStyle(style);
  ReleaseStyle(ref);
  ref = now;
}

// Once the flag is set further calls return at once, so colouring a thousand items in a row
// invalidates the window a single time.
void CTKTreeBase::InvalidateTree() {
  HWND h = TreeHwnd();
  if (!h || m_bWholeInvalid) return;
  ::InvalidateRect(h, nullptr, TRUE);
  m_bWholeInvalid = TRUE;
}

// Equal fonts share one index. Entries are removed just by ForgetAllItems, so an index held by a
// style stays valid until then. The comparison is by bytes, so characters left after the face
// name's end can add a second entry for the same font.
int CTKTreeBase::ItemFontIndex(const LOGFONTW& logfont) {
  for (std::size_t i = 0; i < m_itemFonts.size(); ++i)
    if (std::memcmp(&m_itemFonts[i], &logfont, sizeof logfont) == 0) return static_cast<int>(i);
  m_itemFonts.push_back(logfont);
  return static_cast<int>(m_itemFonts.size() - 1);
}

void CTKTreeBase::SetItemFont(HTREEITEM hItem, const LOGFONTW& logfont) {
  // An empty face name is no font of the item's own.
  const int font = logfont.lfFaceName[0] ? ItemFontIndex(logfont) : -1;
  ChangeStyle(hItem, [&](CTKTreeItemStyle& style) { style.font = font; });
}

// FALSE means the item has no font of its own. A null pLogFont asks that question alone.
BOOL CTKTreeBase::GetItemFont(HTREEITEM hItem, LOGFONTW* pLogFont) {
  const CTKTreeItemStyle* style = FindStyle(hItem);
  if (!style || style->font < 0) return FALSE;
  if (pLogFont) *pLogFont = m_itemFonts[static_cast<std::size_t>(style->font)];
  return TRUE;
}

void CTKTreeBase::SetItemBold(HTREEITEM hItem, BOOL bBold) {
  SetItemState(hItem, bBold ? TVIS_BOLD : 0, TVIS_BOLD);
  InvalidateTree();
}

BOOL CTKTreeBase::GetItemBold(HTREEITEM hItem) { return (GetItemState(hItem, TVIS_BOLD) & TVIS_BOLD) != 0; }

// Passing -1 takes the colour away again; when nothing else is set the item returns to having no
// style record.
void CTKTreeBase::SetItemColor(HTREEITEM hItem, COLORREF color) {
  ChangeStyle(hItem, [&](CTKTreeItemStyle& style) { style.color = color; });
  InvalidateTree();
}

void CTKTreeBase::SetItemBackColor(HTREEITEM hItem, COLORREF color) {
  ChangeStyle(hItem, [&](CTKTreeItemStyle& style) { style.colorBack = color; });
  InvalidateTree();
}

COLORREF CTKTreeBase::GetItemColor(HTREEITEM hItem) {
  const CTKTreeItemStyle* style = FindStyle(hItem);
  return style ? style->color : kNoColor;
}

COLORREF CTKTreeBase::GetItemBackColor(HTREEITEM hItem) {
  const CTKTreeItemStyle* style = FindStyle(hItem);
  return style ? style->colorBack : kNoColor;
}

COLORREF CTKTreeBase::GetBackColor() const {
  HWND h = TreeHwnd();
  if (h && !::IsWindowEnabled(h)) return GetColorManager()->GetColor(COLOR_BTNFACE);
  if (h && GetComCtl32Version() >= kComCtlWithColors) {
    // The control answers -1 when no colour was set on it, and the system's window colour is used
    // then.
    COLORREF native = m_pTree->GetBkColor();
    if (native != kNoColor) return native;
  }
  return GetColorManager()->GetColor(COLOR_WINDOW);
}

COLORREF CTKTreeBase::GetTextColor() const {
  HWND h = TreeHwnd();
  if (h && !::IsWindowEnabled(h)) return GetColorManager()->GetColor(COLOR_GRAYTEXT);
  if (h && GetComCtl32Version() >= kComCtlWithColors) {
    COLORREF native = m_pTree->CTreeCtrl::GetTextColor();
    if (native != kNoColor) return native;
  }
  return GetColorManager()->GetColor(COLOR_WINDOWTEXT);
}

// A drop target is highlighted whether or not the tree has the focus. A selected item without the
// focus is marked just under TVS_SHOWSELALWAYS and otherwise looks like its neighbours.
COLORREF CTKTreeBase::GetStateBackColor(UINT nState, BOOL bFocus, DWORD dwStyle, COLORREF clrDefault) {
  if (!(nState & (kSelected | TVIS_DROPHILITED))) return clrDefault;
  HWND h = TreeHwnd();
  bool enabled = !h || ::IsWindowEnabled(h);
  if (bFocus || (nState & TVIS_DROPHILITED))
    return GetColorManager()->GetColor(enabled ? COLOR_HIGHLIGHT : COLOR_GRAYTEXT);
  if (dwStyle & TVS_SHOWSELALWAYS) return GetColorManager()->GetColor(enabled ? COLOR_BTNFACE : COLOR_GRAYTEXT);
  return clrDefault;
}

// Takes the same decisions in the same order as GetStateBackColor; the two must stay in step or
// text and background no longer form a matching pair.
COLORREF CTKTreeBase::GetStateTextColor(UINT nState, BOOL bFocus, DWORD dwStyle, COLORREF clrDefault) {
  if (!(nState & (kSelected | TVIS_DROPHILITED))) return clrDefault;
  HWND h = TreeHwnd();
  bool enabled = !h || ::IsWindowEnabled(h);
  if (bFocus || (nState & TVIS_DROPHILITED))
    return GetColorManager()->GetColor(enabled ? COLOR_HIGHLIGHTTEXT : COLOR_BTNFACE);
  if (dwStyle & TVS_SHOWSELALWAYS) return GetColorManager()->GetColor(enabled ? COLOR_WINDOWTEXT : COLOR_BTNFACE);
  return clrDefault;
}

// Must be called while hItem can still be resolved to its slot. When the whole tree is being
// emptied the style part is skipped, since ForgetAllItems drops those tables at once.
void CTKTreeBase::ForgetItem(HTREEITEM hItem) {
  if (!m_bForgettingAll) {
    // The slot goes to a later item: it must not inherit this one's style.
    const std::ptrdiff_t slot = ItemSlot(hItem);
    if (slot >= 0 && static_cast<std::size_t>(slot) < m_styleOfSlot.size()) {
      ReleaseStyle(m_styleOfSlot[static_cast<std::size_t>(slot)]);
      m_styleOfSlot[static_cast<std::size_t>(slot)] = 0;
    }
  }
  // Handles may be reused for later items: keep none of a deleted one.
  if (m_hSelect == hItem) m_hSelect = nullptr;
  if (m_hHotItem == hItem) m_hHotItem = nullptr;
  if (m_hEditItem == hItem) m_hEditItem = nullptr;
}

// The slot table, the style records and the font list refer to one another by index, so they are
// emptied together.
void CTKTreeBase::ForgetAllItems() {
  m_styleOfSlot = {};
  m_styles = {};
  m_lastStyle = 0;
  m_freeStyles = {};
  m_styleIndex.clear();
  m_itemFonts.clear();
  m_bWholeInvalid = FALSE;
  m_hSelect = m_hHotItem = m_hEditItem = nullptr;
}

// ---- selection ----

UINT CTKTreeBase::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
  // The caret bit is not asked of the control but worked out by comparing the item with Caret().
  UINT state = m_pTree->CTreeCtrl::GetItemState(hItem, nStateMask & ~kCaret);
  if ((nStateMask & kCaret) && hItem && hItem == Caret()) state |= kCaret;
  return state;
}

// Fills just one side of the record, itemNew or itemOld, with the handle and the item's data; the
// other side stays zero. SetItemState uses itemNew for selecting and itemOld for deselecting.
void CTKTreeBase::FillNotify(NMTREEVIEWW& nm, UINT code, HTREEITEM hItem, BOOL bNew) const {
  nm = NMTREEVIEWW{};
  nm.hdr.hwndFrom = TreeHwnd();
  nm.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(TreeHwnd()));
  nm.hdr.code = code;
  TVITEMW& item = bNew ? nm.itemNew : nm.itemOld;
  item.mask = TVIF_HANDLE | TVIF_PARAM;
  item.hItem = hItem;
  item.lParam = hItem ? static_cast<LPARAM>(m_pTree->GetItemData(hItem)) : 0;
}

// In multi-select mode this first moves or removes the caret, then announces and applies a change
// of selection, and last sets the remaining bits such as bold. FALSE comes back when the caret
// cannot be moved, the owner refuses the selection or the control rejects the remaining bits.
BOOL CTKTreeBase::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  if (!hItem) return FALSE;
  if (!m_bMultiSelect) return SetNativeState(hItem, nState, nStateMask);

  // The caret and both highlights are read before anything moves, because the control changes them
  // as a side effect of SelectItem.
  const HTREEITEM caret = Caret();
  const bool isCaret = hItem == caret;
  const bool caretSelected = IsNativeSelected(caret);
  const bool itemSelected = IsNativeSelected(hItem);
  UINT newState = nState & ~kCaret;
  UINT newMask = nStateMask & ~kCaret;

  bool madeCaret = false;
  if ((nStateMask & kCaret) && (nState & kCaret)) {
    // The native control selects whatever becomes its caret and deselects
    // the caret it leaves: put the old caret's bit back afterwards.
    const bool moving = caret && !isCaret;
    // Take A as selected caret and B unselected, with the caret asked for on B. A is left and
    // highlighted again, B becomes the caret, A gets its earlier bit back, and B's highlight is
    // taken off below: A stays selected and B is just the caret.
    if (moving) {
      m_pTree->CTreeCtrl::SelectItem(nullptr);
      SetNativeState(caret, kSelected, kSelected);
    }
    if (!m_pTree->CTreeCtrl::SelectItem(hItem)) return FALSE;
    // Noted so that a refusal by the owner can take back the highlight that the control gave its
    // new caret.
    madeCaret = !isCaret;
    if (moving) SetNativeState(caret, caretSelected ? kSelected : 0, kSelected);
    if (!(nStateMask & kSelected) && !itemSelected) {
      // Keep the item's unselected look (announced like any deselection).
      newMask |= kSelected;
      newState &= ~kSelected;
    }
  } else if ((nStateMask & kCaret) && isCaret) {
    // Removing the caret also removes its highlight, so a selected item gets it back at once.
    m_pTree->CTreeCtrl::SelectItem(nullptr);
    if (itemSelected) SetNativeState(hItem, kSelected, kSelected);
    // The item was selected already and is so again, so there is no change left to announce.
    if ((nStateMask & kSelected) && (nState & kSelected) && itemSelected) {
      newState &= ~kSelected;
      newMask &= ~kSelected;
    }
  }

  if (newMask & kSelected) {
    const BOOL select = (newState & kSelected) != 0;
    NMTREEVIEWW nm;
    FillNotify(nm, TVN_SELCHANGING, hItem, select);
    // Points at the side FillNotify has filled, so the handler sees the state and mask being asked
    // for.
    TVITEMW& item = select ? nm.itemNew : nm.itemOld;
    item.state = newState;
    item.stateMask = newMask;
    // A non-zero answer refuses the change. The remaining bits are then not applied either, but a
    // caret that has moved stays where it is.
    if (SendNotify(&nm.hdr)) {
      // The native control selected its new caret: a refusal undoes that.
      if (madeCaret && IsWindowValid()) SetNativeState(hItem, itemSelected ? kSelected : 0, kSelected);
      return FALSE;
    }
    SetNativeState(hItem, newState & kSelected, kSelected);
    nm.hdr.code = TVN_SELCHANGED;
    SendNotify(&nm.hdr);
    // The selected bit is dealt with; what is left in the mask goes to the control in one call
    // without a notification.
    newState &= ~kSelected;
    newMask &= ~kSelected;
  }
  if (newMask) return SetNativeState(hItem, newState, newMask);
  return TRUE;
}

// With multiple selection the other items keep their highlight. Callers that want this item alone
// run SelectAllVisible(FALSE, hItem) first.
BOOL CTKTreeBase::SelectItem(HTREEITEM hItem) {
  if (m_bMultiSelect) return SetItemState(hItem, kSelected | kCaret, kSelected | kCaret);
  return m_pTree->CTreeCtrl::SelectItem(hItem);
}

BOOL CTKTreeBase::SetFocusItem(HTREEITEM hItem) {
  // In multi-select mode the highlights stay as they were. A null item takes the caret away, and
  // having none already counts as success.
  if (hItem) return SetItemState(hItem, kCaret, kCaret);
  HTREEITEM caret = Caret();
  return caret ? SetItemState(caret, 0, kCaret) : TRUE;
}

BOOL CTKTreeBase::EnableMultiSelect(BOOL bMultiSelect) {
  BOOL previous = m_bMultiSelect;
  if (previous && !bMultiSelect && IsWindowValid()) {
    HTREEITEM caret = Caret();
    bool keep = IsNativeSelected(caret);
    // Runs before the mode changes, since just in multi-select mode does SetItemState announce
    // each deselection. The caret is left out and selected again below if it was selected before.
    SelectAllVisible(FALSE, caret);
    m_bMultiSelect = FALSE;
    if (keep) SelectItem(caret);
  }
  m_bMultiSelect = bMultiSelect;
  return previous;
}

// Follows the chain of items that are not inside a collapsed branch, scrolled into view or not. A
// selected item within a collapsed branch is not counted; the other selection walks below share
// this limit.
UINT CTKTreeBase::GetSelectedCount() const {
  UINT count = 0;
  for (HTREEITEM h = m_pTree->GetRootItem(); h; h = m_pTree->GetNextVisibleItem(h))
    if (IsNativeSelected(h)) ++count;
  return count;
}

HTREEITEM CTKTreeBase::GetFirstSelectedItem() const {
  for (HTREEITEM h = m_pTree->GetRootItem(); h; h = m_pTree->GetNextVisibleItem(h))
    if (IsNativeSelected(h)) return h;
  return nullptr;
}

// The search begins after hItem, which need not be selected itself. To go through the selection,
// start with GetFirstSelectedItem and pass each result back in.
HTREEITEM CTKTreeBase::GetNextSelectedItem(HTREEITEM hItem) const {
  if (!hItem) return nullptr;
  for (HTREEITEM h = m_pTree->GetNextVisibleItem(hItem); h; h = m_pTree->GetNextVisibleItem(h))
    if (IsNativeSelected(h)) return h;
  return nullptr;
}

HTREEITEM CTKTreeBase::GetPrevSelectedItem(HTREEITEM hItem) const {
  if (!hItem) return nullptr;
  for (HTREEITEM h = m_pTree->GetPrevVisibleItem(hItem); h; h = m_pTree->GetPrevVisibleItem(h))
    if (IsNativeSelected(h)) return h;
  return nullptr;
}

void CTKTreeBase::GetSelectedList(CTKTreeItemList& list) const {
  list.clear();
  for (HTREEITEM h = m_pTree->GetRootItem(); h; h = m_pTree->GetNextVisibleItem(h))
    if (IsNativeSelected(h)) list.push_back(h);
}

HTREEITEM CTKTreeBase::NextVisibleAfterChange(HTREEITEM hItem, HTREEITEM hNextBefore) const {
  // The notification's handler may have changed the tree: the next item is
  // read now. When the item itself went, the one read before goes on if it
  // is still there; else the walk starts over (every walk skips items
  // already as wanted).
  if (IsTreeItem(hItem)) return m_pTree->GetNextVisibleItem(hItem);
  if (IsTreeItem(hNextBefore)) return hNextBefore;
  return m_pTree->GetRootItem();
}

void CTKTreeBase::SelectAllVisible(BOOL bSelect, HTREEITEM hExcept) {
  for (HTREEITEM h = m_pTree->GetRootItem(); h;) {
    // Read before the change, as a fallback in case the handler deletes h; NextVisibleAfterChange
    // prefers a fresh answer.
    HTREEITEM next = m_pTree->GetNextVisibleItem(h);
    // Items already as wanted are passed over without a notification. A walk that has to start
    // again from the root therefore does not repeat work already done.
    if (h != hExcept && IsNativeSelected(h) != bool(bSelect)) {
      SetItemState(h, bSelect ? kSelected : 0, kSelected);
      next = NextVisibleAfterChange(h, next);
    }
    h = next;
  }
}

// Works from hFrom down to the last shown item, or over all shown items for null. Items above
// hFrom are not touched.
void CTKTreeBase::SelectItems(BOOL bSelect, HTREEITEM hFrom) {
  const HTREEITEM from = hFrom ? hFrom : m_pTree->GetRootItem();
  for (HTREEITEM h = from; h;) {
    HTREEITEM next = m_pTree->GetNextVisibleItem(h);
    if (IsNativeSelected(h) != bool(bSelect)) {
      SetItemState(h, bSelect ? kSelected : 0, kSelected);
      next = NextVisibleAfterChange(h, next);
      // Starting over begins at the first item again only when that is gone.
      if (next == m_pTree->GetRootItem() && IsTreeItem(from) && !IsTreeItem(h)) next = from;
    }
    h = next;
  }
}

// The ends may come in either order, as the first one met opens the range and the other closes it.
// With A, B, C, D and the ends C and A, the items A to C are selected; with bOnly, D is deselected
// as well.
void CTKTreeBase::SelectRange(HTREEITEM hFirst, HTREEITEM hLast, BOOL bOnly) {
  bool inside = false, done = false;
  for (HTREEITEM h = m_pTree->GetRootItem(); h;) {
    HTREEITEM next = m_pTree->GetNextVisibleItem(h);
    bool edge = h == hFirst || h == hLast;
    // Worked out before the range opens, so the opening item does not close it at once. A range of
    // a single item is the exception handled below.
    bool closes = inside && edge;
    if (!inside && !done && edge) {
      inside = true;
      if (hFirst == hLast) closes = true;
    }
    bool changed = false;
    if (inside) {
      if (!IsNativeSelected(h)) {
        SetItemState(h, kSelected, kSelected);
        changed = true;
      }
    } else if (bOnly && IsNativeSelected(h)) {
      SetItemState(h, 0, kSelected);
      changed = true;
    }
    if (closes) {
      inside = false;
      done = true;
    }
    if (changed) {
      next = NextVisibleAfterChange(h, next);
      // The walk meets both ends again, so the range has to be opened afresh.
      if (!IsTreeItem(h) && next == m_pTree->GetRootItem()) inside = done = false;  // starting over
    }
    // With bOnly the walk goes on past the range to deselect what lies behind it.
    if (done && !bOnly) break;
    h = next;
  }
}

// Returns TRUE when the caret is among the items visited, which tells HandleCollapse whether the
// caret is about to be hidden.
BOOL CTKTreeBase::SelectChildren(HTREEITEM hParent, BOOL bSelect, BOOL bRecurse) {
  BOOL caretSeen = FALSE;
  const HTREEITEM caret = Caret();
  // After a handler deleted the item: the sibling read before when it is
  // still there, else the children from the first again.
  auto resume = [&](HTREEITEM nextBefore) {
    if (IsTreeItem(nextBefore)) return nextBefore;
    return IsTreeItem(hParent) ? m_pTree->GetChildItem(hParent) : nullptr;
  };
  for (HTREEITEM h = m_pTree->GetChildItem(hParent); h;) {
    const HTREEITEM next = m_pTree->GetNextSiblingItem(h);
    if (IsNativeSelected(h) != bool(bSelect)) SetItemState(h, bSelect ? kSelected : 0, kSelected);
    // A deleted item must not be asked for its sibling or children, so the walk picks up from a
    // handle that still exists.
    if (!IsTreeItem(h)) {
      h = resume(next);
      continue;
    }
    if (h == caret) caretSeen = TRUE;
    // Goes down just into branches that are expanded, so items inside a closed branch keep their
    // state.
    if (bRecurse && (m_pTree->CTreeCtrl::GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED))
      caretSeen |= SelectChildren(h, bSelect, TRUE);
    h = IsTreeItem(h) ? m_pTree->GetNextSiblingItem(h) : resume(next);
  }
  return caretSeen;
}

void CTKTreeBase::HandleCollapse(HTREEITEM hItem) {
  // Items about to be hidden lose their selection, as the selection walks would no longer reach
  // them. If the caret was among them and hItem is not selected, hItem becomes the caret without
  // being highlighted.
  if (!m_bMultiSelect || !hItem) return;
  if (SelectChildren(hItem, FALSE, TRUE) && !IsNativeSelected(hItem)) SetFocusItem(hItem);
}

// ---- notification ----

LRESULT CTKTreeBase::SendNotify(NMHDR* pNMHDR) {
  HWND tree = TreeHwnd();
  if (!tree) return 0;
  // The owner window gets the message, or the parent when there is no owner. With neither the
  // result is 0, which SetItemState takes as consent.
  CWnd* owner = m_pTree->GetOwner();
  HWND target = owner ? owner->GetSafeHwnd() : ::GetParent(tree);
  if (!target) return 0;
  return ::SendMessage(target, WM_NOTIFY, pNMHDR->idFrom, reinterpret_cast<LPARAM>(pNMHDR));
}

BOOL CTKTreeBase::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN || !IsWindowValid()) return FALSE;
  if (IsEditLabels() && m_pTree->SendMessage(TVM_GETEDITCONTROL)) {
    // Enter and Escape belong to the label editor, not to a dialog.
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
    return TRUE;
  }
  // Enter opens or closes the caret's branch. Returning TRUE keeps the key from a dialog's default
  // button; without a caret the key goes on as usual.
  if (pMsg->wParam == VK_RETURN) {
    if (HTREEITEM caret = Caret()) {
      m_pTree->Expand(caret, TVE_TOGGLE);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CTKTreeBase::OnNotify(WPARAM, LPARAM lParam, LRESULT*) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  // The tooltip is lifted to the top when it is about to show, without moving or activating it.
  // FALSE lets the notification take its normal course.
  if (hdr && hdr->code == TTN_SHOW && hdr->hwndFrom)
    ::SetWindowPos(hdr->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return FALSE;
}

// ---- mouse ----

BOOL CTKTreeBase::OnButtonDown(BOOL bLeft, UINT nFlags, CPoint point) {
  if (!m_bMultiSelect) return TRUE;
  UINT hit = 0;
  HTREEITEM hItem = m_pTree->HitTest(point, &hit);
  // Presses on the expand button, and left presses on a check box, leave the selection alone.
  if (hItem && ((hit & TVHT_ONITEMBUTTON) || (bLeft && (TreeStyle() & TVS_CHECKBOXES) && (hit & TVHT_ONITEMSTATEICON))))
    return TRUE;
  if (hItem && (hit & TVHT_ONITEM)) {
    // The selection is adjusted on the press, and then TrackDragStart waits for the release or a
    // drag. Steps that would spoil dragging several items are left to the release.
    SelectItemOnClick(hItem, bLeft, nFlags);
    TrackDragStart(hItem, bLeft, nFlags, point);
    return m_bClickFinished;
  }
  TrackRubberBand(nFlags, point);
  return TRUE;
}

void CTKTreeBase::SelectItemOnClick(HTREEITEM hItem, BOOL bLeft, UINT nFlags) {
  const bool shift = (nFlags & MK_SHIFT) != 0, ctrl = (nFlags & MK_CONTROL) != 0;
  if (bLeft) {
    if (shift) {
      // m_hSelect is the fixed end of a Shift range. It has to be taken from the caret before the
      // next line moves the caret, and it is kept for further Shift clicks.
      if (!m_hSelect) m_hSelect = Caret();
      SetItemState(hItem, kCaret, kCaret);
      // Shift alone replaces the selection by the range; Shift with Ctrl adds the range to it.
      SelectRange(m_hSelect, hItem, !ctrl);
    } else if (ctrl) {
      m_hSelect = nullptr;  // the toggle comes with the release
    } else {
      // Pressing an item that is already selected keeps the others, so the whole selection can be
      // dragged. If it turns out to be a click, TrackDragStart deselects them on release.
      if (!IsNativeSelected(hItem)) SelectAllVisible(FALSE, hItem);
      SetItemState(hItem, kSelected | kCaret, kSelected | kCaret);
      m_hSelect = nullptr;
    }
    return;
  }
  if (ctrl && !shift) {
    m_hSelect = hItem;
  } else if (!ctrl && !shift) {
    // A right press within the selection keeps all of it, and one outside replaces it by the item.
    if (!IsNativeSelected(hItem)) SelectAllVisible(FALSE, hItem);
    SetItemState(hItem, kSelected | kCaret, kSelected | kCaret);
  }
}

// Runs its own message loop until a button comes up or the pointer leaves the drag distance, and
// then reports a click or the start of a drag. Any other end of the loop changes nothing and
// leaves m_bClickFinished FALSE.
LRESULT CTKTreeBase::TrackDragStart(HTREEITEM hItem, BOOL bLeft, UINT nFlags, CPoint point) {
  m_bClickFinished = FALSE;
  HWND tree = TreeHwnd();
  const int cx = ::GetSystemMetrics(SM_CXDRAG), cy = ::GetSystemMetrics(SM_CYDRAG);
  enum class Outcome { None, Click, Drag } outcome = Outcome::None;
  {
    // Either button coming up makes the press a click; Escape is the tree's.
    pv::CaptureLoop loop(tree, pv::CaptureRules{.rightUpEnds = true,
                                                .escapeCancels = false,
                                                .check = pv::CaptureCheck::BeforeEachMessage});
    const pv::CaptureEnd end = loop.Run([&](MSG& msg) {
      if (msg.message == WM_MOUSEMOVE && msg.hwnd == tree) {
        CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
        // The distance must be exceeded: with a system value of 4, a move of 4 pixels is still a
        // click and 5 start a drag.
        if (std::abs(pt.x - point.x) > cx || std::abs(pt.y - point.y) > cy) {
          outcome = Outcome::Drag;
          return pv::CaptureStep::Stop;
        }
      }
      return pv::CaptureStep::Dispatch;
    });
    if (end == pv::CaptureEnd::ButtonUp) outcome = Outcome::Click;
    loop.ReleaseCapture();
  }
  // Messages handled in the loop may have destroyed the tree, so the window is checked before it
  // is used again.
  if (outcome == Outcome::None || !::IsWindow(tree)) return 0;

  if (outcome == Outcome::Click) {
    if (bLeft && !(nFlags & MK_SHIFT)) {
      if (nFlags & MK_CONTROL) {
        // Ctrl turns the item's highlight over and makes it the caret. This waits for the release
        // so that a Ctrl drag does not deselect the item it started on.
        SetItemState(hItem, (IsNativeSelected(hItem) ? 0 : kSelected) | kCaret, kSelected | kCaret);
      } else {
        SelectAllVisible(FALSE, hItem);
        SetItemState(hItem, kSelected | kCaret, kSelected | kCaret);
      }
    }
    if (::GetFocus() != tree) ::SetFocus(tree);
    NMTREEVIEWW nm;
    FillNotify(nm, bLeft ? static_cast<UINT>(NM_CLICK) : static_cast<UINT>(NM_RCLICK), hItem, TRUE);
    m_bClickFinished = TRUE;
    return SendNotify(&nm.hdr);
  }

  // After a Ctrl press the item may still be unselected; what is dragged must be part of the
  // selection.
  SetItemState(hItem, kSelected | kCaret, kSelected | kCaret);
  if (!(TreeStyle() & TVS_DISABLEDRAGDROP)) {
    NMTREEVIEWW nm;
    FillNotify(nm, bLeft ? TVN_BEGINDRAG : TVN_BEGINRDRAG, hItem, TRUE);
    // The handler gets the point of the press, not the one where the drag distance was passed.
    nm.ptDrag = point;
    SendNotify(&nm.hdr);
  }
  m_bClickFinished = TRUE;
  return 0;
}

void CTKTreeBase::TrackRubberBand(UINT nFlags, CPoint point) {
  HWND tree = TreeHwnd();
  const bool shift = (nFlags & MK_SHIFT) != 0, ctrl = (nFlags & MK_CONTROL) != 0;
  ::SetFocus(tree);
  // The selection before the band, kept just for Shift or Ctrl; SelectItemsInRect compares against
  // it on each move. Without a modifier it stays empty.
  CTKTreeItemSet earlier;
  if (shift || ctrl) {
    CTKTreeItemList list;
    GetSelectedList(list);
    earlier.insert(list.begin(), list.end());
  }
  CClientDC dc(m_pTree);
  CRect client;
  ::GetClientRect(tree, &client);
  const int cx = ::GetSystemMetrics(SM_CXDRAG), cy = ::GetSystemMetrics(SM_CYDRAG);
  ::SetTimer(tree, kBandTimer, kBandTimerMs, nullptr);
  int rowHeight = 0;
  if (HTREEITEM root = m_pTree->GetRootItem()) {
    CRect row;
    if (m_pTree->GetItemRect(root, &row, FALSE)) rowHeight = row.Height();
  }
  // The start is kept in scroll-independent coordinates so the band grows
  // from the same item while the tree scrolls under it.
  auto scrollOrigin = [&]() {
    // The vertical scroll position counts rows and the horizontal one pixels, hence the row
    // height. With rows of 18, a press at y 40 and position 2 is kept as 40 + 36 = 76; scrolled to
    // position 5 it lies at 76 - 90 = -14, above the window.
    int x = ::GetScrollPos(tree, SB_HORZ), y = ::GetScrollPos(tree, SB_VERT);
    return CPoint(x, rowHeight ? y * rowHeight : y);
  };
  const CPoint start = point + scrollOrigin();
  auto onScreen = [&](CPoint at) {
    CPoint origin = scrollOrigin();
    return CPoint(at.x - origin.x, at.y - origin.y);
  };
  const CSize frame(1, 1);
  bool started = false;
  CRect band;

  auto track = [&](CPoint pt) {
    if (!started) {
      if (std::abs(pt.x - point.x) <= cx && std::abs(pt.y - point.y) <= cy) return;
      started = true;
      // The old selection is cleared once the band really starts; a press that never becomes a
      // drag is dealt with at the end.
      if (!shift && !ctrl) SelectAllVisible(FALSE);
      ::UpdateWindow(tree);
      CPoint at = onScreen(start);
      band = CRect(at, at);
      // Draws the empty band once, so that the erasing call that follows has something to cancel.
      // Drawing the same rectangle twice restores the screen.
      dc.DrawDragRect(&band, frame, nullptr, frame);
    }
    dc.DrawDragRect(&band, frame, nullptr, frame);  // erases the last band
    // Scrolling comes after the old band is erased and before the new one is worked out. Otherwise
    // its lines would scroll along with the items, and the start point would be converted with an
    // outdated position.
    if (pt.y < 0) ::SendMessage(tree, WM_VSCROLL, SB_LINEUP, 0);
    else if (pt.y >= client.bottom) ::SendMessage(tree, WM_VSCROLL, SB_LINEDOWN, 0);
    if (pt.x < 0) ::SendMessage(tree, WM_HSCROLL, SB_LINELEFT, 0);
    else if (pt.x >= client.right) ::SendMessage(tree, WM_HSCROLL, SB_LINERIGHT, 0);
    band = CRect(onScreen(start), pt);
    // Dragging up or left gives a rectangle with its edges swapped, which would intersect no item.
    band.NormalizeRect();
    // The labels are repainted in here, so the band is drawn afterwards or they would paint over
    // it.
    SelectItemsInRect(band, nFlags, &earlier);
    dc.DrawDragRect(&band, frame, nullptr, frame);
  };

  pv::CaptureLoop loop(tree, pv::CaptureRules{.rightUpEnds = true, .check = pv::CaptureCheck::BeforeEachMessage});
  const pv::CaptureEnd end = loop.Run([&](MSG& msg) {
    if (msg.message == WM_TIMER) {
      // Other timers are let go by while the band is drawn: they fire again.
      if (msg.hwnd != tree || msg.wParam != kBandTimer) return pv::CaptureStep::Swallow;
      CPoint pt = msg.pt;
      ::ScreenToClient(tree, &pt);
      // While the pointer is inside, mouse moves do the work. Outside it may rest without sending
      // moves, and the timer then keeps the scrolling going.
      if (client.PtInRect(pt)) return pv::CaptureStep::Dispatch;
      track(pt);  // keeps scrolling while the mouse is held outside
      return pv::CaptureStep::Swallow;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == tree) {
      // With the mouse captured the coordinates can be negative, and the casts to short keep the
      // sign that track needs to scroll up or left.
      track(CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))));
      return pv::CaptureStep::Swallow;
    }
    return pv::CaptureStep::Dispatch;
  });
  // Escape clears the whole selection and does not bring back the earlier one.
  if (end == pv::CaptureEnd::Escaped) SelectAllVisible(FALSE);
  if (!::IsWindow(tree)) return;
  ::KillTimer(tree, kBandTimer);
  loop.ReleaseCapture();
  // The last band is still on the screen and is erased by drawing it once more.
  if (started) dc.DrawDragRect(&band, frame, nullptr, frame);
  else if (!shift && !ctrl) SelectAllVisible(FALSE);  // a plain click on empty space
}

// Compares each shown item with the band and with pList, the selection from before it. An item
// that was not listed is selected while the band touches it and deselected when the band leaves; a
// listed one that the band had deselected is selected again once outside.
void CTKTreeBase::SelectItemsInRect(CRect rect, UINT nFlags, CTKTreeItemSet* pList) {
  const bool shift = (nFlags & MK_SHIFT) != 0, ctrl = (nFlags & MK_CONTROL) != 0;
  for (HTREEITEM h = m_pTree->GetRootItem(); h;) {
    HTREEITEM next = m_pTree->GetNextVisibleItem(h);
    CRect r, common;
    // m_bBandLabel decides whether the band must touch the label or may touch the row anywhere
    // across its width.
    m_pTree->GetItemRect(h, &r, m_bBandLabel);
    const bool inside = common.IntersectRect(&r, &rect) != FALSE;
    const bool selected = IsNativeSelected(h);
    const bool listed = pList && pList->count(h);
    bool changed = true;
    if (inside) {
      // With Ctrl an item selected earlier is deselected when the band reaches it. On the next
      // move it is listed but no longer selected, so neither test applies and it does not flip
      // back.
      if (!selected && !listed) SetItemState(h, kSelected, kSelected);
      else if (ctrl && listed && selected) SetItemState(h, 0, kSelected);  // Ctrl inverts the earlier selection
      else {
        changed = false;
        if (!ctrl && shift && listed) pList->erase(h);  // stays selected for good
      }
    } else if (listed && !selected) {
      SetItemState(h, kSelected, kSelected);
    } else if (!listed && selected) {
      SetItemState(h, 0, kSelected);
    } else {
      changed = false;
    }
    if (changed) {
      // The handle of a deleted item may be given to a new one, which must not pass for part of
      // the earlier selection.
      if (pList && !IsTreeItem(h)) pList->erase(h);
      next = NextVisibleAfterChange(h, next);
    }
    h = next;
  }
  if (HWND tree = TreeHwnd()) ::UpdateWindow(tree);
}

// ---- keyboard ----

void CTKTreeBase::HandleKeyDown(UINT nChar) {
  const bool shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0;
  if (!shift && !ctrl && IsNavigationKey(nChar)) {
    // The native control deselects just its own caret when it moves. Other highlighted items, or a
    // single one that is not the caret, are therefore cleared before it gets the key.
    UINT count = GetSelectedCount();
    if (count > 1 || (count == 1 && !IsNativeSelected(Caret()))) SelectAllVisible(FALSE);
  }
  HTREEITEM remembered = nullptr;
  const bool page = nChar == VK_PRIOR || nChar == VK_NEXT;
  if (page || nChar == VK_UP || nChar == VK_DOWN) {
    remembered = Caret();
    // The first Shift or Ctrl move takes the caret as the fixed end of a range, and a move without
    // either forgets it. From B, Shift+Down selects B to C, and again B to D, since B is kept.
    if (!m_hSelect) m_hSelect = remembered;
    if (!shift && !ctrl) m_hSelect = nullptr;
  }
  // The control handles the key here, so the caret has to be remembered beforehand; its handlers
  // may also destroy the window, hence the check that follows.
  m_pTree->Default();
  if ((shift || ctrl) && remembered && IsWindowValid()) {
    HTREEITEM target = nullptr;
    if (page) target = Caret();
    else target = nChar == VK_UP ? m_pTree->GetPrevVisibleItem(remembered) : m_pTree->GetNextVisibleItem(remembered);
    // At the first or last item there is no neighbour, and the range or caret stays where it was.
    if (!target) target = remembered;
    // Shift selects from the fixed end to the target and nothing else; Ctrl alone moves the caret
    // and leaves the highlights.
    if (shift) SelectRange(m_hSelect, target, TRUE);
    else SetItemState(target, kCaret, kCaret);
  }
}

// ---- hot tracking ----

void CTKTreeBase::HandleMouseMove(CPoint point) {
  if (!(TreeStyle() & TVS_TRACKSELECT)) return;
  UINT hit = 0;
  HTREEITEM hItem = m_pTree->HitTest(point, &hit);
  if (!(hit & TVHT_ONITEM)) hItem = nullptr;
  // Repaints just when the pointer reaches another item, not on each move.
  if (hItem == m_hHotItem) return;
  m_hHotItem = hItem;
  HWND tree = TreeHwnd();
  // A pointer that leaves the window sends it no more moves, so a timer checks for that.
  if (hItem) ::SetTimer(tree, kHotTimer, kHotTimerMs, nullptr);
  ::InvalidateRect(tree, nullptr, FALSE);
}

BOOL CTKTreeBase::HandleHotTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kHotTimer || !(TreeStyle() & TVS_TRACKSELECT)) return FALSE;
  HWND tree = TreeHwnd();
  // The hot item was dropped elsewhere, by HandleNcMouseMove for instance, so the timer has
  // nothing left to watch and stops itself.
  if (!m_hHotItem) {
    ::KillTimer(tree, kHotTimer);
    return TRUE;
  }
  DWORD pos = ::GetMessagePos();
  POINT pt{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  RECT window;
  ::GetWindowRect(tree, &window);
  // The position is in screen coordinates, as is the window's rectangle. While the pointer is over
  // the window the timer goes on.
  if (::PtInRect(&window, pt)) return TRUE;
  ::KillTimer(tree, kHotTimer);
  m_hHotItem = nullptr;
  ::InvalidateRect(tree, nullptr, FALSE);
  return TRUE;
}

void CTKTreeBase::HandleNcMouseMove() {
  if (!m_hHotItem) return;
  m_hHotItem = nullptr;
  ::InvalidateRect(TreeHwnd(), nullptr, FALSE);
}

void CTKTreeBase::InvalidateSelectedLabels() {
  HWND tree = TreeHwnd();
  for (HTREEITEM h = m_pTree->GetRootItem(); h; h = m_pTree->GetNextVisibleItem(h)) {
    if (!IsNativeSelected(h)) continue;
    CRect r;
    if (m_pTree->GetItemRect(h, &r, TRUE)) ::InvalidateRect(tree, &r, FALSE);
  }
}

// ---- painting ----

void CTKTreeBase::DoPaint(CDC& dc, BOOL bContent) {
  HWND tree = TreeHwnd();
  CRect client;
  ::GetClientRect(tree, &client);
  // All drawing goes into the buffer, background first, so the stages of painting are not seen one
  // by one.
  CTKBufferDC buffer(dc.GetSafeHdc(), client);
  buffer.FillSolidRect(&client, GetBackColor());
  // Given a device context in wParam, the control draws its lines, buttons and images there
  // instead of on the screen. Its labels are then covered by PaintLabels when bContent is set.
  m_pTree->DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(buffer.GetSafeHdc()), 0);
  if (bContent) PaintLabels(buffer);
}

void CTKTreeBase::PaintLabels(CDC& dc) {
  HWND tree = TreeHwnd();
  const bool editing = m_pTree->SendMessage(TVM_GETEDITCONTROL) != 0;
  // With no edit box open the remembered item is out of date, and its text would stay hidden.
  if (!editing) m_hEditItem = nullptr;
  const DWORD style = TreeStyle();
  const bool enabled = ::IsWindowEnabled(tree) != FALSE;
  const BOOL focus = ::GetFocus() == tree;
  const COLORREF back = GetBackColor(), text = GetTextColor();
  const HTREEITEM drop = m_pTree->GetDropHilightItem();
  const bool hotTracking = (style & TVS_TRACKSELECT) != 0;
  const CTKOSVersionInfo* os = GetOSVersionInfo();
  const int hotIndex = (os->IsWin95() || os->IsWinNT4()) ? COLOR_HIGHLIGHT : COLOR_HOTLIGHT;

  HFONT baseFont = reinterpret_cast<HFONT>(m_pTree->SendMessage(WM_GETFONT));
  if (!baseFont) baseFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW baseLf{};
  ::GetObject(baseFont, sizeof baseLf, &baseLf);

  HDC hdc = dc.GetSafeHdc();
  CRect client;
  ::GetClientRect(tree, &client);
  HGDIOBJ oldFont = ::SelectObject(hdc, baseFont);
  const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
  const COLORREF oldText = ::GetTextColor(hdc);

  // The control counts the rows that fit completely; the extra one covers a row cut off at the
  // bottom.
  UINT budget = m_pTree->GetVisibleCount() + 1;
  for (HTREEITEM h = m_pTree->GetFirstVisibleItem(); h && budget > 0; h = m_pTree->GetNextVisibleItem(h), --budget) {
    CRect label;
    if (!m_pTree->GetItemRect(h, &label, TRUE)) continue;
    // Clears from the label to the window's right edge, so nothing of the control's own text is
    // left, even where it is wider than the new text.
    CRect row(label.left, label.top, client.right, label.bottom);
    ::GdiFillSolidRect(hdc, &row, back);

    UINT state = GetItemState(h, kSelected | kCaret | TVIS_BOLD);
    if (h == drop) state |= TVIS_DROPHILITED;
    else if (drop) state &= ~kSelected;  // only the drop target shows selected
    COLORREF clrBack = GetStateBackColor(state, focus, style, back);
    COLORREF clrText = GetStateTextColor(state, focus, style, text);
    if (h == m_hEditItem) clrBack = clrText = back;  // its text hides under the edit box

    LOGFONTW lf = baseLf;
    const CTKTreeItemStyle* own = FindStyle(h);
    // An item's own colours and font give way to the highlight, and a disabled tree shows none of
    // them.
    if (own && !(state & (kSelected | TVIS_DROPHILITED)) && enabled) {
      if (own->color != kNoColor) clrText = own->color;
      if (own->colorBack != kNoColor) clrBack = own->colorBack;
      if (own->font >= 0) lf = m_itemFonts[static_cast<std::size_t>(own->font)];
    }
    // Applied after the item's own font, so bold works on top of it as well as on the tree's font.
    if (state & TVIS_BOLD) lf.lfWeight = FW_BOLD;
    if (hotTracking && h == m_hHotItem) {
      lf.lfUnderline = TRUE;
      // A selected item keeps its highlight text colour while hot and gets the underline alone.
      if (!(state & kSelected)) clrText = GetColorManager()->GetColor(hotIndex);
    }
    // A font is created just for items that differ from the tree's font, and is deleted again
    // before the next item.
    HFONT itemFont = SameFont(lf, baseLf) ? nullptr : ::CreateFontIndirect(&lf);
    if (itemFont) ::SelectObject(hdc, itemFont);

    CString itemText = m_pTree->GetItemText(h);
    SIZE extent{};
    ::GetTextExtentPoint32(hdc, itemText, itemText.GetLength(), &extent);
    // The control measured the label with its own font. If the text is 58 wide in the item's font
    // and the label 50, the label is widened to 58 + 2 = 60 so the background covers all of it.
    if (extent.cx + 2 > label.Width()) label.right = label.left + extent.cx + 2;
    // The row already has the tree's background, so a plain item needs no second fill.
    if ((state & (kSelected | TVIS_DROPHILITED)) || clrBack != back) ::GdiFillSolidRect(hdc, &label, clrBack);
    ::SetTextColor(hdc, clrText);
    CRect textRect = label;
    textRect.left += 3;
    ::DrawText(hdc, itemText, itemText.GetLength(), &textRect, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // A font must not be deleted while it is selected, so the tree's font goes back into the
    // device context first.
    if (itemFont) {
      ::SelectObject(hdc, baseFont);
      ::DeleteObject(itemFont);
    }
    // The focus frame marks the caret whether it is selected or not, and is left out while a label
    // is edited or the tree lacks the focus.
    if ((state & kCaret) && !editing && enabled && focus) {
      ::SetTextColor(hdc, text);
      ::DrawFocusRect(hdc, &label);
    }
  }
  ::SetTextColor(hdc, oldText);
  ::SetBkMode(hdc, oldMode);
  ::SelectObject(hdc, oldFont);
}
