// Copying a file into the attachment folder without holding the window:
// the copy runs on a worker thread while this thread keeps painting. A large
// file shows a progress window with a Cancel button, modal to the form's
// top-level window; a cancel, a failure or the program's quit leaves no part
// of the copy behind.
#pragma once

#include <functional>

#include "platform/base/cstring.h"
#include "platform/window/winuser.h"

enum class AttachmentCopyResult { Copied, Failed, Cancelled };

struct AttachmentCopyOutcome {
  AttachmentCopyResult result = AttachmentCopyResult::Failed;
  DWORD error = 0;  // the copy's last error when it failed
};

// Files from this size on show the progress window.
constexpr ULONGLONG kAttachmentProgressFromBytes = 8ull << 20;

// Copies `source` to `target` (an existing target is replaced only when
// `replace`). `shownName` names the file in the progress window.
AttachmentCopyOutcome CopyAttachmentFile(const CString& source, const CString& target, bool replace,
                                         const CString& shownName, HWND owner);

// Tests: called on the worker after each chunk with the bytes done so far,
// so a test can hold the copy halfway.
void SetAttachmentCopyStepHookForTesting(std::function<void(ULONGLONG done, ULONGLONG total)> hook);
// Tests: called on this thread each time the progress window has been
// brought up to date and painted.
void SetAttachmentProgressHookForTesting(std::function<void(HWND window, ULONGLONG done, ULONGLONG total)> hook);

// The progress window's parts, for tests and screenshots.
constexpr UINT kAttachmentProgressTextId = 1001;
// The bar's rectangle in the progress window's client area.
RECT AttachmentProgressBarRect(HWND window);
