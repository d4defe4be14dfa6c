// Writes seed stores for the stored-controls fuzz target: a loaded menu with
// sub-menus, a control with every setting changed and original controls,
// a list box with its items beside a static text, a text field with its
// own settings, the progress, simple and custom controls, the selector,
// combo boxes (an edit one and a drop-down list), a font box beside a size
// box, and a gallery with its own settings.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "tests/support/archive_seed.h"
#include "platform/base/file.h"
#include "platform/framework/afxgdi.h"
#include "tests/toolkit/commandbars/fuzz/controlsbar.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlcustom.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controllistbox.h"
#include "toolkit/commandbars/controlprogress.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/controlsimple.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controlselector.h"
#include "toolkit/commandbars/controlstatic.h"
#include "toolkit/commandbars/fontcombobox.h"
#include "toolkit/commandbars/sizecombobox.h"
#include "toolkit/common/propexchange_backends.h"

namespace {

// The exchange is built on the archive just as the fuzz target builds its own, with no schema set
// on either side, so a seed has the layout the target reads. DoPropExchange is the same call that
// loads there. Here the archive is a storing one, so the controls are written out as they stand.
void Write(const std::string& path, CTKControls* pControls) {
  pvtest::WriteArchiveSeed(path, [&](CArchive& ar) {
    CTKPropExchangeArchive px(ar);
    pControls->DoPropExchange(&px);
  });
}

}  // namespace

