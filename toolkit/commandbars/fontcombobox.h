// The font box: a combo box listing the installed font families. Choosing
// or typing a face sends the owner the face to apply (TK_CBN_APPLYCHARFORMAT);
// the box changes no text itself.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "toolkit/commandbars/combobox.h"

// The font list's style by its stored number ("StyleListBox"). The list
// keeps, copies and stores it; both styles show the same sorted names.
enum class TKFontListStyle : int {
  Plain = 0,
  Standard = 1,  // what a font box gets unless told otherwise
};

// The style of a stored number (0 or 1); none for any other.
std::optional<TKFontListStyle> TKFontListStyleFromNumber(int nStyle);
inline int TKFontListStyleNumber(TKFontListStyle style) { return static_cast<int>(style); }

// The drop-down of the font box: a sorted list box of the families, each
// item carrying its family's description.
class CTKControlFontComboBoxList : public CTKControlComboBoxList {
  DECLARE_SERIAL(CTKControlFontComboBoxList)

 public:
  // One font family as first enumerated.
  struct CFontDesc {
    CString strFaceName;
    CString strScript;  // empty when the old enumeration found it
    BYTE nCharSet = DEFAULT_CHARSET;
    BYTE nPitchAndFamily = 0;
    int nFontType = 0;  // kTrueTypeFamily or 0
  };
  using CFontDescArray = std::vector<std::unique_ptr<CFontDesc>>;
  static constexpr int kTrueTypeFamily = 0x200;

  CTKControlFontComboBoxList();

  // The families of the system, one per name, sorted by name (ordinal);
  // nothing when the array has entries already.
  static void EnumFonts(CFontDescArray& arrFonts);
  // The descriptions every font list shows: enumerated on first use, kept
  // until the process ends.
  static CFontDescArray& GetSharedFonts();

  // Stores the style and fills the list box again from the shared families.
  // (This style is the list's own value, not the window styles of the base.)
  void SetListStyle(TKFontListStyle style);
  TKFontListStyle GetFontListStyle() const { return m_listStyle; }
  // The description an item carries; null for none.
  const CFontDesc* GetItemFont(int nIndex) const;

  BOOL CreateListBox() override;
  void DoPropExchange(CTKPropExchange* pPX) override;
  void Copy(CTKCommandBar* pSource, BOOL bRecursive = FALSE) override;
  CTKPopupBar* Clone(BOOL bRecursive = FALSE) override;

 private:
  void CreateAndFill();

  TKFontListStyle m_listStyle = TKFontListStyle::Standard;
};

class CTKControlFontComboBox : public CTKControlComboBox {
  DECLARE_SERIAL(CTKControlFontComboBox)

 public:
  static constexpr int kDefaultWidth = 150;
  static constexpr int kDefaultListWidth = 250;

  // Replaces the default list with a font list of the style, filled.
  explicit CTKControlFontComboBox(TKFontListStyle listStyle = TKFontListStyle::Standard);

  CTKControlFontComboBoxList* GetFontList() const;

  // Sends the typed or chosen face to the owner, then executes as a combo.
  void OnExecute() override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
};
