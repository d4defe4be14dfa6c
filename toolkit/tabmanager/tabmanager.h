// A windowless row of tabs. The manager owns the ordered items, remembers the
// selected, hot and pressed ones, owns the header's navigate buttons (scroll
// arrows, close) and turns mouse and key input on the header into selection,
// scrolling and reordering. It has no window and draws nothing: the class
// deriving from it supplies the window, the redraw and the tab paint manager,
// which measures, lays out (tablayout.h) and draws.
#pragma once

#include <vector>

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "toolkit/common/refptr.h"
#include "toolkit/tabmanager/tablayout.h"

class CDC;
class CTKTabManager;
class CTKTabManagerItem;
class CTKTabPaintManager;
class CTKImageManagerIcon;
class CTKMarkupContext;
class CTKMarkupInputElement;
struct TOOLINFOW;

// When a navigate button shows.
enum class TKNavigateButtonFlags { Never = 0, Automatic = 1, Always = 2 };

// The ids of the navigate buttons.
enum class TKNavigateButtonId { Left = 0, Right = 1, Close = 2, ActiveFiles = 4 };

// An item colour 0x1000000 + n (n in 0..7) stands for the n-th automatic colour.
constexpr COLORREF TK_TABCOLOR_AUTOMATIC = 0x1000000;
constexpr int TK_TABCOLOR_AUTOMATIC_COUNT = 8;

// What a look tells about its changed options: the manager lays out again.
class CTKTabManagerAtom {
 public:
  virtual void OnPropertyChanged() { Reposition(); }
  virtual void Reposition() = 0;
  virtual ~CTKTabManagerAtom() = default;
};

// A small button on the header or on one item.
class CTKTabManagerNavigateButton {
 public:
  CTKTabManagerNavigateButton(CTKTabManager* pManager, TKNavigateButtonId id, TKNavigateButtonFlags flags);
  CTKTabManagerNavigateButton(const CTKTabManagerNavigateButton&) = delete;
  CTKTabManagerNavigateButton& operator=(const CTKTabManagerNavigateButton&) = delete;
  // Clears the manager's hot button when it is this one.
  virtual ~CTKTabManagerNavigateButton();

  virtual void AdjustHeaderLength(int& nLength);
  virtual CSize GetSize() const;
  // Holds the button down until the left button goes up (tabmanager_input.cpp).
  virtual void PerformClick(HWND hWnd, CPoint pt);
  virtual void Reposition(CRect& rcHeader);
  // The glyph in the DC's text colour; filled when bFill.
  virtual void DrawGlyph(CDC* pDC, const CRect& rc, BOOL bFill) = 0;
  // A step of a held button (bRepeat) or the click at release.
  virtual void OnExecute(BOOL bRepeat);

  void SetRect(const CRect& rc) { m_rcButton = rc; }
  CRect GetRect() const { return m_rcButton; }
  BOOL IsEnabled() const { return m_bEnabled; }
  BOOL IsPressed() const { return m_bPressed; }
  CString GetTooltip() const { return m_strToolTip; }
  void SetTooltip(const CString& text) { m_strToolTip = text; }
  void SetFlags(TKNavigateButtonFlags flags) { m_flags = flags; }
  TKNavigateButtonFlags GetFlags() const { return m_flags; }
  TKNavigateButtonId GetID() const { return m_id; }
  CTKTabManagerItem* GetItem() const { return m_pItem; }
  CTKTabManager* GetTabManager() const { return m_pManager; }

 protected:
  // Places the button by its display mode; arrows also by the overflow.
  virtual void RepositionAutomatic(CRect& rcHeader);
  // Whether holding the button does something (the arrows); the others
  // wait for the release without waking.
  virtual BOOL IsRepeating() const { return FALSE; }
  void Place(CRect& rcHeader);

  TKNavigateButtonId m_id;
  TKNavigateButtonFlags m_flags;
  CTKTabManager* m_pManager;
  CRect m_rcButton;
  BOOL m_bEnabled = TRUE;
  BOOL m_bPressed = FALSE;
  CString m_strToolTip;
  CTKTabManagerItem* m_pItem = nullptr;
};

// Owns its buttons.
class CTKTabManagerNavigateButtons : public CArray<CTKTabManagerNavigateButton*, CTKTabManagerNavigateButton*> {
 public:
  CTKTabManagerNavigateButtons() = default;
  ~CTKTabManagerNavigateButtons() override { RemoveAll(); }
  void RemoveAll();
};

// One tab. Reference counted: its manager holds one reference.
class CTKTabManagerItem : public CCmdTarget {
 public:
  CTKTabManagerItem();
  ~CTKTabManagerItem() override;

