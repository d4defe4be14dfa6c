// The size box: a combo box of point sizes for the owner's current face.
// Opening it asks the owner for the face (TK_CBN_GETCHARFORMAT) and lists
// that face's sizes; a typed or chosen size goes to the owner in twips
// (TK_CBN_APPLYCHARFORMAT). The box changes no text itself.
#pragma once

#include "toolkit/commandbars/combobox.h"

class CTKControlSizeComboBox : public CTKControlComboBox {
  DECLARE_SERIAL(CTKControlSizeComboBox)

 public:
  static constexpr int kDefaultWidth = 50;
  // The sizes from 1 to 1638 points.
  static constexpr int kMinTwips = 20;
  static constexpr int kMaxTwips = 32760;

  explicit CTKControlSizeComboBox(CTKCommandBars* pCommandBars = nullptr);

  // Lists the face's sizes: a raster face's own, sorted and each once,
  // with their twips as item data; the standard sizes for any other face.
  // An empty face leaves the list empty.
  void EnumFontSizes(HDC hdc, const CString& strFace);
  // Pixels per logical inch of the last listing; 0 before the first.
  int GetLogPixelsY() const { return m_nLogPixelsY; }

  // Opening lists the sizes of the face the owner names.
  BOOL SetPopuped(BOOL bPopuped) override;
  // A size in range goes to the owner; a bad one is explained and nothing
  // is sent; either way the combo executes.
  void OnExecute() override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;

 private:
  static int CALLBACK EnumSizeProc(const LOGFONTW* plf, const TEXTMETRICW* ptm, DWORD dwFontType, LPARAM lParam);
  HWND GetListWindow();
  void AddRasterSize(int nTwips);

  int m_nLogPixelsY = 0;
  HWND m_hwndEnumList = nullptr;
};
