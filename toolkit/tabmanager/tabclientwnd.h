// The MDI tab client: it subclasses an MDI frame's client window and shows
// every visible MDI child as a tab. In single mode one tab row (a window of
// its own beside the client) lies along the client, which shrinks to what
// is left; in group mode the client draws several tab rows itself, each a
// group with its own children, side by side or stacked, with splitters
// between them. The look follows the command bars' theme.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/framework/afxole.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/controlrecentfiles.h"
#include "toolkit/common/painttheme.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

class CMDIFrameWnd;
class CTKCommandBars;
class CTKToolTipContext;
class CTKImageManager;
class CTKControlTabWorkspace;

// Messages the client sends a child frame (it answers to customise its
// tab) and the frame.
constexpr UINT TK_WM_TABCLIENT_GETICON = WM_USER + 9312;      // HICON, or 0
constexpr UINT TK_WM_TABCLIENT_GETCAPTION = WM_USER + 9321;   // const TCHAR*, or 0
constexpr UINT TK_WM_TABCLIENT_GETTOOLTIP = WM_USER + 9323;   // wParam item; const TCHAR*, or 0
constexpr UINT TK_WM_TABCLIENT_GETCOLOR = WM_USER + 9401;     // COLORREF, or 0 (automatic)
constexpr UINT TK_WM_TABCLIENT_ITEMCREATED = WM_USER + 9324;  // to the frame: wParam the new item
constexpr UINT TK_WM_TABCLIENT_MOUSEPRESS = WM_USER + 9320;   // to the frame: wParam message, lParam its lParam

// Where new tabs go.
enum class TKTabInsertPosition { End = 0, First = 1, AfterSelected = 2 };

// Which header buttons the workspaces show (OR of the bits).
constexpr DWORD kTKTabClientHideArrows = 1;       // arrows only when needed
constexpr DWORD kTKTabClientHideClose = 2;        // no close button
constexpr DWORD kTKTabClientShowActiveFiles = 4;  // the "Active Files" button
constexpr DWORD kTKTabClientArrowsNever = 8;      // with bit 1: never arrows
constexpr DWORD kTKTabClientTabCloseAlways = 16;  // close buttons on every tab
constexpr DWORD kTKTabClientTabCloseSelected = 32;

// What a tab dropped on the client does.
enum class TKTabDropKind { None = 0, Menu = 1, MoveInto = 2, NewStacked = 3, NewSideBySide = 4 };

class CTKTabClientWnd : public CWnd, public CTKTabManagerAtom, public CTKTabGroupCommandSource {
 public:
  // One tab row with its MDI children; in group mode one group.
  class CWorkspace : public CTKTabManager {
   public:
    CWorkspace() = default;
    ~CWorkspace() override = default;

    CTKTabPaintManager* GetPaintManager() const override;
    void Reposition() override;
    HICON GetItemIcon(const CTKTabManagerItem* pItem) const override;
    COLORREF GetItemColor(const CTKTabManagerItem* pItem) const override;
    CString GetItemTooltip(const CTKTabManagerItem* pItem) const override;
    BOOL IsAllowReorder() const override;
    BOOL IsDrawStaticFrame() const override;
    CTKMarkupContext* GetMarkupContext() const override;
    void RedrawControl(const RECT* lpRect, BOOL bAnimate) override;
    BOOL DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) override;
    void OnItemClick(CTKTabManagerItem* pItem) override;
    void SetSelectedItem(CTKTabManagerItem* pItem) override;
    void TrackReorder(HWND hWnd, CPoint pt, CTKTabManagerItem* pItem) override;
    void OnNavigateButtonClick(CTKTabManagerNavigateButton* pButton) override;
    BOOL IsTrackingSuspended() const override;
    BOOL DrawParentBackground(CDC* pDC, const CRect& rc) override;
    // The placeholder tab at the end (when the client shows one).
    virtual void AddPlaceholder();
    // The window the row is drawn in.
    virtual HWND GetWindow() const;

