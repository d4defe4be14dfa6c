// Fuzz target for the status bar's stored pane list ("StatusBarPanes"):
// any text in, only entries of a non-zero id and a 0 or 1 out; applied to
// a bar, only the panes named change, and what the bar stores reads back
// as it is.
#include <cstdint>
#include <string>

#include "platform/base/cstring.h"
#include "toolkit/commandbars/statusbar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 18) return 0;
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const auto states = CTKStatusBar::ParsePaneStateText(CString(text));
  for (const auto& [nID, bVisible] : states)
    if (nID == 0 || (bVisible != TRUE && bVisible != FALSE)) __builtin_trap();

  CTKStatusBar bar;
  const UINT ids[] = {0, 59137, 59138, 59139, 7};
  for (UINT nID : ids) bar.AddPane(new CTKStatusBarPane(), nID);
  bar.ApplyPaneStates(states);
  if (!bar.GetPane(0)->IsCustomVisible()) __builtin_trap();
  const CString stored = bar.GetPaneStateText();
  const auto again = CTKStatusBar::ParsePaneStateText(stored);
  if (again.size() != 4) __builtin_trap();
  for (const auto& [nID, bVisible] : again)
    if (!bar.FindPane(nID) || bar.FindPane(nID)->IsCustomVisible() != bVisible) __builtin_trap();
  return 0;
}
