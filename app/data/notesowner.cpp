#include "app/data/notesowner.h"

#include <sys/stat.h>

#include <charconv>
#include <string>

#include "platform/base/utf.h"

std::optional<FileId> FileIdOf(const CString& path) {
  struct stat status {};
  if (stat(ToUtf8(path).c_str(), &status) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

CString FileIdText(const FileId& file) {
  return FromUtf8(std::to_string(file.device) + ":" + std::to_string(file.inode));
}

std::optional<FileId> FileIdFromText(const CString& text) {
  const std::string bytes = ToUtf8(text);
  const size_t colon = bytes.find(':');
  if (colon == std::string::npos) return std::nullopt;
  FileId file;
  const char* end = bytes.data() + bytes.size();
  const auto device = std::from_chars(bytes.data(), bytes.data() + colon, file.device);
  const auto inode = std::from_chars(bytes.data() + colon + 1, end, file.inode);
  if (colon == 0 || device.ec != std::errc() || device.ptr != bytes.data() + colon || inode.ec != std::errc() ||
      inode.ptr != end || inode.ptr == bytes.data() + colon + 1)
    return std::nullopt;
  return file;
}

NotesOwner WhoseNotes(const NotesFacts& facts) {
  const bool sameFile = facts.file && facts.usedFile && *facts.file == *facts.usedFile;
  // Used here before, or moved here: a rename keeps the file.
  if (facts.usedHere || sameFile) return NotesOwner::kItsIdentity;
  if (facts.identityHasHistory) {
    // The record of where they were used is lost, and this place last held
    // this identity: the database in its place.
    if (!facts.usedFromKnown && facts.seenHere == facts.identity) return NotesOwner::kItsIdentity;
    // Used from another file: this one is a copy (whether or not its
    // original lives on where it was), or moved in a way that made a new
    // file. Taking the notes could silence this file's own reminders;
    // starting afresh at worst texts again what the service holds.
    return NotesOwner::kNewIdentity;
  }
  // No history of its own: the file here, overwritten in its place by a
  // backup from before identities (the one case that gives it an identity
  // at this open), is the database whose notes were last used here. Only
  // the same file, and never one this open made: a new database made where
  // one was moved away from or deleted may get the freed inode. A file that
  // came with an identity the settings never saw (another settings'
  // database copied in, a re-stamp by another tool) cannot be told from a
  // stranger and starts afresh.
  // So is the file put back from a backup made before it took the
  // identity last seen here in place of the one it carries again.
  const bool fromBeforeItsIdentity =
      facts.identityMadeAtThisOpen || (facts.seenHereReplaced != 0 && facts.seenHereReplaced == facts.identity);
  if (fromBeforeItsIdentity && !facts.fileMadeAtThisOpen && facts.seenHere != 0 &&
      facts.seenHere != facts.identity && facts.seenHereUsedHere && facts.file && facts.seenHereFile &&
      *facts.file == *facts.seenHereFile)
    return NotesOwner::kTakesOverThePlace;
  // First used. An identity just made is this file's alone; one the
  // settings never saw may be shared with copies of the file started
  // beside it (settings made anew, or not told where each was used), so
  // the file takes one of its own, which costs nothing: it has no notes.
  if (facts.identityMadeAtThisOpen || facts.seenHere == facts.identity) return NotesOwner::kItsIdentity;
  return NotesOwner::kNewIdentity;
}
