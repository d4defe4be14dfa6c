// The nodes of the docking tree: the interface every node offers and the
// base of the containers. The layout owns every node through its node list;
// parents only point at their children.
#pragma once

#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/docking/dockingpanedefs.h"

class CCmdTarget;
class CWnd;
class CTKDockingPaneBase;
class CTKDockingPaneBaseContainer;
class CTKDockingPaneLayout;
class CTKDockingPaneManager;
class CTKDockingPanePaintManager;
class CTKDockingPaneCaptionButton;
class CTKPropExchange;
struct AFX_SIZEPARENTPARAMS;
struct MINMAXINFO;

using CTKDockingPaneBaseList = std::vector<CTKDockingPaneBase*>;
using CTKDockingPaneCaptionButtons = std::vector<CTKDockingPaneCaptionButton*>;

class CTKDockingPaneBase {
 public:
  // old-to-new node map of Clone and of a layout being loaded (by number).
  class CNodeMap;

  CTKDockingPaneBase(TKDockingPaneType type, CTKDockingPaneLayout* pLayout);
  CTKDockingPaneBase(const CTKDockingPaneBase&) = delete;
  CTKDockingPaneBase& operator=(const CTKDockingPaneBase&) = delete;

  virtual ~CTKDockingPaneBase();
  virtual void Invalidate();
  virtual BOOL ContainsPane(const CTKDockingPaneBase* pNode) const;
  // Appends this node (and, for containers, matching descendants) to the list.
  virtual void FindPane(TKDockingPaneType type, CTKDockingPaneBaseList* pList);
  virtual void GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const;
  virtual BOOL IsEmpty() const;
  virtual CWnd* GetDockingSite() const;
  virtual BOOL IsHidden() const;
  virtual HWND GetPaneHwnd() const;
  virtual void OnChildContentChanged(BOOL bRelayout);
  virtual void OnSizeParent(CWnd* pSite, CRect rect, AFX_SIZEPARENTPARAMS* pParams);
  virtual void OnFocusChanged();
  virtual void SetDockingSite(CWnd* pSite);
  virtual void SetParentContainer(CTKDockingPaneBase* pContainer);
  virtual void OnChildContainerChanged(CTKDockingPaneBase* pChild);
  virtual void OnParentContainerChanged(CTKDockingPaneBase* pParent);
  // Stores or loads the node's keys ("DockingCX", "DockingCY" here). A load
  // answers FALSE when what was read cannot be this node.
  virtual BOOL DoPropExchange(CTKPropExchange* pPX);
  // A node of the same type in the layout, copied from this one; the map
  // records old-to-new when given (a deep copy); without one a container
  // moves its panes into the clone.
  virtual CTKDockingPaneBase* Clone(CTKDockingPaneLayout* pLayout, CNodeMap* pMap, DWORD dwIgnoredOptions = 0);
  virtual void Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions);
  virtual void RemovePane(CTKDockingPaneBase* pChild);
  virtual BOOL IsCaptionButtonVisible(CTKDockingPaneCaptionButton* pButton) const;
  // Releases the layout's hold on the node (the layout's Free calls it).
  virtual void DeletePane() = 0;
  virtual void CreateContainer();

  // The node's rectangle in screen coordinates (the stored one without a
  // site window).
  CRect GetScreenRect() const;
  CTKDockingPaneManager* GetDockingPaneManager() const;
  CTKDockingPanePaintManager* GetPaintManager() const;
  CTKDockingPaneLayout* GetLayout() const { return m_pLayout; }
  CTKDockingPaneBase* GetContainer() const { return m_pParentContainer; }
  TKDockingPaneType GetType() const { return m_type; }
  BOOL IsType(TKDockingPaneType type) const { return m_type == type; }
  CRect GetPaneWindowRect() const { return m_rcWindow; }
  CSize GetDockingSize() const { return m_szDocking; }
  void SetDockingSize(CSize sz) { m_szDocking = sz; }
  CTKDockingPaneCaptionButtons& GetCaptionButtons() { return m_arrCaptionButtons; }
  int GetSaveIndex() const { return m_nIndex; }
  void SetSaveIndex(int nIndex) { m_nIndex = nIndex; }

 protected:
  // A counted node lets go of the reference its layout holds (its first,
  // taken when it was made); it goes unless someone else still holds it.
  static void ReleaseLayoutReference(CCmdTarget* pNode);

  CSize m_szDocking{0, 0};  // "DockingCX", "DockingCY"
  CTKDockingPaneLayout* m_pLayout;
  CTKDockingPaneBase* m_pParentContainer = nullptr;
  CWnd* m_pDockingSite = nullptr;
  TKDockingPaneType m_type;
  CRect m_rcWindow{0, 0, 0, 0};
  CTKDockingPaneCaptionButtons m_arrCaptionButtons;  // owned
  int m_nLength = 0;  // scratch of the splitter's size distribution

 private:
  int m_nIndex = 0;  // number in a saved layout
  friend class CTKDockingPaneLayout;  // moves nodes between layouts
};

// Old-to-new (or number-to-node) pairs.
class CTKDockingPaneBase::CNodeMap {
 public:
  void Set(const CTKDockingPaneBase* key, CTKDockingPaneBase* pNode);
  CTKDockingPaneBase* Lookup(const CTKDockingPaneBase* key) const;

 private:
  std::vector<std::pair<const CTKDockingPaneBase*, CTKDockingPaneBase*>> m_pairs;
};

// A node with an ordered list of children.
class CTKDockingPaneBaseContainer : public CTKDockingPaneBase {
 public:
  using CTKDockingPaneBase::CTKDockingPaneBase;

  BOOL ContainsPane(const CTKDockingPaneBase* pNode) const override;
  BOOL IsEmpty() const override;
  void FindPane(TKDockingPaneType type, CTKDockingPaneBaseList* pList) override;

  const CTKDockingPaneBaseList& GetChildren() const { return m_lstPanes; }
  int GetChildCount() const { return static_cast<int>(m_lstPanes.size()); }

 protected:
  CTKDockingPaneBaseList m_lstPanes;
  friend class CTKDockingPaneLayout;
};
