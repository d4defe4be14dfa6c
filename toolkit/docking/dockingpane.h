// A docking pane: one child window with a title, shown as a tab of a
// tabbed container. Reference counted: the layout holds one reference, the
// manager another while the pane is active.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/cstring.h"
#include "platform/framework/afxcom.h"
#include "toolkit/common/accessible.h"
#include "toolkit/docking/dockingpanebase.h"

class CTKDockingPaneTabbedContainer;
class CTKImageManagerIcon;

// Asked of a pane's child window for its tab colour; 0 leaves the automatic one.
constexpr UINT TK_WM_DOCKINGPANE_GETITEMCOLOR = WM_USER + 9401;
// The tab manager's automatic colours are kTKDockingPaneAutoColor + 0..7.
constexpr COLORREF kTKDockingPaneAutoColor = 0x1000000;
// Largest track size per axis, used for a new pane and for a stored layout that names no maximum.
constexpr int kTKDockingPaneMaxTrack = 32000;

// CCmdTarget supplies the reference count, the docking base the place in the layout tree, and the
// accessibility base the page tab that assistive tools see.
class CTKDockingPane : public CCmdTarget, public CTKDockingPaneBase, public CTKAccessible {
 public:
  explicit CTKDockingPane(CTKDockingPaneLayout* pLayout);
  ~CTKDockingPane() override;

  // ---- operations the pane adds ----
  virtual void SetFocus();
  virtual CString GetTitle() const { return m_strTitle; }
  virtual CString GetTabCaption() const;
  virtual CString GetTitleToolTip() const { return m_strTitleToolTip; }
  virtual CTKImageManagerIcon* GetIcon(int nWidth = 16) const;
  virtual COLORREF GetItemColor() const;
  virtual void Copy(CTKDockingPane* pPane);

  // ---- node operations ----
  CWnd* GetDockingSite() const override;
  BOOL IsHidden() const override;
  void GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const override;
  void OnSizeParent(CWnd* pSite, CRect rect, AFX_SIZEPARENTPARAMS* pParams) override;
  void SetParentContainer(CTKDockingPaneBase* pContainer) override;
  BOOL DoPropExchange(CTKPropExchange* pPX) override;
  void Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) override;
  void DeletePane() override;

  // ---- pane operations ----
  void Attach(CWnd* pWnd);
  void Attach(HWND hWnd);
  HWND GetChild() const { return m_hwndChild; }
  // Tells only that a handle was attached; its window may have been destroyed since, so test
  // IsWindow before using it.
  BOOL HasChildWindow() const { return m_hwndChild != nullptr; }
  void Select();
  void Close();
  void Hide();
  void SetTitle(const CString& text);
  void SetID(int nID);
  int GetID() const { return m_nID; }
  void SetWindowRect(int left, int top, int right, int bottom);
  DWORD GetOptions() const;
  // Sets the pane's own bits only. Passing back what GetOptions returned would fix the manager's
  // current defaults into the pane.
  void SetOptions(DWORD dwOptions) { m_dwOptions = dwOptions; }
  int GetEnabledState() const;
  // Takes effect at the next layout pass. Going back to the default state does not enable a
  // disabled window again; it only stops further changes.
  void SetEnabledState(int nState) { m_nEnabledState = nState; }
  BOOL IsFocus() const;
  BOOL IsSelected() const;
  BOOL IsFloating() const;
  BOOL IsClosed() const { return m_pParentContainer == nullptr; }
  CTKDockingPaneTabbedContainer* GetParentTabbedContainer() const;

  int GetIconID() const { return m_nIconID; }
  // An id of -1 returns to the icon that goes with the pane's own id.
  void SetIconID(int nID) { m_nIconID = nID; }
  DWORD GetTag() const { return m_dwTag; }
  void SetTag(DWORD dwTag) { m_dwTag = dwTag; }
  COLORREF GetTabColor() const { return m_clrTab; }
  // Only stores the colour, without asking for a repaint; -1 gives the choice back to the child
  // window or the automatic colour.
  void SetTabColor(COLORREF clr) { m_clrTab = clr; }
  DWORD GetHelpID() const { return m_dwHelpID; }
  void SetHelpID(DWORD id) { m_dwHelpID = id; }
  // Neither setter compares the two sizes. Keep both axes non-negative and the minimum no larger
  // than the maximum, since loading a saved layout refuses anything else.
  void SetMinTrackSize(CSize sz) { m_ptMinTrackSize = CPoint(sz.cx, sz.cy); }
  void SetMaxTrackSize(CSize sz) { m_ptMaxTrackSize = CPoint(sz.cx, sz.cy); }
  CSize GetMinTrackSize() const { return CSize(m_ptMinTrackSize.x, m_ptMinTrackSize.y); }
  CSize GetMaxTrackSize() const { return CSize(m_ptMaxTrackSize.x, m_ptMaxTrackSize.y); }

  // ---- accessibility: a page tab (dockingpane_accessible.cpp) ----
  HRESULT GetAccessibleParent(IDispatch** ppParent) override;
  HRESULT GetAccessibleChildCount(LONG* pCount) override;
  HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppChild) override;
  HRESULT GetAccessibleName(VARIANT varChild, BSTR* pName) override;
  HRESULT GetAccessibleDescription(VARIANT varChild, BSTR* pDescription) override;
  HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pRole) override;
  HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pState) override;
  HRESULT GetAccessibleDefaultAction(VARIANT varChild, BSTR* pAction) override;
  HRESULT AccessibleSelect(LONG flags, VARIANT varChild) override;
  HRESULT AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight, VARIANT varChild) override;
  HRESULT AccessibleHitTest(LONG x, LONG y, VARIANT* pChild) override;
  HRESULT AccessibleDoDefaultAction(VARIANT varChild) override;
  CCmdTarget* GetCmdTarget() override { return this; }

 protected:
  DECLARE_INTERFACE_MAP()
 protected:

  // Not owned: the pane shows, hides, moves and reparents this window but does not destroy it.
  HWND m_hwndChild = nullptr;
  // Must be above 0 for a saved pane to load again.
  int m_nID = 0;
  int m_nIconID = -1;
  CString m_strTitle;
  CString m_strTabCaption;
  CString m_strTitleToolTip;
  // The pane's own bits, without the manager's defaults that GetOptions adds.
  DWORD m_dwOptions = 0;
  DWORD m_dwTag = 0;
  CPoint m_ptMinTrackSize{0, 0};
  CPoint m_ptMaxTrackSize{kTKDockingPaneMaxTrack, kTKDockingPaneMaxTrack};
  // -1 means no colour chosen, and it is stored in layouts as that same value.
  COLORREF m_clrTab = static_cast<COLORREF>(-1);
  DWORD m_dwHelpID = 0;
  // Kept unresolved, because OnSizeParent must tell the default, which leaves the window alone,
  // from an explicit state that enables everything.
  int m_nEnabledState = TKDockingPaneEnabledDefault;
};