// Each seed is built in a block of its own with a new Owner, so no control or action of one seed
// reaches the next. The Owner's destructor removes the controls and destroys the site window at
// the end of the block, which means Write has to run inside it. Ids such as 320 can therefore
// repeat from seed to seed.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  {
    cbfuzz::Owner owner;
    CMenu sub, menu;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 100, u"&New\tCtrl+N");
    sub.AppendMenu(MF_SEPARATOR, 0, nullptr);
    sub.AppendMenu(MF_STRING | MF_CHECKED, 101, u"&Save");
    menu.CreatePopupMenu();
    // With MF_POPUP the id argument carries the sub-menu's handle. Detach gives up sub's ownership
    // of it. Otherwise both sub's destructor and the parent menu would destroy the same handle.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"&File");
    menu.AppendMenu(MF_STRING, 120, u"&Window");
    owner.bar.GetControls()->LoadMenu(&menu);
    // Destroying the menu takes the attached sub-menu with it. The seed is written afterwards,
    // from the controls alone.
    menu.DestroyMenu();
    Write(folder + "/menu", owner.bar.GetControls());
  }
  {
    cbfuzz::Owner owner;
    CTKControls* pControls = owner.bar.GetControls();
    CTKControl* pControl = pControls->AddByType(TKControlType::CheckBox, 300);
    pControl->SetCaption(u"&Bold\tCtrl+B");
    pControl->SetTooltip(u"Bold");
    pControl->SetDescription(u"Makes the text bold");
    pControl->SetCategory(u"Format");
    pControl->SetIconId(301);
    pControl->SetBeginGroup(TRUE);
    pControl->SetStyle(TKButtonStyle::IconAndCaption);
    pControl->SetWidth(80);
    pControl->SetIconSize(CSize(24, 24));
    // The template id is the key and the 0 is only a filler value. This control is assigned to
    // template 128.
    pControl->GetDocTemplatesAssigned().SetAt(128, 0);
    // Comes after the settings, so the original controls are made when the bar's control already
    // carries them.
    pControls->CreateOriginalControls();
    Write(folder + "/settings", pControls);
  }
  {
    cbfuzz::Owner owner;
    CTKControls* pControls = owner.bar.GetControls();
    // Made directly and handed to Add with its id. Nothing here deletes it, as the bar's controls
    // hold it until the Owner calls RemoveAll.
    auto* pList = new CTKControlListBox();
    pList->SetMultipleSel(TRUE);
    pList->SetLinesRange(2, 6);
    // Three items fall inside the range of 2 to 6 lines set above.
    for (const char16_t* s : {u"Alpha", u"Beta", u"Gamma"}) pList->GetListCtrl()->AddString(s);
    pControls->Add(pList, 400);
    auto* pStatic = new CTKControlStatic();
    pControls->Add(pStatic, 401);
    pStatic->SetCaption(u"Total");
    pStatic->SetWidth(60);
    Write(folder + "/listbox", pControls);
  }
  {
    cbfuzz::Owner owner;
    // AddByType returns the base type and the cast is unchecked, so the type asked for and the
    // class cast to must change together. The combo box, custom and gallery seeds depend on the
    // same pairing.
    auto* pEdit = static_cast<CTKControlEdit*>(owner.bar.GetControls()->AddByType(TKControlType::Edit, 310));
    pEdit->SetEditHint(u"Search");
    pEdit->SetShowLabel(TRUE);
    pEdit->SetReadOnly(TRUE);
    pEdit->ShowSpinButtons(TRUE);
    pEdit->SetTextLimit(12);
    pEdit->SetEditIconId(311);
    pEdit->SetBuddyButtonId(312);
    pEdit->SetShellAutoComplete(0x10);
    Write(folder + "/edit", owner.bar.GetControls());
  }
  {
    cbfuzz::Owner owner;
    CTKControls* pControls = owner.bar.GetControls();
    auto* pProgress = new CTKControlProgress();
    pControls->Add(pProgress, 320);
    // The range goes in before the position, so 12 is set against -5 to 40 and lies inside it. The
    // negative lower end puts a signed value in the store.
    pProgress->SetRange(-5, 40);
    pProgress->SetPos(12);
    pControls->Add(new CTKControlMarkupLabel(), 321)->SetCaption(u"<TextBlock><Bold>Hi</Bold></TextBlock>");
    pControls->Add(new CTKControlBitmap(), 322);
    pControls->Add(new CTKControlHyperlink(), 323)->SetTooltip(u"https://example.org");
    pControls->AddByType(TKControlType::Label, 324)->SetCaption(u"Label");
    pControls->AddByType(TKControlType::RadioButton, 325);
    auto* pCustom = static_cast<CTKControlCustom*>(pControls->AddByType(TKControlType::Custom, 326));
    // Four different numbers keep the sides apart in the stored bytes.
    pCustom->SetBorders(CRect(1, 2, 3, 4));
    pCustom->SetSize(CSize(50, 20));
    pCustom->SetVerticalPositionOption(TKCustomVerticalOption::HideWindow);
    // This id is separate from the command id 326 given to AddByType.
    pCustom->SetControlId(77);
    Write(folder + "/simple", pControls);
  }
  {
    cbfuzz::Owner owner;
    auto* pSelector = new CTKControlSelector();
    // The 6 by 3 items stay within the 10 by 8 maximum set next.
    pSelector->SetItemsCount(CSize(6, 3));
    pSelector->SetItemsMax(CSize(10, 8));
    pSelector->SetItemSize(CSize(20, 18));
    owner.bar.GetControls()->Add(pSelector, 320);
    owner.bar.GetControls()->AddByType(TKControlType::Button, static_cast<int>(TK_ID_RECENTFILELIST));
    Write(folder + "/selector", owner.bar.GetControls());
  }
  {
    cbfuzz::Owner owner;
    auto* pCombo = static_cast<CTKControlComboBox*>(owner.bar.GetControls()->AddByType(TKControlType::ComboBox, 320));
    pCombo->SetDropDownStyle(TRUE);
    pCombo->SetEditHint(u"Find");
    pCombo->SetComboStyle(TKComboStyle::CaptionBeside);
    pCombo->EnableAutoComplete(TRUE);
    pCombo->SetDropDownItemCount(8);
    pCombo->SetTextLimit(20);
    pCombo->SetEditIconId(321);
    pCombo->SetShellAutoComplete(0x10);
    // Left with the settings a new combo box starts with, so the seed holds a changed and an
    // unchanged one side by side.
    owner.bar.GetControls()->AddByType(TKControlType::ComboBox, 322);
    Write(folder + "/combobox", owner.bar.GetControls());
  }
  {
    cbfuzz::Owner owner;
    // Built by its constructor because the list style is passed there, which AddByType has no
    // argument for.
    auto* pFont = new CTKControlFontComboBox(TKFontListStyle::Plain);
    owner.bar.GetControls()->Add(pFont, 320);
    pFont->SetEditText(u"Tahoma");
    auto* pSize = new CTKControlSizeComboBox();
    owner.bar.GetControls()->Add(pSize, 321);
    pSize->SetEditText(u"10.5");
    Write(folder + "/fontsize", owner.bar.GetControls());
  }
  {
    cbfuzz::Owner owner;
    auto* pGallery = static_cast<CTKControlGallery*>(owner.bar.GetControls()->AddByType(TKControlType::Gallery, 320));
    pGallery->SetShowLabels(FALSE);
    pGallery->SetShowBorders(TRUE);
    pGallery->SetMargins(CRect(1, 2, 3, 4));
    pGallery->SetResizable(TRUE, TRUE);
    pGallery->SetWidth(200);
    Write(folder + "/gallery", owner.bar.GetControls());
  }
  return 0;
}
