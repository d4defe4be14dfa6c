// Whose notes a database file takes: what is kept about a database outside
// it (the text-message notes) is keyed by the identity in the file's
// header, and a header alone cannot tell a copy of a database from the
// database moved. The file system can: a rename keeps the file's device and
// inode, a copy does not. So where a database's notes were last used is
// recorded with the file that was there (FileId), and the next use of the
// same identity decides from it.
//
// The decision is made from facts only (WhoseNotes); the caller reads them
// from the file and from the records kept beside the notes, and writes the
// records again afterwards. Where the facts cannot tell, the file starts
// afresh: a text sent twice is better than one never sent.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/cstring.h"

// A file as the file system knows it, whatever its path.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// The file at `path` now (links followed); none when it cannot be read.
std::optional<FileId> FileIdOf(const CString& path);
// How a FileId is kept as text ("<device>:<inode>", decimal), and read
// back; none when the text is not one.
CString FileIdText(const FileId& file);
std::optional<FileId> FileIdFromText(const CString& text);

// What is known when a database file first uses its notes.
struct NotesFacts {
  // The file: the identity in its header (never 0 here), whether this open
  // just gave it that identity (it had none: a new file, one made before
  // identities or restored from a backup of one), whether this open made
  // the file itself (none was there), and the file now.
  std::uint32_t identity = 0;
  bool identityMadeAtThisOpen = false;
  bool fileMadeAtThisOpen = false;
  std::optional<FileId> file;

  // What is kept about its identity: whether anything is (notes, or a
  // record of where they were used), whether they were last used from this
  // place, and the file they were last used from.
  bool identityHasHistory = false;
  bool usedFromKnown = false;
  bool usedHere = false;
  std::optional<FileId> usedFile;

  // The identity last seen in the file at this place (0: none), whether
  // that identity's notes were last used from this place, and from which
  // file.
  std::uint32_t seenHere = 0;
  bool seenHereUsedHere = false;
  std::optional<FileId> seenHereFile;
  // The identity the file carried before it took `seenHere` of its own
  // (0: none recorded; it had none, or was given it at its first open).
  std::uint32_t seenHereReplaced = 0;
};

enum class NotesOwner {
  // The notes of its own identity: used here before, moved here (the same
  // file), or first used.
  kItsIdentity,
  // Its identity's and those of the identity last seen here: the same
  // file overwritten in its place by a backup made before identities,
  // which this open gave an identity, or before the file took an identity
  // of its own in place of the one it carries again.
  kTakesOverThePlace,
  // None: a copy of a database whose notes were used from another file, or
  // a file that cannot be told from one. It takes an identity of its own.
  kNewIdentity,
};

NotesOwner WhoseNotes(const NotesFacts& facts);
