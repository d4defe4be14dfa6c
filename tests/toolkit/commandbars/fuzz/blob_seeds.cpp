// Writes seed blobs for the stored-bars fuzz target: the customised tool
// bar with a popup whose popup opens another and a font box, a bar the user
// made (with a combo box and its list) and the context menu, as the archive
// itself and in its compressed envelope.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "tests/support/archive_seed.h"
#include "tests/toolkit/commandbars/fuzz/blobprogram.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/fontcombobox.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/zipmemfile.h"

namespace {

CTKPopupBar* AddPopup(CTKControls* pControls, int nId, CTKCommandBars* pCommandBars) {
  auto* pPopup = static_cast<CTKControlPopup*>(pControls->AddByType(TKControlType::Popup, nId));
  pPopup->SetCaption(u"&More");
  CTKPopupBar* pBar = CTKPopupBar::CreatePopupBar(pCommandBars);
  pBar->GetControls()->AddByType(TKControlType::Button, nId + 1)->SetCaption(u"Item");
  pPopup->SetCommandBar(pBar);
  pBar->InternalRelease();
  return pBar;
}

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  cbfuzz::BlobProgram program;
  CTKCommandBars* pCommandBars = &program.commandBars;
  CTKControls* pControls = program.pBar->GetControls();
  pControls->Remove(pControls->FindControl(101));
  CTKPopupBar* pPopup = AddPopup(pControls, 300, pCommandBars);
  AddPopup(pPopup->GetControls(), 310, pCommandBars);
  pControls->Add(new CTKControlFontComboBox(TKFontListStyle::Plain), 320);
  CTKToolBar* pMine = pCommandBars->AddCustomToolBar(u"Mine", 100);
  pMine->GetControls()->AddByType(TKControlType::Button, 400)->SetCaption(u"Mine");
  // A combo box, whose list stores its items with the bars.
  auto* pCombo = static_cast<CTKControlComboBox*>(pMine->GetControls()->AddByType(TKControlType::ComboBox, 410));
  pCombo->SetDropDownStyle(TRUE);
  auto* pList = static_cast<CTKControlComboBoxList*>(pCombo->GetCommandBar());
  pList->SetListIconId(411);
  for (const char16_t* s : {u"Alpha", u"Beta", u"Gamma"}) pList->AddString(s, 7);
  program.pContextMenu->GetControls()->AddByType(TKControlType::Button, 201)->SetCaption(u"More");

  TK_COMMANDBARS_STATE_PARAMS params;
  params.pCommandBars = pCommandBars;
  CTKCommandBarList bars;
  pCommandBars->GenerateCommandBarList(&bars, &params);
  const std::vector<BYTE> archive = pvtest::StoredArchiveBytes([&](CArchive& ar) {
    CTKPropExchangeArchive px(ar);
    px.m_pOwner = &params;
    pCommandBars->SaveCommandBarList(&px, &bars);
  });
  WriteFile(folder + "/blob-archive", archive);
  CTKZipMemFile file;
  file.Write(archive.data(), static_cast<UINT>(archive.size()));
  BYTE* pBytes = nullptr;
  DWORD nBytes = 0;
  file.DetachCompressedBuffer(pBytes, nBytes);
  WriteFile(folder + "/blob-envelope", std::vector<BYTE>(pBytes, pBytes + nBytes));
  std::free(pBytes);
  return 0;
}
