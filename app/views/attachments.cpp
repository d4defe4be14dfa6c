#include "app/views/attachments.h"

#include <algorithm>

#include "app/data/datastore.h"
#include "app/views/attachmentcopy.h"
#include "app/views/captiontree.h"
#include "app/views/filereportcontrol.h"
#include "platform/shell/shellapi.h"
#include "platform/system/files.h"
#include "platform/system/msgbox.h"
#include "toolkit/report/reportdatamanager.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportrecord.h"

namespace {

constexpr int kMaxBaseLength = 40;      // FILES.filename
constexpr int kMaxExtensionLength = 5;  // FILES.extendionname

bool Exists(const CString& path) { return GetFileAttributesW(path.GetString()) != INVALID_FILE_ATTRIBUTES; }

// A bound attachment cell's text; empty when it holds none.
bool HoldsText(CTKReportRecordItem* item) {
  auto* v = dynamic_cast<CTKReportRecordItemVariant*>(item);
  return v && v->GetValue().vt == VT_BSTR;
}
CString CellText(CTKReportRecordItem* item) {
  return HoldsText(item) ? FieldText(static_cast<CTKReportRecordItemVariant*>(item)->GetValue()) : CString();
}
void SetCellText(CTKReportRecordItem* item, const CString& text) {
  if (auto* v = dynamic_cast<CTKReportRecordItemVariant*>(item)) v->SetValue(COleVariant(text));
}

}  // namespace

CString AttachmentFolder() {
  CString folder = CString(pv::ProgramFolder()) + u"/Attachment";
  if (!Exists(folder)) CreateDirectoryW(folder.GetString(), nullptr);
  return folder + u"/";
}

AttachmentName SplitAttachmentPath(const CString& path) {
  const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
  const CString name = path.Mid(slash + 1);
  const int dot = name.ReverseFind(u'.');
  if (dot < 0) return {name, CString()};
  return {name.Left(dot), name.Mid(dot + 1)};
}

CString AttachmentFileName(const CString& base, const CString& extension) {
  return extension.IsEmpty() ? base : base + u"." + extension;
}

CString AttachmentPath(const CString& base, const CString& extension) {
  return AttachmentFolder() + AttachmentFileName(base, extension);
}

namespace {

// Why a name may not be stored, without the advice; empty when it may.
CString AttachmentNameFault(const CString& base, const CString& extension) {
  if (base.GetLength() > kMaxBaseLength) return u"The file name is longer than 40 characters";
  if (extension.GetLength() > kMaxExtensionLength) return u"The file extension is longer than 5 characters";
  const CString whole = AttachmentFileName(base, extension);
  for (int i = 0; i < whole.GetLength(); ++i) {
    const char16_t c = whole[i];
    if (c == u'/' || c == u'\\') return u"The file name may not contain '/' or '\\'";
    // A name is one line of plain text: in the grid, in the database and on
    // the disk. Control characters would break the row or hide part of it.
    if (c == u'\n' || c == u'\r') return u"The file name contains a line break";
    if (c == u'\t') return u"The file name contains a tab";
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      CString text;
      text.Format(u"The file name contains the control character U+%04X", static_cast<unsigned>(c));
      return text;
    }
  }
  if (whole.Find(u"..") >= 0) return u"The file name may not contain \"..\"";
  return CString();
}

}  // namespace

CString CheckAttachmentName(const CString& base, const CString& extension, AttachmentNaming naming) {
  if (base.IsEmpty()) return u"file name cannot be null";
  const CString fault = AttachmentNameFault(base, extension);
  if (fault.IsEmpty()) return fault;
  // A file being added is renamed where it is; a rename refused leaves the
  // attachment as it was, to be renamed again in the grid.
  return fault + (naming == AttachmentNaming::Adding
                      ? u"; rename the file and add it again."
                      : u"; the attachment keeps its name. To rename it, choose Modify and type another name.");
}

void ShowAttachmentPrompt(HWND owner, const CString& text) {
  ::MessageBoxW(owner, text.GetString(), u"Prompt", MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// Why a source cannot be attached, before anything is copied; empty when it
// may be.
CString RefuseSource(const CString& sourcePath, const AttachmentName& name) {
  switch (pv::FileKindOf(sourcePath.GetString())) {
    case pv::FileKind::Regular:
      return CString();
    case pv::FileKind::Directory:
      return sourcePath + u" is a folder. Only files can be attached.";
    case pv::FileKind::Pipe:
      return sourcePath + u" is a named pipe, not a file. Only regular files can be attached.";
    case pv::FileKind::Socket:
      return sourcePath + u" is a socket, not a file. Only regular files can be attached.";
    case pv::FileKind::Device:
      return sourcePath + u" is a device, not a file. Only regular files can be attached.";
    case pv::FileKind::Missing:
      break;
  }
  // A name the desktop handed over with bytes that are not UTF-8 arrives
  // with replacement characters, and no file has that name.
  if (AttachmentFileName(name.base, name.extension).Find(u'\uFFFD') >= 0)
    return u"The name of the file is not valid UTF-8 text, so the file cannot be read; rename the file and add it "
           u"again.";
  return u"The file could not be copied into the attachment folder: it does not exist: " + sourcePath;
}

CString CopyFailureText(const CString& sourcePath, DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
      return u"The file could not be copied into the attachment folder: the disk is full: " + sourcePath;
    case ERROR_ACCESS_DENIED:
      return u"The file could not be copied into the attachment folder: access was denied: " + sourcePath;
    case ERROR_BAD_FILE_TYPE:
      return sourcePath + u" is not a regular file. Only regular files can be attached.";
    default:
      return u"The file could not be copied into the attachment folder: " + sourcePath;
  }
}

}  // namespace

