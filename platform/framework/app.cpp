// CWinThread and CWinApp: the message loop with idle processing, the
// profile functions, the recent-file list and the standard commands.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/framework/afxdoc.h"
#include "platform/framework/afxstate.h"
#include "platform/system/files.h"
#include "platform/system/modules.h"
#include "platform/system/profile.h"
#include "platform/system/registry.h"
#include "platform/window/sessionend.h"

// Carries a GUI program from start-up to its exit code. AfxWinMain finds the application object
// through g_app, which the CWinApp constructor sets, initializes it and enters CWinThread::Run.
// That loop calls OnIdle while the queue is empty and otherwise PumpMessage, which offers a
// message to PreTranslateMessage before dispatching it. Settings go to the registry once
// SetRegistryKey has been called and to an INI file before that, and the recent-file list is
// stored through the same profile functions. Document commands are passed on to a document manager
// that is created when first needed.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
// The last CWinApp constructed wins, and its destructor clears the pointer. AfxGetThread returns
// this object too, whichever thread asks.
CWinApp* g_app = nullptr;

// Null gives an allocated empty string, not null, so a member filled from it counts as set in
// later null tests. The copy comes from malloc and must be released with FreeName.
LPTSTR Dup(LPCTSTR s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  auto* p = static_cast<LPTSTR>(std::malloc((n + 1) * sizeof(WCHAR)));
  for (size_t i = 0; i < n; ++i) p[i] = s[i];
  p[n] = 0;
  return p;
}

// Nulling the pointer makes a second call harmless and lets a setter free and then refill the same
// member.
void FreeName(LPCTSTR& p) {
  std::free(const_cast<LPTSTR>(p));
  p = nullptr;
}
}  // namespace

namespace pv::afx {
void DeleteGdiTemps();

CString AppTitle() {
  if (g_app && g_app->m_pszAppName) return CString(g_app->m_pszAppName);
  return CString();
}

HWND MainWindowHandle() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

// Turns a scroll request into the new position without touching the scroll bar. Codes that ask for
// no movement, such as SB_ENDSCROLL, give nullopt, so the caller can tell them from a move to the
// current position.
std::optional<int> ScrollRequestPosition(const SCROLLINFO& si, UINT nSBCode, int nLine) {
  const int page = static_cast<int>(si.nPage);
  int pos = si.nPos;
  switch (nSBCode) {
    case SB_LINEUP:
      pos -= nLine;
      break;
    case SB_LINEDOWN:
      pos += nLine;
      break;
    case SB_PAGEUP:
      pos -= page;
      break;
    case SB_PAGEDOWN:
      pos += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = si.nTrackPos;
      break;
    case SB_TOP:
      pos = si.nMin;
      break;
    case SB_BOTTOM:
      pos = si.nMax;
      break;
    default:
      return std::nullopt;
  }
  // The last position leaves a full page in view: with range 0 to 99 and page 10 it is 90, so a
  // page down from 85 gives 95 and is cut to 90. The inner max covers a page larger than the
  // range: 0 to 4 with page 10 gives -5, raised to 0, because std::clamp needs its upper bound not
  // below the lower one.
  return std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - page + 1));
}

// With an application object the modal loop uses the same route as the main loop, and pWnd plays
// no part. It only bounds the walk when there is no such object.
BOOL PreTranslateModal(CWnd* pWnd, MSG* pMsg) {
  if (CWinThread* t = AfxGetThread()) return t->PreTranslateMessage(pMsg);
  return CWnd::WalkPreTranslateTree(pWnd ? pWnd->m_hWnd : nullptr, pMsg);
}
}  // namespace pv::afx

CWinApp* AfxGetApp() { return g_app; }
CWinThread* AfxGetThread() { return g_app; }
CWnd* AfxGetMainWnd() {
  CWinThread* t = AfxGetThread();
  return t ? t->GetMainWnd() : nullptr;
}
LPCTSTR AfxGetAppName() { return g_app ? g_app->m_pszAppName : u""; }