  CString GetCaption() const;
  void SetCaption(const CString& text);
  CString GetTooltip() const { return m_strToolTip; }
  void SetTooltip(const CString& text) { m_strToolTip = text; }
  COLORREF GetColor() const;
  void SetColor(COLORREF color) { m_clrItem = color; }
  int GetImageIndex() const { return m_nImage; }
  void SetImageIndex(int nImage) { m_nImage = nImage; }
  HWND GetHandle() const { return m_hWnd; }
  void SetHandle(HWND hWnd) { m_hWnd = hWnd; }
  DWORD_PTR GetData() const { return m_dwData; }
  void SetData(DWORD_PTR data) { m_dwData = data; }
  BOOL IsEnabled() const { return m_bEnabled; }
  void SetEnabled(BOOL bEnabled);
  BOOL IsVisible() const { return m_bVisible; }
  virtual void SetVisible(BOOL bVisible);
  BOOL IsClosable() const { return m_bClosable; }
  void SetClosable(BOOL bClosable) { m_bClosable = bClosable; }
  BOOL IsFound() const { return m_bFound; }
  void SetFound(BOOL bFound) { m_bFound = bFound; }
  int GetIndex() const { return m_nIndex; }
  int GetRow() const { return m_nRow; }
  int GetLength() const { return m_nLength; }
  int GetNaturalLength() const { return m_nNaturalLength; }
  CRect GetRect() const { return m_rcItem; }
  // Also hides the item's own buttons until the look places them again.
  void SetRect(const CRect& rc);
  CTKTabManager* GetTabManager() const { return m_pTabManager; }
  void Select();
  void Remove();
  virtual void OnRemoved();
  // The icon's image for the item's state (disabled, hot, selected or
  // normal) in rc; turned a quarter in a left or right header when the look
  // turns icons and rc is square.
  void DrawImage(CDC* pDC, CRect rc, CTKImageManagerIcon* pIcon);
  CTKMarkupInputElement* GetMarkupUIElement() const { return m_pMarkupUIElement; }
  CTKTabManagerNavigateButtons& GetNavigateButtons() { return m_arrNavigateButtons; }

  // The width a look last measured this item's caption at, kept with what
  // it depends on: the look's fonts (a number no other fonts get), the
  // font and format (nKey) and the caption (CTKTabPaintManager::MeasureCaption).
  struct MeasuredCaption {
    unsigned nFonts = 0;
    int nKey = -1;
    CString strCaption;
    int nWidth = 0;
  };
  MeasuredCaption m_measured;

 protected:
  void OnItemChanged();

 private:
  int m_nLength = 0;
  int m_nNaturalLength = 0;
  int m_nImage = -1;
  int m_nIndex = -1;
  BOOL m_bEnabled = TRUE;
  BOOL m_bVisible = TRUE;
  HWND m_hWnd = nullptr;
  DWORD_PTR m_dwData = 0;
  CRect m_rcItem;
  CString m_strCaption;
  CString m_strToolTip;
  COLORREF m_clrItem = 0;
  CTKTabManager* m_pTabManager = nullptr;
  int m_nRow = 0;
  BOOL m_bClosable = TRUE;
  CTKTabManagerNavigateButtons m_arrNavigateButtons;
  CTKMarkupInputElement* m_pMarkupUIElement = nullptr;
  BOOL m_bFound = FALSE;

  friend class CTKTabManager;
  friend class CTKTabLayout;
};

class CTKTabManager : public CTKTabManagerAtom {
 public:
  // Which items share each row of a multi-row header: {first, last}.
  class CRowIndexer {
   public:
    struct ROW_ITEMS {
      int nFirstItem = 0;
      int nLastItem = -1;
      void Swap(ROW_ITEMS& other) {
        ROW_ITEMS t = *this;
        *this = other;
        other = t;
      }
    };
    explicit CRowIndexer(CTKTabManager* pManager);
    ~CRowIndexer() { Clear(); }
    CRowIndexer(const CRowIndexer&) = delete;
    CRowIndexer& operator=(const CRowIndexer&) = delete;
    // Reallocates when the count changes; row 0 then holds every item.
    ROW_ITEMS* SetRowCount(int nRowCount);
    void Clear();
    ROW_ITEMS* GetRowItems() const { return m_pRowItems; }
    int GetRowCount() const { return m_nRowCount; }

   private:
    ROW_ITEMS* m_pRowItems = nullptr;
    int m_nRowCount = 0;
    CTKTabManager* m_pManager;
  };

  class CNavigateButtonArrow : public CTKTabManagerNavigateButton {
   public:
    using CTKTabManagerNavigateButton::CTKTabManagerNavigateButton;
    void AdjustHeaderLength(int& nLength) override;
    void Reposition(CRect& rcHeader) override;

