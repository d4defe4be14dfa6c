// CDataStore: the organiser's one gateway to its database, "qty.tgd" in the
// program's folder.
//
// It creates the file and its tables on first start, keeps one connection
// open for the life of the process and runs the callers' SQL: execute a
// statement, insert a row and read back its new key, open the caller's
// recordset on a query, read one integer. Each of these runs in its own
// transaction. A database error rolls the transaction back and is shown to
// the user in a message box captioned "Prompt"; the operation then returns
// a failure the caller may test (0; see each operation).
//
// Text values reach a statement in one of two ways only: bound to `?`
// markers through the parameter forms below (TextValue() for text), or as
// Quote() joined into the statement with CString concatenation. Never splice
// text between apostrophes yourself, and never format text into a statement
// with "%s": formatting stops at the first zero unit, which enciphered work
// names can hold, and the cut statement would succeed with half the name.
// Bound values are converted for their column exactly as literals are.
//
// Without an open connection the operations refuse before they begin a
// transaction and return 0. The user is told once that the database is not
// open, not once per statement; when opening it already failed with a
// message, that message was the one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "app/data/notesowner.h"
#include "platform/ado/ado.h"
#include "platform/base/cstring.h"

// What a database error says: its description, or when it carries none
// (a conversion that failed) the system's text for its code; never empty.
CString ComErrorText(const _com_error& e);

class CDataStore {
 public:
  CDataStore();
  ~CDataStore();
  CDataStore(const CDataStore&) = delete;
  CDataStore& operator=(const CDataStore&) = delete;

  // ---- opening and closing ------------------------------------------------------------------
  // 1: the file was missing and has just been created with its tables and
  // opened; 2: the existing file was opened (when the disk is full or the
  // folder, the file or a side file of it is read-only, read-only, and the
  // user is told which);
  // 0: creating or opening failed (shown under
  // "Prompt"). Another program's lock is waited for a few seconds; one held
  // longer is not shown here: HeldByAnotherProgram() tells the caller.
  int OpenDatabase();
  // Builds the whole file with its eight tables beside the final name
  // ("qty.tgd.new") and renames it into place, so that a start killed on the
  // way leaves no file or a whole one. 1 created; 0 the file already exists
  // ("<path> is exist!"); -1 a database error (each failing CREATE TABLE is
  // shown, naming its table, and no file is put in place) or a data folder
  // that cannot hold the file (told as such: FolderTrouble()).
  int CreateDatabaseFile();
  // 1 when the table pass ran (a failing CREATE TABLE is shown and the pass
  // goes on); 0 when the catalog, the connection or the table list failed.
  int CreateMissingTables();
  // Makes the data folder when it is missing (only it: a missing parent
  // means a wrong path, not a folder to make). False when it is missing and
  // cannot be made or something else stands at its name: the user is told
  // which folder and why, and FolderTrouble() says so.
  bool MakeFolder();
  // Why the data folder cannot hold the database file (it is missing and
  // cannot be made, is no folder, or takes no new file): the system's error
  // number, told once by MakeFolder or CreateDatabaseFile; 0 when none was found.
  int FolderTrouble() const { return m_folderTrouble; }
  // Closes the store's recordset and connection. Always 1.
  int CloseDatabase();
  // Whether the connection is open.
  bool IsOpen() const;
  // For a command the user gave that needs the database while it is not
  // open: tells why, in the words the failed open used (the not-open text
  // when it used none), each time. Nothing when it is open.
  void TellNotOpen();
  // Whether the open connection is read-only for the rest of the session
  // (the start said why): every change will be refused alike.
  bool IsReadOnly() const;
  // Whether another program holds the file locked past the lock wait: the
  // last OpenDatabase failed for it, or the open connection cannot begin a
  // transaction (every read and save would fail alike) until it lets go.
  // Shows nothing.
  bool HeldByAnotherProgram();
  // Whether the last failure shown by an operation was another program's
  // lock: the same change may pass once it lets go, so what was typed is
  // worth keeping. False after any other failure (the change itself was
  // refused, or the file is read-only).
  bool LastFailureWasHeld() const { return m_lastFailureHeld; }
  // Whether the file carries Pravenor's application id: a file this program
  // made. Another program's database is never written unless the user
  // changes what it holds: not its header, not an index.
  bool IsOwnFile() const { return IsOpen() && m_ownFile; }
  // The number an own file keeps in its header's user version that names
  // it wherever its folder is moved or renamed: made at random, never 0,
  // at the first open that may write it. 0 for another program's file
  // (whatever its user version), for an own file without one that cannot
  // take one now (read-only), and when not open. What is kept about the
  // database outside it (the text-message notes) is keyed by it.
  std::uint32_t Identity() const { return IsOpen() ? m_identity : 0; }
  // The identity the file at m_databasePath keeps in its header, read from
  // the disk without a connection, so also while another program holds the
  // file under its lock (and the store is not open): as Identity() would
  // find it, but before any open gives a file without one its own, and
  // before the first use of the notes tells a copy. 0 for no file, another
  // program's, and one without an identity.
  std::uint32_t IdentityInFile() const;
  // Whether this open gave the file its identity: it had none (a new file,
  // one made before identities or restored from a backup of one), so no
  // other file carries it.
  bool IdentityMadeAtOpen() const { return IsOpen() && m_identityMadeAtOpen; }
  // Whether the open file is the one this store made (none was there): a
  // new database, which holds nothing of a file that stood at its path
  // before, whatever inode the file system gave it.
  bool FileMadeAtOpen() const;
  // A copy of a database (or a file that cannot be told from one), used
  // apart from it from now on (WhoseNotes, notesowner.h): an own file that
  // may be written gets a new identity of its own, returned; otherwise 0, and Identity() answers 0 for the rest of
  // the session (what is kept about it is then keyed by its path).
  std::uint32_t TakeIdentityOfItsOwn();
  // Whether the identity of this open was checked against what is kept
  // about databases outside them (the notes' first use does it, once).
  bool IdentityConfirmed() const { return IsOpen() && m_identityConfirmed; }
  void ConfirmIdentity() { m_identityConfirmed = true; }
  // While on, a failure already shown is not shown again (the start-up's
  // reads: with the file held by another program each fails alike, and the
  // user is told once). Switching it off forgets what was shown.
  void SetEachFailureShownOnce(bool once);
  // While off, a failure for another program's lock is not shown (the
  // caller keeps what was typed and tells it later); LastFailureWasHeld
  // still says so. Other failures are shown as ever.
  void SetHeldFailureShown(bool shown) { m_heldFailureShown = shown; }
  bool HeldFailureShown() const { return m_heldFailureShown; }