// Runs at idle count 1 and at exit, so a temporary wrapper obtained for a handle must not be kept
// across idle time.
void AfxDeleteTempMaps() {
  CWnd::DeleteTempMap();
  pv::afx::DeleteGdiTemps();
}

// These start-up calls have nothing to prepare here and report success, so a program that checks
// their result in InitInstance goes on.
BOOL AfxOleInit() { return TRUE; }
void AfxOleTerm(BOOL) {}
BOOL AfxSocketInit(void*) { return TRUE; }
void AfxEnableControlContainer(void*) {}
BOOL AfxInitRichEdit2() { return TRUE; }
HINSTANCE AfxLoadLibrary(LPCTSTR lpszModuleName) { return ::LoadLibraryW(lpszModuleName); }
BOOL AfxFreeLibrary(HINSTANCE hInstLib) { return ::FreeLibrary(hInstLib); }
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
void InitCommonControls() {}

// ---- CWinThread -------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() { m_nThreadID = ::GetCurrentThreadId(); }
CWinThread::~CWinThread() = default;

// The active window, when set, takes precedence over m_pMainWnd for idle updates and key
// translation. Closing code uses m_pMainWnd directly.
CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd) return m_pActiveWnd;
  return m_pMainWnd;
}

// After Run, m_msgCur is the WM_QUIT message, whose wParam is the value given to PostQuitMessage:
// PostQuitMessage(3) ends the program with code 3.
int CWinThread::ExitInstance() {
  AfxDeleteTempMaps();
  return static_cast<int>(m_msgCur.wParam);
}

// TRUE makes Run start a new idle round from count 0. Painting does not count, since an idle
// update that repaints something would otherwise bring on the next round by itself.
BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  // Mouse moves to the same place and the caret's timer are no activity.
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    if (m_msgLast.message == pMsg->message && m_msgLast.pt.x == pMsg->pt.x && m_msgLast.pt.y == pMsg->pt.y)
      return FALSE;
    // Only mouse moves are stored here, so a key or click in between does not make a move to the
    // old place count as new.
    m_msgLast = *pMsg;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /*the caret blink*/;
}

// TRUE means the message is used up and PumpMessage must not dispatch it. The thread's map comes
// first, then the window tree, and last the main frame for keys typed outside its tree.
BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  // A message without a window has no window procedure to receive it, so dispatching would lose
  // it. If the map has no entry, it continues to the window walk below.
  if (pMsg->hwnd == nullptr) {
    // Thread messages go through the thread's own map.
    if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), pMsg->message)) {
      AFX_MSGCALL call;
      call.message = pMsg->message;
      call.wParam = pMsg->wParam;
      call.lParam = pMsg->lParam;
      e->pfn(this, call);
      return TRUE;
    }
  }
  CWnd* main = GetMainWnd();
  HWND hMain = main ? main->m_hWnd : nullptr;
  if (CWnd::WalkPreTranslateTree(hMain, pMsg)) return TRUE;
  // A window outside the main window's tree (a tool window) still lets the
  // main frame see its keys (accelerators).
  if (hMain && pMsg->hwnd && !::IsChild(hMain, pMsg->hwnd) && pMsg->hwnd != hMain && pMsg->message >= WM_KEYFIRST &&
      pMsg->message <= WM_KEYLAST) {
    // Climbs from the control with the keyboard to the first window that is not a child. The main
    // frame gets the key only if it is enabled and that top window has no permanent CWnd.
    HWND top = pMsg->hwnd;
    while (::GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = ::GetParent(top);
    // Not while a modal window of ours has the keyboard.
    if (::IsWindowEnabled(hMain) && !CWnd::FromHandlePermanent(top)) return main->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL CWinThread::ProcessMessageFilter(int, LPMSG lpMsg) { return CWnd::WalkPreTranslateTree(lpMsg->hwnd, lpMsg); }

// Blocks until a message arrives and returns FALSE on WM_QUIT. m_msgCur stays filled afterwards:
// Run hands it to IsIdleMessage, and ExitInstance takes the exit code from it.
BOOL CWinThread::PumpMessage() {
  if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return TRUE;
}

namespace {

// A bar whose update changed what it shows (a relabelled button) asks its
// frame for a layout after the frame's own idle update: laid out now, not
// at whatever idle time follows the next message.
void ApplyLayoutAskedDuringUpdate(HWND hFrame) {
  // The frame is looked up again from its handle because the update just sent may have destroyed
  // it.
  auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hFrame));
  if (!frame || !::IsWindow(hFrame) || !(frame->m_nIdleFlags & CFrameWnd::idleLayout)) return;
  frame->RecalcLayout(frame->m_nIdleFlags & CFrameWnd::idleNotify);
  // Both flags go together once the layout is done, so the same request is not served again in the
  // next idle round.
  frame->m_nIdleFlags &= ~static_cast<UINT>(CFrameWnd::idleLayout | CFrameWnd::idleNotify);
}

}  // namespace