   protected:
    void RepositionAutomatic(CRect& rcHeader) override;
    BOOL IsRepeating() const override { return TRUE; }
    // Tooltip and enabled state from the header and the scroll offset.
    virtual void Update(const CRect& rcHeader) = 0;
  };
  class CNavigateButtonArrowLeft : public CNavigateButtonArrow {
   public:
    CNavigateButtonArrowLeft(CTKTabManager* pManager, TKNavigateButtonFlags flags);
    void DrawGlyph(CDC* pDC, const CRect& rc, BOOL bFill) override;
    void OnExecute(BOOL bRepeat) override;

   protected:
    void Update(const CRect& rcHeader) override;
  };
  class CNavigateButtonArrowRight : public CNavigateButtonArrow {
   public:
    CNavigateButtonArrowRight(CTKTabManager* pManager, TKNavigateButtonFlags flags);
    void DrawGlyph(CDC* pDC, const CRect& rc, BOOL bFill) override;
    void OnExecute(BOOL bRepeat) override;

   protected:
    void Update(const CRect& rcHeader) override;
  };
  class CNavigateButtonClose : public CTKTabManagerNavigateButton {
   public:
    CNavigateButtonClose(CTKTabManager* pManager, TKNavigateButtonFlags flags);
    void DrawGlyph(CDC* pDC, const CRect& rc, BOOL bFill) override;
  };
  class CNavigateButtonTabClose : public CNavigateButtonClose {
   public:
    CNavigateButtonTabClose(CTKTabManager* pManager, CTKTabManagerItem* pItem, TKNavigateButtonFlags flags);
  };

  CTKTabManager();
  ~CTKTabManager() override;
  CTKTabManager(const CTKTabManager&) = delete;
  CTKTabManager& operator=(const CTKTabManager&) = delete;