  // ---- statements and queries ----------------------------------------------------------------
  // 1 on success, 0 on failure (the error has been shown and the
  // transaction rolled back; nothing changed).
  int ExecuteSql(CString sql);
  int ExecuteSql(CString sql, std::initializer_list<_variant_t> values);
  // The same, for UPDATE statements.
  int ExecuteUpdate(CString sql);
  int ExecuteUpdate(CString sql, std::initializer_list<_variant_t> values);
  // Runs the INSERT and then the max-id query ("select max(taid) from task")
  // in one transaction and returns the new key; 0 on failure (no COUNTER
  // key is 0), with the INSERT undone. m_recordset keeps the max-id result.
  int InsertAndGetMaxId(CString insertSql, CString maxIdSql);
  int InsertAndGetMaxId(CString insertSql, CString maxIdSql, std::initializer_list<_variant_t> values);
  // Opens the caller's recordset (made from "ADODB.Recordset") on the query
  // with a client-side dynamic cursor. 1 on success; 0 on failure, the
  // recordset then left closed. The caller walks and closes it.
  int OpenRecordset(CString sql, _RecordsetPtr recordset);
  int OpenRecordset(CString sql, std::initializer_list<_variant_t> values, _RecordsetPtr recordset);
  // The same with a forward-only, read-only cursor: the rows are read once,
  // front to back, straight from the database instead of being copied
  // first (the tree fills walk tens of thousands of rows once).
  int OpenForwardRecordset(CString sql, _RecordsetPtr recordset);
  int OpenForwardRecordset(CString sql, std::initializer_list<_variant_t> values, _RecordsetPtr recordset);
  // The same, read outside a transaction: no write lock is taken, so
  // another program's write transaction (BEGIN IMMEDIATE) does not hold it
  // up; what that one has not committed is not seen. The rows are copied
  // as the recordset opens.
  int ReadRecordset(CString sql, _RecordsetPtr recordset);
  int ReadRecordset(CString sql, std::initializer_list<_variant_t> values, _RecordsetPtr recordset);
  // Column 0 of the first row as an integer, 0 when NULL. On failure 0 and
  // *succeeded (when given) false.
  int QueryScalarInt(CString sql, bool* succeeded = nullptr);
  int QueryScalarInt(CString sql, std::initializer_list<_variant_t> values, bool* succeeded = nullptr);