// One idle round is two calls: count 0 updates the user interface and returns TRUE to be called
// again, count 1 cleans up and returns FALSE to end the round. An override must pass both counts
// on, or either the updates or the cleaning and flushing are lost.
BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* main = GetMainWnd();
    HWND hMain = main ? main->m_hWnd : nullptr;
    if (hMain && ::IsWindowVisible(hMain)) {
      // The window gets its message directly, because the call after it reaches only its
      // descendants. The TRUE in wParam asks for commands without a handler to be disabled.
      AfxCallWndProc(main, hMain, WM_IDLEUPDATECMDUI, TRUE, 0);
      main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
      ApplyLayoutAskedDuringUpdate(hMain);
    }
    // The thread's other visible frames (floating frames, owned tool frames)
    // with their windows. Frames inside the main window or inside another
    // listed frame were reached with their top-level window. By handle: an
    // update may destroy frames.
    std::vector<HWND> listed, tops;
    for (CFrameWnd* f : pv::afx::State().frames)
      if (f->m_hWnd && f->m_hWnd != hMain && !(hMain && ::IsChild(hMain, f->m_hWnd))) listed.push_back(f->m_hWnd);
    // If floating frame A contains frame B, both are listed but only A becomes a top: B is reached
    // as a descendant of A and would otherwise be updated twice.
    for (HWND h : listed)
      if (std::none_of(listed.begin(), listed.end(), [h](HWND up) { return up != h && ::IsChild(up, h); }))
        tops.push_back(h);
    for (HWND h : tops) {
      auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h));
      if (!frame || !::IsWindowVisible(h)) continue;
      AfxCallWndProc(frame, h, WM_IDLEUPDATECMDUI, TRUE, 0);
      // The message just sent may have destroyed the frame, so from here on only the handle is
      // used, not the frame pointer.
      if (::IsWindow(h)) CWnd::SendMessageToDescendants(h, WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
      ApplyLayoutAskedDuringUpdate(h);
    }
    return TRUE;
  }
  if (lCount == 1) {
    AfxDeleteTempMaps();
    // Settings changed since the last idle time reach the disk now.
    pv::FlushRegistry();
  }
  return FALSE;
}

namespace {

// The session ends while the main window is still there (hidden in the
// notification area, or its close waited for a box the end cancelled): it
// is closed now, as the session's end closes a shown one, so what it saves
// on closing is saved. Closed it must be, even if it would not.
void CloseMainWindowAsTheSessionEnds(CWinThread* thread) {
  if (!pv::SessionEnding() || !thread->m_pMainWnd) return;
  // Taken before WM_CLOSE is sent, since closing may delete the window object that holds it.
  const HWND main = thread->m_pMainWnd->m_hWnd;
  if (!main || !::IsWindow(main)) return;
  ::SendMessage(main, WM_CLOSE, 0, 0);
  if (::IsWindow(main)) ::DestroyWindow(main);
}

}  // namespace

