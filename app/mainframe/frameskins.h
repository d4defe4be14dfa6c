// What the main frame keeps of its looks across skins: the checked Style
// command, the skin libraries (loaded from the Styles folder on first use),
// the ribbon's font height, icon scaling, animation, and why the look asked
// for is not shown.
#pragma once

#include <memory>

#include "app/mainframe/skins.h"

class CFrameSkins {
 public:
  // Where the skin libraries are loaded from: PRAVENOR_STYLES_DIR, else
  // the Styles folder beside the executable.
  static CString DefaultStylesPath();

  // The libraries, each loaded once.
  CSkinLibraries& Libraries();

  // The look of the checked Style command.
  SkinStyle CurrentStyle() const { return m_currentStyle; }
  void SetCurrentStyle(SkinStyle style) { m_currentStyle = style; }
  // The ribbon's font height (0: the look's own), kept across looks.
  int FontHeight() const { return m_nRibbonFontHeight; }
  void SetFontHeight(int nHeight) { m_nRibbonFontHeight = nHeight; }
  BOOL AutoResizeIcons() const { return m_bAutoResizeIcons; }
  void SetAutoResizeIcons(BOOL bOn) { m_bAutoResizeIcons = bOn; }
  BOOL Animation() const { return m_bAnimation; }
  void SetAnimation(BOOL bOn) { m_bAnimation = bOn; }
  // Said in place of "Ready" while set: why the look asked for is not shown.
  const CString& LookNotice() const { return m_strLookNotice; }
  void SetLookNotice(const CString& strNotice) { m_strLookNotice = strNotice; }

 private:
  // Puts the program's own package back in the images' store before the
  // libraries go, so that no freed module is drawn from.
  struct SkinLibrariesRelease {
    void operator()(CSkinLibraries* pLibraries) const;
  };

  SkinStyle m_currentStyle = SkinStyle::Office2007Blue;
  CString m_strStylesPath = DefaultStylesPath();
  BOOL m_bAnimation = TRUE;
  BOOL m_bAutoResizeIcons = TRUE;
  std::unique_ptr<CSkinLibraries, SkinLibrariesRelease> m_pSkinLibraries;
  int m_nRibbonFontHeight = 11;
  CString m_strLookNotice;
};
