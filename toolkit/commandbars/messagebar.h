// The message bar: a control bar across the frame between the command bars
// and the client area showing one message, command buttons after it and an
// optional close button in the top-right corner, in the look of the command
// bars. A button's click goes to the site as WM_COMMAND; the close button
// hides the bar.
#pragma once

#include "platform/base/collections.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/framework/afxframe.h"

class CDC;
class CTKCommandBars;
class CTKMessageBar;
class CTKMarkupContext;
class CTKMarkupInputElement;

// One button of a message bar, owned by the bar.
struct CTKMessageBarButton {
  // Runs the press: captures the mouse and follows it until the release;
  // TRUE when the release came over the button. Nothing while the mouse is
  // already captured. A quit ends it and goes on to the program's loop.
  BOOL TrackPress(CTKMessageBar* pBar);

  CRect rcButton;
  CString strCaption;
  CString strTooltip;
  BOOL bPressed = FALSE;
  BOOL bHot = FALSE;
  int nId = 0;
  // The caption parsed as markup, when it is markup.
  CTKMarkupInputElement* pMarkupElement = nullptr;
};

// The command id that marks the close button.
constexpr int kTKMessageBarCloseId = 0xF060;  // SC_CLOSE

class CTKMessageBar : public CControlBar {
  DECLARE_DYNAMIC(CTKMessageBar)

 public:
  // Every bar is this high, and as wide as the frame.
  static constexpr int kBarHeight = 40;
  static constexpr int kCloseButtonSize = 18;
  static constexpr int kMinButtonWidth = 89;
  static constexpr int kMinButtonHeight = 23;

  CTKMessageBar();
  ~CTKMessageBar() override;
  CTKMessageBar(const CTKMessageBar&) = delete;
  CTKMessageBar& operator=(const CTKMessageBar&) = delete;

  using CControlBar::Create;
  // A child of the frame along its top; the command bars give the look and
  // the site that hears the buttons.
  BOOL Create(CFrameWnd* pParent, CTKCommandBars* pCommandBars, UINT nId = AFX_IDW_CONTROLBAR_FIRST + 0x20,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
  CTKCommandBars* GetCommandBars() const { return m_pCommandBars; }

  // The message, drawn as one line cut with an ellipsis. A text that
  // starts with "<" and parses is markup, laid out by the markup engine
  // (its links answer the mouse); so is such a button caption.
  void SetMessage(const CString& strMessage);
  CString GetMessage() const { return m_strMessage; }
  // Adds a command button (its click sends WM_COMMAND with the id to the
  // site) and the close button.
  CTKMessageBarButton* AddButton(int nId, const CString& strCaption, const CString& strTooltip = CString());
  CTKMessageBarButton* AddCloseButton(const CString& strTooltip = CString());
  void RemoveAllButtons();
  CTKMessageBarButton* FindButtonById(int nId) const;
  // The visible button under a client point; null for none.
  CTKMessageBarButton* ButtonFromPoint(CPoint pt) const;
  int GetButtonCount() const { return static_cast<int>(m_arrButtons.GetSize()); }
  CTKMessageBarButton* GetButton(int nIndex) const { return m_arrButtons[nIndex]; }
  CTKMessageBarButton* GetHotButton() const { return m_pHotButton; }

  // The client rectangle less the margins, and less the close button's
  // column when there is one.
  CRect GetMessageRect() const;
  CRect GetMessageTextRect() const { return m_rcMessage; }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  // The window's own tools first, then the hot button's tip: its rectangle,
  // and its command id as the answer.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;

  virtual void OnButtonClicked(CTKMessageBarButton* pButton);
  virtual void FillMessageBar(CDC* pDC);
  virtual CSize MeasureMessage(CDC* pDC);
  virtual CSize MeasureButton(CDC* pDC, CTKMessageBarButton* pButton);
  virtual void DrawMessageText(CDC* pDC);
  virtual void LayoutMessageBar(CDC* pDC);
  virtual void DrawMessageButton(CDC* pDC, CTKMessageBarButton* pButton);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnPaint();
  void OnMouseMove(CPoint pt);
  BOOL OnLButtonDown(CPoint pt);
  // The look's text colour and regular font; the stock GUI font without one.
  COLORREF GetTextColor() const;
  HGDIOBJ SelectRegularFont(CDC* pDC) const;

  // A new element of the text when it is markup; null otherwise.
  CTKMarkupInputElement* ParseMarkup(const CString& strText);
  // The default font and colour of the markup context, for measuring and
  // drawing.
  void SetMarkupDefaults(CDC* pDC, COLORREF clrText);

  CString m_strMessage;
  CTKMarkupInputElement* m_pMarkupElement = nullptr;
  CTKMarkupContext* m_pMarkupContext = nullptr;
  CTKCommandBars* m_pCommandBars = nullptr;
  CTKMessageBarButton* m_pHotButton = nullptr;
  CArray<CTKMessageBarButton*, CTKMessageBarButton*> m_arrButtons;
  CRect m_rcMargins{3, 3, 3, 3};
  CRect m_rcSpacing{5, 0, 5, 0};
  CRect m_rcMessage;

  friend struct CTKMessageBarButton;
};