BOOL AttachFile(CTKReportControl* grid, const CString& sourcePath, int taskId, HWND owner) {
  const AttachmentName name = SplitAttachmentPath(sourcePath);
  CString refusal = RefuseSource(sourcePath, name);
  if (refusal.IsEmpty()) refusal = CheckAttachmentName(name.base, name.extension, AttachmentNaming::Adding);
  if (!refusal.IsEmpty()) {
    ShowAttachmentPrompt(owner, refusal);
    return FALSE;
  }
  const CString target = AttachmentPath(name.base, name.extension);
  // The folder is shared by every task: another attachment's copy is never
  // replaced. A copy no FILES row names any more (its attachment was
  // deleted, the copy left behind) may be.
  const bool existed = Exists(target);
  if (existed) {
    bool read = false;
    const int naming =
        AppDataStore().QueryScalarInt(u"select count(*) from files where filename=? and coalesce(extendionname,'')=?",
                                      {CDataStore::TextValue(name.base), CDataStore::TextValue(name.extension)}, &read);
    if (!read || naming != 0) {
      ShowAttachmentPrompt(owner, u"An attachment named " + AttachmentFileName(name.base, name.extension) +
                                      u" already exists; rename the file and add it again.");
      return FALSE;
    }
  }
  // The copy runs off this thread; the grid's window may go while it runs
  // (the program quits), and then nothing is stored.
  const HWND gridWindow = grid->GetSafeHwnd();
  const AttachmentCopyOutcome copied =
      CopyAttachmentFile(sourcePath, target, existed, AttachmentFileName(name.base, name.extension), owner);
  if (copied.result == AttachmentCopyResult::Cancelled) return FALSE;
  if (copied.result == AttachmentCopyResult::Failed) {
    ShowAttachmentPrompt(owner, CopyFailureText(sourcePath, copied.error));
    return FALSE;
  }
  if (!gridWindow || CWnd::FromHandlePermanent(gridWindow) != grid) {
    DeleteFileW(target.GetString());
    return FALSE;
  }
  if (!AddAttachmentRow(grid, name.base, name.extension, taskId)) {
    DeleteFileW(target.GetString());
    ShowAttachmentPrompt(owner, u"The attachment " + AttachmentFileName(name.base, name.extension) +
                                    u" could not be stored in the database.");
    return FALSE;
  }
  return TRUE;
}

void OpenAttachment(CTKReportRecord* record, HWND owner) {
  if (!record) return;
  const CString name = CellText(record->GetItem(0));
  if (name.IsEmpty()) return;
  const CString extension = CellText(record->GetItem(1));
  const CString path = AttachmentPath(name, extension);
  const auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(owner, u"open", path.GetString(), nullptr, nullptr, SW_SHOW));
  if (result > 32) return;
  // Said once, naming the file: gone from the folder, or nothing opens it.
  const CString file = AttachmentFileName(name, extension);
  ShowAttachmentPrompt(owner, result == SE_ERR_FNF || result == SE_ERR_PNF
                                  ? u"The attachment " + file + u" is no longer in the \"Attachment\" folder: " + path
                                  : u"The attachment " + file + u" could not be opened: no program on this desktop "
                                                              u"opens it (xdg-open).");
}

bool FinishAttachmentRename(CTKReportControl* grid, NMHDR* pNMHDR, const CString& oldName, const CString& extension,
                            HWND owner, const CString& nameExists) {
  bool refused = false;
  auto* notify = reinterpret_cast<ReportItemNotify*>(pNMHDR);
  CTKReportRecord* record = notify && notify->pItem ? notify->pItem->GetRecord() : nullptr;
  if (record && HoldsText(record->GetItem(0))) {
    CTKReportRecordItem* nameItem = record->GetItem(0);
    const CString newName = CellText(nameItem);
    const CString oldPath = AttachmentPath(oldName, extension);
    const CString newPath = AttachmentPath(newName, extension);
    const CString refusal = CheckAttachmentName(newName, extension, AttachmentNaming::Renaming);
    auto restore = [&](const CString& text) {
      refused = true;
      ShowAttachmentPrompt(owner, text);
      SetCellText(nameItem, oldName);
      grid->RebuildRows();
    };
    if (newName == oldName) {
      // Unchanged: nothing to move or store.
    } else if (!refusal.IsEmpty()) {
      restore(refusal);
    } else if (Exists(newPath)) {
      restore(nameExists);
    } else if (!MoveFileW(oldPath.GetString(), newPath.GetString())) {
      restore(u"The attachment's copy could not be renamed: " + oldPath);
    } else if (FAILED(grid->GetOrCreateDataManager()->UpdateField(nameItem))) {
      // The database kept the old name: so does the copy.
      MoveFileW(newPath.GetString(), oldPath.GetString());
      restore(u"The new name could not be stored; the attachment keeps its name.");
    }
  }
  grid->SetAllowEdit(FALSE);
  return refused;
}
