// The small controls that show something rather than run a command: a
// label, a label written in markup, an icon, a check box, a radio button
// and a hyperlink.
#pragma once

#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlbutton.h"

class CTKMarkupInputElement;

// A caption drawn and sized by the look; a click only starts a customise
// drag.
class CTKControlLabel : public CTKControl {
  DECLARE_SERIAL(CTKControlLabel)

 public:
  CTKControlLabel();

  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;

  static constexpr DWORD kLabelFlags = kTKControlFlagSkipFocus | kTKControlFlagManualUpdate | kTKControlFlagNoMovable;
};

// A label whose caption is markup: parsed again on every caption change.
class CTKControlMarkupLabel : public CTKControlLabel {
  DECLARE_SERIAL(CTKControlMarkupLabel)

 public:
  CTKControlMarkupLabel() = default;
  ~CTKControlMarkupLabel() override;

  void OnCaptionChanged() override;
  // The markup's natural size; the look's label size when the caption is
  // no markup.
  CSize GetSize(CDC* pDC) override;
  // The markup in the look's font and the control's text colour.
  void Draw(CDC* pDC) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;

  CTKMarkupInputElement* GetMarkupElement() const { return m_pMarkupElement; }

 private:
  // Sets the element's default font (and colour, -1 for none).
  void SetDefaultFont(COLORREF clrText);

  CTKMarkupInputElement* m_pMarkupElement = nullptr;
};

// The icon of the command id at its largest size; no icon takes no space.
class CTKControlBitmap : public CTKControlLabel {
  DECLARE_SERIAL(CTKControlBitmap)

 public:
  CTKControlBitmap() = default;

  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
};

// A button drawn as a check box; the bar offers it the keys while it is
// selected, and Space clicks it.
class CTKControlCheckBox : public CTKControlButton {
  DECLARE_SERIAL(CTKControlCheckBox)

 public:
  CTKControlCheckBox();

  BOOL IsFocused() const override { return GetSelected() != 0; }
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
};

// The same as a radio button.
class CTKControlRadioButton : public CTKControlButton {
  DECLARE_SERIAL(CTKControlRadioButton)

 public:
  CTKControlRadioButton();

  BOOL IsFocused() const override { return GetSelected() != 0; }
  int OnHookKeyDown(UINT nChar, LPARAM lParam) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
};

// A caption in link colours that opens the address in its tooltip text.
class CTKControlHyperlink : public CTKControl {
  DECLARE_SERIAL(CTKControlHyperlink)

 public:
  CTKControlHyperlink();

  // Opens the tooltip text with the shell, only when it is an http, https
  // or mailto address: the text comes from the stored state, which must
  // not be able to start programs.
  void OnExecute() override;
  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
  void OnMouseMove(CPoint point) override;
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;

  // Whether the shell may be given the address.
  static BOOL IsOpenableAddress(const CString& strAddress);

  static constexpr COLORREF kSelectedColor = RGB(255, 0, 0);
  static constexpr COLORREF kNormalColor = RGB(0, 0, 255);

 private:
  HCURSOR m_hCursor = nullptr;
};