int CWinThread::Run() {
  // Starts true so that the commands and bars are updated once before the first message is waited
  // for.
  bool idle = true;
  LONG idleCount = 0;
  MSG peek{};
  for (;;) {
    // The peek only tests for a message and leaves it in the queue. If one arrives between two
    // counts, an idle message restarts the round at 0, while another kind leaves the count where
    // it was, so the round resumes.
    while (idle && !::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = false;
    }
    // At least one message is pumped in each pass. With the idle round over and the queue empty,
    // GetMessage waits here, so the loop uses no processor time.
    do {
      if (!PumpMessage()) {
        // Must come before ExitInstance, so that settings written while the window closes are
        // included in the flush that CWinApp::ExitInstance does.
        CloseMainWindowAsTheSessionEnds(this);
        return ExitInstance();
      }
      if (IsIdleMessage(&m_msgCur)) {
        idle = true;
        idleCount = 0;
      }
    } while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// Runs a whole idle round at once, without looking at the queue between counts. An OnIdle override
// that kept returning TRUE would hold the program here.
void AfxIdleOnce() {
  if (CWinThread* t = AfxGetThread()) {
    for (LONG n = 0; t->OnIdle(n); ++n) {}
  } else {
    AfxDeleteTempMaps();
  }
}

CNoTrackObject* pv::ThreadLocalData(const void* slot, CNoTrackObject* (*make)()) {
  // Destroyed with the thread, so each object goes with the thread that made it.
  thread_local std::unordered_map<const void*, std::unique_ptr<CNoTrackObject>> data;
  // The address of the slot is the key, so it must stay unique for the life of the thread. If make
  // asks for another slot, the map may grow, but references to unordered_map elements survive that
  // and p stays valid.
  auto& p = data[slot];
  if (!p) p.reset(make());
  return p.get();
}

// ---- CWinApp ------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 15, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) {
  // Without a name the member is left alone, and InitApplication can fill it from the resources or
  // the executable's name.
  if (lpszAppName) m_pszAppName = Dup(lpszAppName);
  g_app = this;
}

CWinApp::~CWinApp() {
  delete m_pDocManager;
  m_pDocManager = nullptr;
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  // The destructor frees these five names, so a derived class that sets one itself must use malloc
  // memory, not a literal.
  FreeName(m_pszAppName);
  FreeName(m_pszExeName);
  FreeName(m_pszHelpFilePath);
  FreeName(m_pszProfileName);
  FreeName(m_pszRegistryKey);
  // Another application object constructed later may have taken the place, and it must stay
  // registered.
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitApplication() {
  // Names already set are kept. The executable's name has to come first, because the title falls
  // back on it and the INI name is built from it.
  if (!m_pszExeName) {
    WCHAR path[1024] = {};
    ::GetModuleFileName(nullptr, path, 1024);
    CString p(path);
    int slash = p.ReverseFind(u'/');
    CString name = p.Mid(slash + 1);
    int dot = name.ReverseFind(u'.');
    // Cuts the extension: /opt/demo/editor.bin gives editor. A dot in first place is no extension,
    // so .tool stays whole.
    if (dot > 0) name = name.Left(dot);
    m_pszExeName = Dup(name);
  }
  if (!m_pszAppName) {
    CString title;
    if (!title.LoadString(AFX_IDS_APP_TITLE)) title = m_pszExeName;
    m_pszAppName = Dup(title);
  }
  if (!m_pszProfileName) {
    CString ini = CString(m_pszExeName) + u".INI";
    m_pszProfileName = Dup(ini);
  }
  pv::SetMessageBoxAppTitle(std::u16string_view(m_pszAppName));
  return TRUE;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() {
  // Has to precede the flush, or the list would miss it. The list is null if
  // LoadStdProfileSettings was not called or was given 0.
  if (m_pRecentFileList) SaveStdProfileSettings();
  // What the program saved on its way out reaches the disk now, not only
  // at exit (an application object destroyed after the exit handlers ran
  // would find no flush left).
  pv::FlushRegistry();
  return CWinThread::ExitInstance();
}

int CWinApp::Run() {
  // The posted WM_QUIT still goes through the normal loop, so ExitInstance runs and the exit code
  // is 0.
  if (!m_pMainWnd) {
    // Nothing to run for: leave, as Windows does.
    ::PostQuitMessage(0);
  }
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  return ::AfxMessageBox(lpszPrompt, nType, nIDPrompt);
}

int AfxWinMain(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  // The application object must exist before this is called, usually as a global of the program;
  // without one the result is -1.
  if (!app) return -1;
  AfxWinInit(hInstance, nullptr, lpCmdLine, nCmdShow);
  int code = -1;
  // If InitApplication fails, InitInstance is not tried. On either failure the window is destroyed
  // and ExitInstance called here, whereas Run calls ExitInstance itself, so it must not be called
  // again after Run.
  if (!app->InitApplication() || !app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    code = app->Run();
  }
  return code;
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
  if (CWinApp* app = AfxGetApp()) {
    app->m_hInstance = hInstance ? hInstance : AfxGetInstanceHandle();
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
  }
  return TRUE;
}

// ---- profile ----------------------------------------------------------------------------------------------
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  // A non-null key switches all profile functions from the INI file to the registry. Call this
  // before LoadStdProfileSettings, or the recent files are read from the one place and saved to
  // the other.
  FreeName(m_pszRegistryKey);
  m_pszRegistryKey = Dup(lpszRegistryKey);
  // The profile name becomes the application's name (was the INI file).
  FreeName(m_pszProfileName);
  m_pszProfileName = Dup(m_pszAppName ? m_pszAppName : u"");
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString key;
  key.LoadString(nIDRegistryKey);
  SetRegistryKey(key);
}

// Opens Software, the registry key and the profile name below HKEY_CURRENT_USER, creating missing
// levels. The caller must close the result, which is null if a level fails.
HKEY CWinApp::GetAppRegistryKey() {
  if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
  HKEY software = nullptr, company = nullptr, app = nullptr;
  DWORD disp = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                      nullptr, &software, &disp) != ERROR_SUCCESS)
    return nullptr;
  if (RegCreateKeyExW(software, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                      &company, &disp) == ERROR_SUCCESS) {
    RegCreateKeyExW(company, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &app,
                    &disp);
  }
  // An open key does not depend on its parents, so both can be closed while app is handed out.
  if (software) RegCloseKey(software);
  if (company) RegCloseKey(company);
  return app;
}