    CTKTabClientWnd* GetClient() const { return m_pTabClientWnd; }
    void SetClient(CTKTabClientWnd* pClient) { m_pTabClientWnd = pClient; }
    CTKTabManagerItem* GetPlaceholder() const { return m_pPlaceholder; }
    // The tabs that stand for children (the placeholder not counted).
    int GetChildCount() const { return GetItemCount() - (m_pPlaceholder ? 1 : 0); }
    // TRUE while the item is one of this row's.
    BOOL HasItem(const CTKTabManagerItem* pItem) const { return Contains(pItem); }
    // Takes the item out keeping the caller's reference; inserts it before
    // the placeholder keeping its colour.
    CTKRefPtr<CTKTabManagerItem> DetachItem(CTKTabManagerItem* pItem);
    void InsertItem(CTKRefPtr<CTKTabManagerItem> pItem);
    // The drag's steps: the item under the mouse, and the item moved to
    // another place in the row.
    void SetHotItem(CTKTabManagerItem* pItem) { m_pHighlighted = pItem; }
    void MoveItemTo(CTKTabManagerItem* pItem, int nIndex);

    double m_dSize = 100.0;  // the group's share of the client's length
    CRect m_rcSplitter;      // after the group; empty for the last

   protected:
    CTKTabClientWnd* m_pTabClientWnd = nullptr;
    CTKTabManagerItem* m_pPlaceholder = nullptr;
    friend class CTKTabClientWnd;
  };

  // The window that carries the single mode's tab row.
  class CSingleWorkspace : public CWnd, public CWorkspace {
   public:
    CSingleWorkspace() = default;
    ~CSingleWorkspace() override;
    HWND GetWindow() const override { return m_hWnd; }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  };

  // The header button that lists the open children.
  class CNavigateButtonActiveFiles : public CTKTabManagerNavigateButton {
   public:
    CNavigateButtonActiveFiles(CTKTabManager* pManager, CTKTabClientWnd* pClient);
    void DrawGlyph(CDC* pDC, const CRect& rc, BOOL bFill) override;
    // Shows the list of the row's children; a choice activates it.
    void OnExecute(BOOL bRepeat) override;

   private:
    CTKTabClientWnd* m_pClient;
  };

  // Activates the tab under an in-process drag that rests on it.
  class CTabClientDropTarget : public COleDropTarget {
   public:
    explicit CTabClientDropTarget(CTKTabClientWnd* pClient) : m_pClient(pClient) {}
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

   private:
    CTKTabClientWnd* m_pClient;
    DWORD m_dwTicks = 0;  // when the pointer came to rest; 0: activate now
    BOOL m_bResting = FALSE;
    CPoint m_ptLast{-1, -1};
  };

  CTKTabClientWnd();
  ~CTKTabClientWnd() override;
  CTKTabClientWnd(const CTKTabClientWnd&) = delete;
  CTKTabClientWnd& operator=(const CTKTabClientWnd&) = delete;

  // Subclasses the frame's MDI client. FALSE for a frame that is no MDI
  // frame, when one is attached already, or when subclassing fails.
  BOOL Attach(CMDIFrameWnd* pFrame, BOOL bEnableGroups = FALSE);
  // Lets the client go (before the frame is destroyed).
  void Detach();
  void Refresh(BOOL bRecalcLayout = TRUE);

  int GetWorkspaceCount() const { return static_cast<int>(m_arrWorkspaces.GetSize()); }
  CWorkspace* GetWorkspace(int nIndex) const;
  int FindIndex(const CTKTabManager* pWorkspace) const;
  CTKTabManagerItem* FindItem(HWND hWnd) const;
  CTKTabManagerItem* HitTest(CPoint pt) const;
  int GetItemCount() const;
  CWorkspace* GetActiveWorkspace() const { return m_pActiveWorkspace; }
  void SetActiveWorkspace(CWorkspace* pWorkspace);
  void ActivateChild(CWnd* pChild);
  void SetNavigateButtonFlags(DWORD dwFlags);
  DWORD GetNavigateButtonFlags() const { return m_dwNavigateButtonFlags; }
  BOOL IsLayoutRTL() const;
  BOOL IsGroupMode() const { return m_bEnableGroups; }
  BOOL IsStacked() const { return m_bHorizSplitting; }
  CMDIFrameWnd* GetFrame() const { return m_pFrame; }
  CTKTabPaintManager* GetPaintManager() const { return m_pPaintManager.get(); }
  CTKToolTipContext* GetToolTipContext() const { return m_pToolTipContext.get(); }

  // ---- options ----
  void SetInsertPosition(TKTabInsertPosition position) { m_insertPosition = position; }
  void SetFlagAutoActivate(BOOL bLetFrameChoose) { m_bDelayLock = bLetFrameChoose; }
  void SetUpdateCaptions(BOOL bUpdate) { m_bUpdateCaptions = bUpdate; }
  void SetShowPlaceholder(BOOL bShow) { m_bShowPlaceholder = bShow; }
  void SetFollowTheme(BOOL bFollow) { m_bFollowTheme = bFollow; }
  void SetSplitterTracker(BOOL bTracker) { m_bUseSplitterTracker = bTracker; }
  void SetPlainActivation(BOOL bPlain) { m_bIgnoreFlickersOnActivate = bPlain; }
  void SetLayoutRTL(BOOL bRTL) { m_bRightToLeft = bRTL; }
  void EnableTabs(BOOL bEnable) { m_bEnabled = bEnable; }
  int GetSplitterWidth() const { return m_nSplitterSize; }
  // The frame's command bars, taken at Attach.
  CTKCommandBars* GetCommandBars() const { return m_pCommandBars; }
  // The command-bar look the tabs' look was last set from (none yet: empty).
  std::optional<TKPaintTheme> GetLastTheme() const { return m_lastTheme; }

  // ---- tab groups ----
  void MoveItem(CTKTabManagerItem* pItem, CWorkspace* pTarget, TKTabDropKind kind);
  void ArrangeGroups(BOOL bStacked);
  void ResetSizes();
  // Enabling of the group commands 9155-9158; the active tab into ppItem.
  BOOL IsGroupCommandEnabled(UINT nID, CTKTabManagerItem** ppItem) const;
  BOOL IsGroupCommandEnabled(UINT nID) const override { return IsGroupCommandEnabled(nID, nullptr); }
  void OnGroupCommand(UINT nID);
  // Where a tab dropped at the point (client coordinates) goes; the marker
  // into prcMarker. For tests and the drag loop.
  TKTabDropKind HitTestDropTarget(CTKTabManagerItem* pItem, CPoint pt, CWorkspace** ppTarget, CRect* prcMarker) const;
  // The splitter rectangles' index under the point (client), or -1.
  int HitTestSplitter(CPoint pt) const;
  // The groups' invariants: every tab in one group, one tab per window, no
  // group without a child's tab (after an update), finite shares of 0 or
  // more, the active group among the groups; the first broken one, empty
  // when all hold.
