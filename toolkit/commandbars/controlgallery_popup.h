// A combo box's drop-down whose one control (control 0) is a gallery: the
// combo drives its list through the drop-down's list operations, which this
// bar answers from the gallery.
#pragma once

#include "toolkit/commandbars/combobox.h"

class CTKControlGallery;

class CTKControlComboBoxGalleryPopupBar : public CTKControlComboBoxPopupBar {
  DECLARE_SERIAL(CTKControlComboBoxGalleryPopupBar)

 public:
  CTKControlComboBoxGalleryPopupBar();
  ~CTKControlComboBoxGalleryPopupBar() override;

  // A new drop-down of the command bars; the caller holds its reference.
  static CTKControlComboBoxGalleryPopupBar* CreateComboBoxGalleryPopupBar(CTKCommandBars* pCommandBars);
  // Control 0 when it is a gallery.
  CTKControlGallery* GetGallery() const;

  // ---- the list operations, on the gallery ----
  int GetCurSel() override;
  int FindString(int nStartAfter, const CString& strText) override;
  int FindStringExact(int nStartAfter, const CString& strText) override;
  int SetTopIndex(int nIndex) override;
  void SetCurSel(int nIndex) override;
  void GetText(int nIndex, CString& strText) override;
  BOOL IsListLike() const override { return TRUE; }

  // Entering: the gallery becomes the bar's control by keyboard, the owner
  // matches it to its text and is told of the drop-down; leaving tells it
  // of the close-up.
  BOOL SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE) override;
  CTKPopupBar* Clone(BOOL bRecursive = FALSE) override;

 protected:
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  // A release over the gallery chooses for the owner.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