// For writing, since it creates a missing section. The caller closes the key; reading goes through
// OpenSectionForReading.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) {
  HKEY app = GetAppRegistryKey();
  if (!app) return nullptr;
  HKEY section = nullptr;
  DWORD disp = 0;
  RegCreateKeyExW(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &section,
                  &disp);
  RegCloseKey(app);
  return section;
}

namespace {
// The section's key for reading only: a missing key is not made (making it
// would be a change of the settings, written to disk at the next flush, by
// a read that found nothing).
HKEY OpenSectionForReading(LPCTSTR registryKey, LPCTSTR profileName, LPCTSTR section) {
  if (!registryKey || !profileName || !section) return nullptr;
  // Must name the same place as GetSectionKey: key Vendor, profile Editor and section Window give
  // Software\Vendor\Editor\Window.
  std::u16string path = u"Software\\";
  path += registryKey;
  path += u"\\";
  path += profileName;
  path += u"\\";
  path += section;
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}
}  // namespace

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (m_pszRegistryKey) {
    HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
    if (!key) return static_cast<UINT>(nDefault);
    DWORD value = 0, type = 0, size = sizeof(value);
    LONG r = RegQueryValueExW(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // An entry of another type or size counts as missing. Negative numbers survive the round trip:
    // -1 is stored as 0xFFFFFFFF and becomes -1 again when the caller converts the result to int.
    if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(DWORD)) return static_cast<UINT>(nDefault);
    return value;
  }
  return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  if (m_pszRegistryKey) {
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return FALSE;
    DWORD v = static_cast<DWORD>(nValue);
    LONG r = RegSetValueExW(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
  }
  CString text;
  text.Format(u"%d", nValue);
  return ::WritePrivateProfileString(lpszSection, lpszEntry, text, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  if (m_pszRegistryKey) {
    HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
    if (key) {
      DWORD type = 0, size = 0;
      LONG r = RegQueryValueExW(key, lpszEntry, nullptr, &type, nullptr, &size);
      if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // The size is in bytes and may lack a terminator, so one character is added: abc with its
        // terminator is 8 bytes and gets 5 characters. If the value grows before the second query,
        // that query fails and the default is returned.
        std::u16string buf(size / sizeof(WCHAR) + 1, u'\0');
        r = RegQueryValueExW(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size);
        RegCloseKey(key);
        if (r == ERROR_SUCCESS) {
          // Cuts the text at the first null, dropping the stored terminator and the spare
          // character.
          buf.resize(std::char_traits<char16_t>::length(buf.c_str()));
          return CString(std::move(buf));
        }
        return CString(lpszDefault);
      }
      RegCloseKey(key);
    }
    return CString(lpszDefault);
  }
  std::u16string buf(4096, u'\0');
  DWORD n = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault ? lpszDefault : u"", buf.data(),
                                      static_cast<DWORD>(buf.size()), m_pszProfileName);
  // n excludes the terminator. From an INI file at most 4095 characters come back; longer text is
  // cut.
  buf.resize(n);
  return CString(std::move(buf));
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  if (m_pszRegistryKey) {
    // A null entry deletes the whole section with its subkeys, and a null value further down
    // deletes one entry. In both cases something already missing counts as success.
    if (!lpszEntry) {
      HKEY app = GetAppRegistryKey();
      if (!app) return FALSE;
      LONG r = RegDeleteTreeW(app, lpszSection);
      RegCloseKey(app);
      return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return FALSE;
    LONG r;
    if (!lpszValue) {
      r = RegDeleteValueW(key, lpszEntry);
      if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;
    } else {
      DWORD bytes = 0;
      while (lpszValue[bytes]) ++bytes;
      // Despite its name the variable counts characters: abc gives 3, and (3 + 1) * 2 = 8 bytes
      // are stored, terminator included.
      r = RegSetValueExW(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                         (bytes + 1) * sizeof(WCHAR));
    }
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
  }
  return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

// On TRUE the caller owns *ppData and must release it with delete[]; on FALSE it is null and the
// size 0. An empty registry value still succeeds, with a non-null buffer and size 0, whereas empty
// INI text returns FALSE.
BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
  *ppData = nullptr;
  *pBytes = 0;
  if (m_pszRegistryKey) {
    HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
    if (!key) return FALSE;
    DWORD type = 0, size = 0;
    LONG r = RegQueryValueExW(key, lpszEntry, nullptr, &type, nullptr, &size);
    if (r == ERROR_SUCCESS && type == REG_BINARY) {
      *ppData = new BYTE[size ? size : 1];
      r = RegQueryValueExW(key, lpszEntry, nullptr, &type, *ppData, &size);
    }
    RegCloseKey(key);
    // The type is tested again because the value may have been replaced between the two queries.
    // If nothing was allocated, the delete acts on null and does nothing.
    if (r != ERROR_SUCCESS || type != REG_BINARY) {
      delete[] * ppData;
      *ppData = nullptr;
      return FALSE;
    }
    *pBytes = size;
    return TRUE;
  }
  // In an INI file: two letters per byte, 'A' + nibble.
  CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
  int n = text.GetLength();
  if (n == 0 || n % 2) return FALSE;
  auto* data = new BYTE[static_cast<size_t>(n / 2)];
  for (int i = 0; i < n; i += 2) {
    // The pair EP gives 4 and 15, so the byte is 4 << 4 | 15 = 0x4F. A character outside A to P
    // rejects the whole value.
    int hi = text[i] - u'A', lo = text[i + 1] - u'A';
    if (hi < 0 || hi > 15 || lo < 0 || lo > 15) {
      delete[] data;
      return FALSE;
    }
    data[i / 2] = static_cast<BYTE>(hi << 4 | lo);
  }
  *ppData = data;
  *pBytes = static_cast<UINT>(n / 2);
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes) {
  if (m_pszRegistryKey) {
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return FALSE;
    LONG r = RegSetValueExW(key, lpszEntry, 0, REG_BINARY, pData, nBytes);
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
  }
  std::u16string text;
  // The reverse of the decoding in GetProfileBinary, high nibble first: 0x4F becomes EP.
  for (UINT i = 0; i < nBytes; ++i) {
    text += static_cast<char16_t>(u'A' + (pData[i] >> 4));
    text += static_cast<char16_t>(u'A' + (pData[i] & 15));
  }
  return WriteProfileString(lpszSection, lpszEntry, text.c_str());
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  // The message map handles 16 command IDs, ID_FILE_MRU_FILE1 to +15, so further entries could not
  // be opened from the menu.
  if (nMaxMRU > 16) nMaxMRU = 16;
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (nMaxMRU != 0) {
    m_pRecentFileList = new CRecentFileList(0, u"Recent File List", u"File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
  }
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName) {
  if (m_pRecentFileList) m_pRecentFileList->Add(lpszPathName);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (!m_pRecentFileList) return FALSE;
  int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
  if (index < 0 || index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty()) return FALSE;
  // A copy, so the name holds even if opening the document reorders the list.
  CString name = (*m_pRecentFileList)[index];
  // A file that does not open leaves the list. The command still counts as handled; FALSE is only
  // for an ID with no entry behind it, so that routing can go on.
  if (!OpenDocumentFile(name)) m_pRecentFileList->Remove(index);
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (!m_pRecentFileList) {
    pCmdUI->Enable(FALSE);
    return;
  }
  m_pRecentFileList->UpdateMenu(pCmdUI);
}

void CWinApp::HideApplication() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->ShowWindow(SW_HIDE);
}