  // One statement of ExecuteTogether, with the values of its `?` markers.
  struct Statement {
    // Implicit: a statement without values is its text.
    Statement(CString text) : sql(std::move(text)) {}  // NOLINT(google-explicit-constructor)
    Statement(const char16_t* text) : sql(text) {}     // NOLINT(google-explicit-constructor)
    Statement(CString text, std::initializer_list<_variant_t> params) : sql(std::move(text)), values(params) {}
    Statement(const char16_t* text, std::initializer_list<_variant_t> params) : sql(text), values(params) {}
    CString sql;
    std::vector<_variant_t> values;
  };
  // Runs the statements in order in one transaction: all of them take
  // effect or none does. 1 on success; on the first failure the transaction
  // is rolled back, its error shown once under "Prompt", and 0 returned.
  int ExecuteTogether(const std::vector<Statement>& statements);

  // A row and the rows that hang on it, in one transaction: runs `insert`,
  // reads its new key with `maxIdSql`, then each of `dependents` with the
  // new key bound to its last `?` marker. The new key; 0 on failure, with
  // nothing stored (shown once under "Prompt").
  int InsertWithDependents(const Statement& insert, CString maxIdSql, const std::vector<Statement>& dependents);

  // ---- safe text values ------------------------------------------------------------------------
  // `text` as a Jet literal: between apostrophes, each apostrophe doubled.
  static CString Quote(const CString& text);
  // `text` as a VT_BSTR value for the parameter forms, every unit kept.
  static _variant_t TextValue(const CString& text);

  // Steps finite repeating reminders forward before today's reminder list
  // is built; defined with the reminder engine.
  void ScanRepeatingReminders();

  // ---- state (read by the callers) -----------------------------------------------------------
  CString m_databasePath;      // "<program folder>/qty.tgd"
  CString m_connectionString;  // "Provider=...;Data Source=" + m_databasePath
  _ConnectionPtr m_connection;
  _RecordsetPtr m_recordset;  // the last max-id or scalar query's result
  _CatalogPtr m_catalog;
  _variant_t m_recordsAffected;

 private:
  template <class Body>
  int RunInTransaction(Body&& body);
  // Opens m_connection on the file and makes a new m_recordset.
  void OpenConnection();
  // Reads the header of the file just opened: whether it is ours, and its
  // identity (an own file that may be written and has none is given one).
  void TakeIdentity();
  // Writes a new random identity into an own file that may be written; 0
  // when it cannot.
  std::uint32_t StampNewIdentity();
  // Makes the indexes of kSchemaIndexes that are missing. A file opened
  // read-only or lacking a table keeps what it has, without a word: the
  // indexes only make reads faster.
  void EnsureTaskIndexes();
  // Where the file is built before it is renamed into place, and the removal
  // of what a killed start left there.
  CString BuildingPath() const;
  void RemoveBuilding() const;
  // Tells which data folder cannot hold the file and why (`error`, the
  // system's reason), and keeps it for FolderTrouble().
  void ReportFolderTrouble(int error);
  _RecordsetPtr Execute(const CString& sql, const _variant_t* values, long count);
  int OpenRecordsetWith(const CString& sql, const _variant_t* values, long count, _RecordsetPtr recordset,
                        bool forwardOnly = false);
  int QueryScalarIntWith(const CString& sql, const _variant_t* values, long count, bool* succeeded);
  int ReadRecordsetWith(const CString& sql, const _variant_t* values, long count, _RecordsetPtr recordset);
  // Refusal without a connection: tells the user once.
  void ReportNotOpen();
  // A connection opened read-only says why (m_readOnlyReason); the user is told.
  void ReportOpenWarning();
  // A failure to create or open the file: the first one of a row is shown,
  // the ones that follow from it are not.
  void ReportOpenFailure(const CString& text, const CString& caption, UINT type);

  // A statement's failure: shown under "Prompt", unless shown already while
  // SetEachFailureShownOnce is on.
  void ShowFailure(const _com_error& e);

  bool m_openFailureShown = false;
  // What the last failed open or creation told, for TellNotOpen.
  CString m_openFailureText, m_openFailureCaption;
  UINT m_openFailureType = 0;
  int m_folderTrouble = 0;
  bool m_lastFailureHeld = false;
  // The last open failed because another program held the file.
  bool m_openHeldElsewhere = false;
  // Why the open connection is read-only; empty when it may be written.
  CString m_readOnlyReason;
  std::uint32_t m_identity = 0;
  bool m_ownFile = false;
  bool m_identityConfirmed = false;
  bool m_identityMadeAtOpen = false;
  std::optional<FileId> m_fileMade;  // the file CreateDatabaseFile put in place
  bool m_eachFailureOnce = false;
  bool m_heldFailureShown = true;
  std::vector<CString> m_failuresShown;
};
