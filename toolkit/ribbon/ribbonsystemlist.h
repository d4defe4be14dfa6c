// Lists of the application menu: their entries (plain or with a pin at the
// right), their headings, and the recent-file heading that inserts the
// application's recent files after itself at every layout of its menu.
#pragma once

#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/common/refptr.h"

class CRecentFileList;
class CTKImageManager;
class CTKPinableRecentFileList;

// An entry of a list: an optional icon and a caption; a numbered entry
// ("&1 name") shows its number as the mnemonic before the name.
class CTKRibbonControlSystemPopupBarListItem : public CTKControlButton {
  DECLARE_SERIAL(CTKRibbonControlSystemPopupBarListItem)

 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 21;

  CTKRibbonControlSystemPopupBarListItem();
  BOOL IsNumbered() const { return m_bNumbered; }
  void SetNumbered(BOOL bNumbered) { m_bNumbered = bNumbered; }

  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;

 protected:
  // Background, icon and caption; the caption ends at nTextRight.
  void DrawItem(CDC* pDC, BOOL bBackground, int nTextRight);

  BOOL m_bNumbered = FALSE;
};

// An entry with a pin in its rightmost 28 pixels: a click there pins or
// unpins the entry (its checked state) without running it.
class CTKRibbonControlSystemPopupBarPinableListItem : public CTKRibbonControlSystemPopupBarListItem {
  DECLARE_SERIAL(CTKRibbonControlSystemPopupBarPinableListItem)

 public:
  static constexpr int kPinWidth = 28;
  // The selected value of an entry whose pin is under the pointer.
  static constexpr int kSelectedPin = 5;

  CTKRibbonControlSystemPopupBarPinableListItem();
  ~CTKRibbonControlSystemPopupBarPinableListItem() override;

  CRect GetPinRect() const;
  CTKImageManager* GetPinImages() const { return m_pPinImages.Get(); }

  void Draw(CDC* pDC) override;
  // The bar's mouse selection keeps the pin lit while the pointer is on it.
  BOOL SetSelected(int nSelected) override;
  void OnMouseMove(CPoint point) override;
  void OnLButtonDown(CPoint point) override;
  void OnLButtonUp(CPoint point) override;

 private:
  // Counted: its last reference goes with the item.
  CTKRefPtr<CTKImageManager> m_pPinImages;
};

// A heading line of a list, underlined by two lines.
class CTKRibbonControlSystemPopupBarListCaption : public CTKControl {
  DECLARE_SERIAL(CTKRibbonControlSystemPopupBarListCaption)

 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 27;
  // Skipped by focus, manual update, hidden from customising, a new column.
  static constexpr DWORD kCaptionFlags = 154;

  CTKRibbonControlSystemPopupBarListCaption();
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
};

// The heading of the recent files; the files follow it as temporary
// entries with the commands 57616 + n.
class CTKRibbonControlSystemRecentFileList : public CTKRibbonControlSystemPopupBarListCaption {
  DECLARE_SERIAL(CTKRibbonControlSystemRecentFileList)

 public:
  static constexpr int kFirstFileId = 57616;
  // Flags of a file entry: manual update and 0x40.
  static constexpr DWORD kFileItemFlags = 72;
  static constexpr int kMaxNameLength = 260;

  // A numbered file entry.
  class CControlFileItem : public CTKRibbonControlSystemPopupBarListItem {
   public:
    CControlFileItem();
  };
  // A numbered entry that pins its file in the list.
  class CControlPinableFileItem : public CTKRibbonControlSystemPopupBarPinableListItem {
   public:
    CControlPinableFileItem(CTKPinableRecentFileList* pList, int nIndex);
    void SetChecked(int nChecked) override;
    int GetListIndex() const { return m_nIndex; }

   private:
    CTKPinableRecentFileList* m_pList;
    int m_nIndex;
  };

  void OnCalcDynamicSize(DWORD dwMode) override;
  // The list the entries come from: the application's.
  static CRecentFileList* GetRecentFileList();
};