// Only a request: the main window may refuse to close, and then the program keeps running.
void CWinApp::OnAppExit() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

// ---- documents (through the document manager) --------------------------------------------------------------
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  if (!m_pDocManager) m_pDocManager = new CDocManager;
  m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  return m_pDocManager ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

// Without a document manager there is nothing to save, so the caller may go on closing.
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  if (m_pDocManager) m_pDocManager->CloseAllDocuments(bEndSession);
}

int CWinApp::GetOpenDocumentCount() { return m_pDocManager ? m_pDocManager->GetDocumentCount() : 0; }

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate) {
  // Unlike the other document functions, this one creates the manager, so a program without
  // templates can still prompt for a file name.
  if (!m_pDocManager) m_pDocManager = new CDocManager;
  return m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CWinApp::OnFileNew() {
  if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
  if (m_pDocManager) m_pDocManager->OnFileOpen();
}

// ---- CRecentFileList -----------------------------------------------------------------------------------------
CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_nSize(nSize < 0 ? 0 : nSize),
      m_arrNames(static_cast<size_t>(nSize < 0 ? 0 : nSize)),
      m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nStart(nStart),
      m_nMaxDisplayLength(nMaxDispLen) {}

void CRecentFileList::Add(LPCTSTR lpszPathName) {
  if (m_nSize == 0 || !lpszPathName || !*lpszPathName) return;
  // Copied before anything moves, since lpszPathName may point into an entry of this very list.
  CString name(lpszPathName);
  // A name not found takes the last slot, which drops the oldest. From a, b, c, adding b stops at
  // index 1 and gives b, a, c; adding d keeps index 2 and gives d, a, b.
  int found = m_nSize - 1;
  for (int i = 0; i < m_nSize; ++i) {
    if (m_arrNames[static_cast<size_t>(i)].CompareNoCase(name) == 0) {
      found = i;
      break;
    }
  }
  // Everything above the old place moves down one.
  for (int i = found; i > 0; --i) m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i - 1)];
  m_arrNames[0] = name;
}

