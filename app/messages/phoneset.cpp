/*
 * Runs the settings dialog on its own copy of the main frame's settings: OnInitDialog fills the
 * members and controls from the frame, and OnOK validates, copies them back and saves. Leaving
 * without OK therefore keeps the frame as it was. The balance query and the test message read the
 * controls directly, so they use the account as typed, before it is saved.
 */
#include "app/messages/phoneset.h"

#include "app/messages/httpurl.h"
#include "app/messages/messageids.h"
#include "platform/framework/afxapp.h"
#include "platform/shell/shellapi.h"

// OnOK has no entry here: it overrides a virtual that the framework calls for the OK button.
BEGIN_MESSAGE_MAP(CPHONESET, CDialogEx)
ON_BN_CLICKED(IDC_PHONESET_USEMESSAGE, OnUseMessage)
ON_BN_CLICKED(IDC_PHONESET_BALANCE, QueryMessageBalance)
ON_BN_CLICKED(IDC_PHONESET_SENDTEST, OnSendTest)
ON_BN_CLICKED(IDC_PHONESET_REQUESTACCOUNT, OnRequestAccount)
END_MESSAGE_MAP()

CPHONESET::CPHONESET(CMessageSettings& frameSettings, CWnd* pParent)
    : CDialogEx(IDD_PHONESET, pParent), m_frame(frameSettings) {}

BOOL CPHONESET::OnInitDialog() {
  CDialogEx::OnInitDialog();
  CheckDlgButton(IDC_PHONESET_USEMESSAGE, BST_CHECKED);
  // Always the frame's current values, not what the registry holds.
  m_useMessage = m_frame.m_useMessage;
  // No control shows this value; it is carried through so that OnOK hands it back unchanged.
  m_tongDao = m_frame.m_tongDao;
  m_userName = m_frame.m_userName;
  m_userPwd = m_frame.m_userPwd;
  m_phoneNo = m_frame.m_phoneNo;
  m_runSend = m_frame.m_runSend;
  m_quitSend = m_frame.m_quitSend;
  m_day = m_frame.m_day;
  m_houZhui = m_frame.m_houZhui;
  // Moves the members into the controls, so it has to follow the copies above and precede
  // OnUseMessage, which reads the check box.
  UpdateData(FALSE);
  OnUseMessage();
  return TRUE;
}

void CPHONESET::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_PHONESET_USEMESSAGE, m_useMessage);
  DDX_Text(pDX, IDC_PHONESET_USERNAME, m_userName);
  DDX_Text(pDX, IDC_PHONESET_PASSWORD, m_userPwd);
  DDX_Text(pDX, IDC_PHONESET_PHONE, m_phoneNo);
  // Has to come directly after the exchange of the phone edit, the control it reports on. More
  // than 12 characters make UpdateData(TRUE) fail, and OnOK then leaves the dialog open with the
  // frame untouched.
  DDV_MaxChars(pDX, m_phoneNo, 12);
  DDX_Check(pDX, IDC_PHONESET_RUNSEND, m_runSend);
  DDX_Check(pDX, IDC_PHONESET_QUITSEND, m_quitSend);
  DDX_CBString(pDX, IDC_PHONESET_DAYS, m_day);
  DDX_Text(pDX, IDC_PHONESET_SUFFIX, m_houZhui);
}

// Goes by the check box, not m_useMessage, because a click does not update the member until the
// next UpdateData(TRUE).
void CPHONESET::OnUseMessage() {
  // With messages off no text goes out; the balance can still be asked
  // for, with the account as it stands in the (disabled) edits.
  const BOOL on = IsDlgButtonChecked(IDC_PHONESET_USEMESSAGE) == BST_CHECKED;
  for (int id :
       {IDC_PHONESET_USERNAME, IDC_PHONESET_PASSWORD, IDC_PHONESET_PHONE, IDC_PHONESET_SENDTEST, IDC_PHONESET_TESTTEXT})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
}

void CPHONESET::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_frame.m_useMessage = m_useMessage;
  m_frame.m_tongDao = m_tongDao;
  m_frame.m_userName = m_userName;
  m_frame.m_userPwd = m_userPwd;
  m_frame.m_phoneNo = m_phoneNo;
  m_frame.m_runSend = m_runSend;
  m_frame.m_quitSend = m_quitSend;
  m_frame.m_day = m_day;
  // An emptied suffix falls back to the default, so the frame never receives an empty one from
  // here.
  m_frame.m_houZhui = m_houZhui.IsEmpty() ? CString(CMessageSettings::kDefaultSuffix) : m_houZhui;
  m_frame.Save();
  EndDialog(IDOK);
}

// Reads into locals without UpdateData, so the phone's length check does not run and the members
// stay as they are. The call returns once the reply is in or the request has failed.
void CPHONESET::QueryMessageBalance() {
  CString userName, password, phone;
  GetDlgItemText(IDC_PHONESET_USERNAME, userName);
  GetDlgItemText(IDC_PHONESET_PASSWORD, password);
  GetDlgItemText(IDC_PHONESET_PHONE, phone);
  CHttpUrl client;
  const CString reply = client.QueryBalance(userName, password, phone);
  if (client.LastRequestFailed()) {
    // No answer (refused, timed out, an error status): the label keeps its
    // text, and the user is told once, as an empty test message is.
    MessageBox(kServiceUnreachableText, AfxGetAppName(), MB_OK);
    return;
  }
  SetDlgItemText(IDC_PHONESET_BALANCETEXT, (CString(kBalanceCaption) + reply).GetString());
}

void CPHONESET::OnSendTest() {
  if (IsDlgButtonChecked(IDC_PHONESET_USEMESSAGE) != BST_CHECKED) return;
  CString text;
  GetDlgItemText(IDC_PHONESET_TESTTEXT, text);
  if (text.IsEmpty()) {
    MessageBox(kEmptyTestText, AfxGetAppName(), MB_OK);
    return;
  }
  // Overwrites the dialog's members, not the frame's; OnOK reads the controls again anyway. The
  // text goes out as typed, without the suffix.
  GetDlgItemText(IDC_PHONESET_USERNAME, m_userName);
  GetDlgItemText(IDC_PHONESET_PASSWORD, m_userPwd);
  GetDlgItemText(IDC_PHONESET_PHONE, m_phoneNo);
  CHttpUrl client;
  client.SendTextMessage(m_userName, m_userPwd, m_phoneNo, text);
}

// Loads the service settings at the click, so the page follows the address stored at that moment.
// BaseUrl has no path, hence the added slash.
void CPHONESET::OnRequestAccount() {
  // The service's own page, in the user's browser.
  const CString page = SmsServiceSettings::Load().BaseUrl() + u"/";
  ShellExecuteW(m_hWnd, u"open", page.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}