#ifndef NDEBUG
  std::string CheckInvariants() const;
#endif

  // ---- hosting in a command-bar control ----
  void SetHostedWorkspace(CWorkspace* pWorkspace, CTKControlTabWorkspace* pControl);
  CWorkspace* GetHostedWorkspace() const { return m_pHostedWorkspace; }
  void ForgetHostedWorkspace();

  // ---- overridable ----
  virtual void UpdateContents();
  virtual CWorkspace* CreateWorkspace();
  virtual void FillClientBackground(CDC* pDC, CRect rc);
  virtual void DrawClient(CDC* pDC, CRect rc);
  virtual void UpdatePaintManager();
  virtual CString GetItemText(CWnd* pChild) const;
  virtual COLORREF GetItemColor(const CTKTabManagerItem* pItem) const;
  virtual HICON GetItemIcon(const CTKTabManagerItem* pItem) const;
  virtual CString GetItemTooltip(const CTKTabManagerItem* pItem) const;
  virtual CWorkspace* AddWorkspace(int nIndex = -1);
  virtual CTKTabManagerItem* AddItem(CWnd* pChild);
  virtual void UpdateNavigateButtons(CWorkspace* pWorkspace);

  void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // The frame lays out again (the atom's request).
  void Reposition() override;

  // Set when a header is pressed; the next idle update clears it.
  BOOL m_bMouseDown = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CWorkspace;
  friend class CSingleWorkspace;
  friend class CTKControlTabWorkspace;

  // Shared by UpdateContents and the group code.
  void RemoveWorkspace(int nIndex);
  void LayoutGroups(CRect rc);
  void LayoutSingle(CRect& rc);
  // Lays the rows out again in the rectangles the frame gave them; FALSE
  // when the frame must lay out instead (no row window yet, or the tabs'
  // client area moved).
  BOOL RepositionRows();
  // The group frame's insets and drawing (the look's workspace parts).
  CRect GroupFrameInsets() const;
  void OnGroupMouseDown(CPoint pt);
  void TrackSplitter(int nIndex, CPoint pt);
  void ApplySplitter(int nIndex, CRect rcSplitter, CRect rcBounds);
  // The tab drag between groups (tabclientgroups.cpp).
  void TrackGroupDrag(CWorkspace* pWorkspace, HWND hWnd, CTKTabManagerItem* pItem);
  void ShowDropMenu(CPoint ptScreen);
  void DrawDragOutline(const CRect& rcScreen, BOOL bErase);
  LRESULT OnMDIMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Tile, cascade and icon arrangement: under the image-drawn looks the
  // children with frame hooks keep their frame through it.
  LRESULT OnArrangeChildren(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL IsImageDrawnTheme() const;
  void PaintClient(CDC* pDC);

  CArray<CWorkspace*, CWorkspace*> m_arrWorkspaces;
  CWorkspace* m_pHostedWorkspace = nullptr;
  CTKControlTabWorkspace* m_pHostControl = nullptr;
  CMDIFrameWnd* m_pFrame = nullptr;
  std::unique_ptr<CTKTabPaintManager> m_pPaintManager;
  std::optional<TKPaintTheme> m_lastTheme;
  BOOL m_bFollowTheme = TRUE;
  CWorkspace* m_pActiveWorkspace = nullptr;
  BOOL m_bHorizSplitting = FALSE;
  // Loaded when first shown (see ShownCursor): few sessions split or drag.
  HCURSOR m_hCursorHoriz = nullptr;  // side-by-side splitter (9970)
  HCURSOR m_hCursorVert = nullptr;   // stacked splitter (9971)
  HCURSOR m_hCursorMove = nullptr;   // drag inside the client (9108)
  HCURSOR m_hCursorOutside = nullptr;
  static HCURSOR ShownCursor(HCURSOR& hCursor, UINT nID);
  BOOL m_bPaintBackground = TRUE;
  BOOL m_bEnableGroups = FALSE;
  DWORD m_dwNavigateButtonFlags = 0;
  BOOL m_bAllowReorder = TRUE;
  BOOL m_bEnabled = TRUE;
  BOOL m_bLockUpdate = FALSE;
  // UpdateContents' tabs by window, kept between updates for its room.
  std::vector<std::pair<HWND, CTKTabManagerItem*>> m_byWindow;
  BOOL m_bLockReposition = FALSE;
  BOOL m_bNeedLayout = FALSE;
  // A workspace came or went, or the look changed: only the frame's layout
  // places everything again.
  BOOL m_bNeedFrameLayout = FALSE;
  std::unique_ptr<CTKToolTipContext> m_pToolTipContext;
  BOOL m_bUseSplitterTracker = TRUE;
  int m_nSplitterSize = 5;
  TKTabInsertPosition m_insertPosition = TKTabInsertPosition::End;
  BOOL m_bDelayLock = TRUE;
  BOOL m_bUpdateCaptions = TRUE;
  BOOL m_bShowPlaceholder = FALSE;
  UINT m_nPlaceholderCommand = 0xE100;
  CTKCommandBars* m_pCommandBars = nullptr;
  std::unique_ptr<CTabClientDropTarget> m_pDropTarget;
  HWND m_hWndDropTarget = nullptr;
  // The tab drag between groups.
  CRect m_rcMarker;
  CWorkspace* m_pDropWorkspace = nullptr;
  TKTabDropKind m_dropKind = TKTabDropKind::None;
  CRect m_rcDragShown;
  BOOL m_bDragShown = FALSE;
  HDC m_hDesktopDC = nullptr;
  BOOL m_bDesktopLocked = FALSE;
  BOOL m_bIgnoreFlickersOnActivate = FALSE;
  BOOL m_bRightToLeft = FALSE;
  UINT m_nMsgUpdateSkinState = 0;
  UINT m_nMsgQuerySkinState = 0;
};