// Closing the gap keeps the used entries together at the front, which UpdateMenu relies on when it
// stops at the first empty one.
void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  for (int i = nIndex; i < m_nSize - 1; ++i)
    m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i + 1)];
  m_arrNames[static_cast<size_t>(m_nSize - 1)].Empty();
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const {
  if (nIndex < 0 || nIndex >= m_nSize) return FALSE;
  const CString& path = m_arrNames[static_cast<size_t>(nIndex)];
  if (path.IsEmpty()) return FALSE;
  // A file in the current folder shows without it.
  if (lpszCurDir && nCurDir > 0 && path.GetLength() > nCurDir &&
      path.Left(nCurDir).CompareNoCase(CString(lpszCurDir, nCurDir)) == 0 &&
      CString(path.Mid(nCurDir)).Find(u'/') <= 0) {
    strName = path.Mid(nCurDir);
    if (strName[0] == u'/') strName = strName.Mid(1);
    return TRUE;
  }
  strName = path;
  if (m_nMaxDisplayLength > 0 && path.GetLength() > m_nMaxDisplayLength) {
    // Abbreviate as "first folder/.../file".
    int last = path.ReverseFind(u'/');
    CString file = path.Mid(last + 1);
    // The search skips a leading slash, so the first folder is found and not the root. For
    // /home/user/docs/report.txt and a limit of 20, the head is /home/, and 6 + 4 + 10 = 20 still
    // fits: /home/.../report.txt. With a limit of 19 only report.txt is shown; the file name
    // itself is not cut.
    int first = path.Find(u'/', path[0] == u'/' ? 1 : 0);
    CString head = first > 0 ? path.Left(first + 1) : CString();
    if (bAtLeastName && file.GetLength() >= m_nMaxDisplayLength) strName = file;
    else if (head.GetLength() + 4 + file.GetLength() <= m_nMaxDisplayLength) strName = head + u".../" + file;
    else strName = file;
  }
  return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* menu = pCmdUI->m_pMenu;
  // The item's own text is remembered before file names first replace it, so that it can return
  // when the list becomes empty.
  if (m_strOriginal.IsEmpty() && menu) menu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
  if (m_arrNames.empty() || m_arrNames[0].IsEmpty()) {
    // An empty list shows the original item, disabled.
    if (!m_strOriginal.IsEmpty()) pCmdUI->SetText(m_strOriginal);
    pCmdUI->Enable(FALSE);
    return;
  }
  if (!menu) return;
  // Removes the placeholder or the entries of the previous update by ID, so repeated updates do
  // not pile up items.
  for (int i = 0; i < m_nSize; ++i) menu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
  for (int i = 0; i < m_nSize; ++i) {
    CString name;
    if (!GetDisplayName(name, i, nullptr, 0)) break;
    // '&' in a file name must not become a mnemonic.
    name.Replace(u"&", u"&&");
    CString item;
    // The digit is the mnemonic, so it wraps: with m_nStart 0 the first entry shows 1, the tenth 0
    // and the eleventh 1 again.
    item.Format(u"&%d %s", (i + 1 + static_cast<int>(m_nStart)) % 10, static_cast<LPCTSTR>(name));
    // Position and ID advance together, so entry i gets the first ID plus i, from which
    // OnOpenRecentFile works back to the index.
    menu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, item);
  }
  // Steps back to the last item inserted, because the loop that updates the menu moves on by one
  // itself. It also needs the new item count, and the flag set below tells it that the item was
  // handled and must not be disabled.
  pCmdUI->m_nIndex--;
  pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
  pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    // Slot 0 is read from File1 when the format is File%d. A missing entry gives an empty name,
    // which marks an unused slot.
    m_arrNames[static_cast<size_t>(i)] = app->GetProfileString(m_strSectionName, entry, u"");
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // The section is rewritten whole so that names dropped from the list go.
  app->WriteProfileString(m_strSectionName, nullptr, nullptr);
  for (int i = 0; i < m_nSize; ++i) {
    const CString& name = m_arrNames[static_cast<size_t>(i)];
    // An empty slot needs no entry, since ReadList turns a missing one into an empty name.
    if (name.IsEmpty()) continue;
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    app->WriteProfileString(m_strSectionName, entry, name);
  }
}