  // ---- overridable, in this order ----
  virtual CString GetItemCaption(const CTKTabManagerItem* pItem) const;
  virtual HICON GetItemIcon(const CTKTabManagerItem* pItem) const;
  virtual COLORREF GetItemColor(const CTKTabManagerItem* pItem) const;
  virtual CString GetItemTooltip(const CTKTabManagerItem* pItem) const;
  virtual void OnItemsChanged();
  virtual void SetSelectedItem(CTKTabManagerItem* pItem);
  virtual void PerformItemClick(CTKTabManagerItem* pItem);
  virtual void GetItemMetrics(CSize* pszFixed, CSize* pszMin, CSize* pszMax) const;
  virtual int GetItemsLength() const;
  // The look; the owner supplies it.
  virtual CTKTabPaintManager* GetPaintManager() const = 0;
  virtual void OnEmptyHook1(void*) {}
  // lpRect null: the whole control.
  virtual void RedrawControl(const RECT* lpRect, BOOL bAnimate) = 0;
  virtual BOOL IsAllowReorder() const { return m_bAllowReorder; }
  virtual void SetAllowReorder(BOOL bAllow) { m_bAllowReorder = bAllow; }
  virtual BOOL IsDrawStaticFrame() const { return m_metrics.bStaticFrame; }
  // With bDraw FALSE only answers whether the item has an icon (and may
  // change the size).
  virtual BOOL DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) = 0;
  virtual TKTabPosition GetPosition() const { return m_metrics.position; }
  virtual void OnScroll(BOOL bForward);
  virtual INT_PTR PerformToolHitTest(HWND hWnd, CPoint pt, TOOLINFOW* pTI);
  virtual BOOL PerformKeyDown(HWND hWnd, UINT nChar);
  virtual BOOL DrawParentBackground(CDC*, const CRect&) { return FALSE; }
  virtual CTKMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }
  virtual BOOL IsNavigateButtonAutoVisible(CTKTabManagerNavigateButton* pButton);
  virtual BOOL IsNavigateButtonVisible(CTKTabManagerNavigateButton* pButton);
  virtual void OnItemClick(CTKTabManagerItem* pItem);
  virtual BOOL OnBeforeItemClick(CTKTabManagerItem* pItem);
  virtual void TrackReorder(HWND hWnd, CPoint pt, CTKTabManagerItem* pItem);
  virtual void OnSwapItems(CTKTabManagerItem* pItem, CTKTabManagerItem* pOther);
  virtual void OnItemMoved(CTKTabManagerItem* pItem, int nOldIndex, int nNewIndex);
  virtual void OnNavigateButtonCommand(int nID);
  virtual void OnNavigateButtonClick(CTKTabManagerNavigateButton* pButton);
  virtual BOOL IsTrackingSuspended() const { return FALSE; }
  virtual BOOL IsFocused() const { return FALSE; }
  virtual void OnEmptyHook3(void*, void*, void*) {}

  // ---- collection ----
  CTKTabManagerItem* AddItem(int nItem, CTKTabManagerItem* pItem = nullptr);
  BOOL DeleteItem(int nItem);
  void DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(m_arrItems.size()); }
  CTKTabManagerItem* GetItem(int nIndex) const;
  CTKTabManagerItem* GetSelectedItem() const { return m_pSelected; }
  CTKTabManagerItem* GetHighlighted() const { return m_pHighlighted; }
  CTKTabManagerItem* GetPressed() const { return m_pPressed; }
  CTKTabManagerNavigateButton* GetHighlightedNavigateButton() const { return m_pHighlightedNavigateButton; }
  int GetCurSel() const;
  void SetCurSel(int nIndex);
  CTKTabManagerItem* FindNextFocusable(int nIndex, int nDirection) const;

  // ---- input ----
  CTKTabManagerItem* HitTest(CPoint pt) const;
  CTKTabManagerNavigateButton* HitTestNavigateButton(CPoint pt, BOOL bHeaderOnly, int* pnIndex = nullptr) const;
  CTKTabManagerNavigateButton* FindNavigateButton(TKNavigateButtonId id) const;
  BOOL PerformClick(HWND hWnd, CPoint pt, BOOL bButtonsOnly = FALSE);
  void PerformMouseMove(HWND hWnd, CPoint pt);
  void TrackClick(HWND hWnd, CPoint pt, CTKTabManagerItem* pItem);

  // ---- scrolling and state ----
  void EnsureVisible(CTKTabManagerItem* pItem);
  int GetScrollOffset() const { return m_nScrollOffset; }
  void SetScrollOffset(int nOffset);
  int GetScrollStep() const { return m_nScrollStep; }
  BOOL IsActive() const { return m_bActive; }
  void SetActive(BOOL bActive);
  void SetItemMetrics(CSize szFixed, CSize szMin, CSize szMax);
  BOOL IsHorizontalPosition() const;
  TKTabLayout GetLayout() const { return m_metrics.layout; }
  CRect GetHeaderRect() const { return m_rcHeader; }
  // The header with the strip its own buttons take at its end: the face the
  // look paints behind the row and the buttons alike.
  CRect GetHeaderBandRect() const { return m_rcHeaderBand.IsRectEmpty() ? m_rcHeader : m_rcHeaderBand; }
  CRect GetControlRect() const { return m_rcControl; }
  CRect GetClientRect() const { return m_rcClient; }
  CRowIndexer* GetRowIndexer() const { return m_pRowIndexer; }
  CTKTabManagerNavigateButtons& GetNavigateButtons() { return m_arrNavigateButtons; }
  TKNavigateButtonFlags GetCloseButtonMode() const { return m_closeButtonMode; }
  void SetCloseButtonMode(TKNavigateButtonFlags mode) { m_closeButtonMode = mode; }
  // Markup captions; the manager takes over the context's reference.
  void SetMarkupContext(CTKMarkupContext* pContext);
  // The look's numbers of the last layout (the look sets them).
  const TKTabMetrics& GetMetrics() const { return m_metrics; }
  void SetMetrics(const TKTabMetrics& metrics) { m_metrics = metrics; }
  // Counts added items for the automatic colours; the look may share one.
  void SetColorCounter(int* pnCounter) { m_pnColorCounter = pnCounter ? pnCounter : &m_nColorCounter; }

  // The automatic colour n (0..7).
  static COLORREF GetAutomaticColor(int n);

 protected:
  void RedrawItem(CTKTabManagerItem* pItem, BOOL bAnimate);
  // TRUE while pItem is still in the collection.
  BOOL Contains(const CTKTabManagerItem* pItem) const;

  CTKTabManagerItem* m_pSelected = nullptr;
  CTKTabManagerItem* m_pHighlighted = nullptr;
  CTKTabManagerItem* m_pPressed = nullptr;
  CTKTabManagerNavigateButton* m_pHighlightedNavigateButton = nullptr;
  int m_nScrollOffset = 0;
  BOOL m_bAllowReorder = TRUE;
  BOOL m_bActive = TRUE;
  TKNavigateButtonFlags m_closeButtonMode = TKNavigateButtonFlags::Never;
  CRect m_rcHeader;
  CRect m_rcHeaderBand;
  CRect m_rcControl;
  CRect m_rcClient;
  std::vector<CTKRefPtr<CTKTabManagerItem>> m_arrItems;
  CTKTabManagerNavigateButtons m_arrNavigateButtons;
  CRowIndexer* m_pRowIndexer;
  int m_nScrollStep = 20;
  CTKMarkupContext* m_pMarkupContext = nullptr;
  TKTabMetrics m_metrics;
  int m_nColorCounter = 0;
  int* m_pnColorCounter = &m_nColorCounter;

  friend class CTKTabManagerItem;
  friend class CTKTabManagerNavigateButton;
  friend class CTKTabLayout;
  friend class CTKTabAppearanceVisio;  // lays the bars out itself
};
