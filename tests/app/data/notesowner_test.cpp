// Whose notes a database file takes, from what the file system and the
// records beside the notes say: a rename keeps the file, a copy does not;
// a place's notes pass only to a file whose identity has no history of its
// own and was made at this open in a file this open did not make; where it
// cannot be told the file starts afresh.
#include "app/data/notesowner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/base/utf.h"
#include "tests/support/temp_home.h"

namespace {

constexpr std::uint32_t kA = 0x0000000a, kB = 0x0000000b, kSeven = 7, kMade = 0x12345678;
constexpr FileId kFileA{2049, 11}, kFileB{2049, 12}, kFileQ{2049, 13}, kOtherDisk{2065, 11};

// The facts of a file whose identity's notes were last used from `usedHere`
// (this place) or elsewhere, from the file `usedFile`.
NotesFacts Used(std::uint32_t identity, FileId now, bool usedHere, std::optional<FileId> usedFile,
                std::uint32_t seenHere = 0) {
  NotesFacts facts;
  facts.identity = identity;
  facts.file = now;
  facts.identityHasHistory = true;
  facts.usedFromKnown = true;
  facts.usedHere = usedHere;
  facts.usedFile = usedFile;
  facts.seenHere = seenHere;
  return facts;
}

// Two files that exchanged places: this one's identity was last used from
// this very file at the other place; the identity last seen here was last
// used here, from the other file.
NotesFacts Exchanged(std::uint32_t identity, FileId now, std::uint32_t seenHere, FileId seenHereFile) {
  NotesFacts facts = Used(identity, now, false, now, seenHere);
  facts.seenHereUsedHere = true;
  facts.seenHereFile = seenHereFile;
  return facts;
}

// A file whose identity the settings never saw, at a place that last held
// `seenHere`, whose notes were last used here from `seenHereFile`; the
// file made by this open when `fileMade`.
NotesFacts Unseen(std::uint32_t identity, FileId now, bool madeAtThisOpen, std::uint32_t seenHere = 0,
                  std::optional<FileId> seenHereFile = std::nullopt, bool fileMade = false) {
  NotesFacts facts;
  facts.identity = identity;
  facts.identityMadeAtThisOpen = madeAtThisOpen;
  facts.fileMadeAtThisOpen = fileMade;
  facts.file = now;
  facts.seenHere = seenHere;
  facts.seenHereUsedHere = seenHere != 0;
  facts.seenHereFile = seenHereFile;
  return facts;
}

// A file whose identity the settings never saw, where the identity last
// seen here was taken in place of `replaced`.
NotesFacts Replaced(std::uint32_t identity, FileId now, std::uint32_t seenHere, FileId seenHereFile,
                    std::uint32_t replaced) {
  NotesFacts facts = Unseen(identity, now, false, seenHere, seenHereFile);
  facts.seenHereReplaced = replaced;
  return facts;
}

// Notes kept, the record of where they were used lost with a damaged line.
NotesFacts UsedFromLost(std::uint32_t identity, FileId now, std::optional<FileId> usedFile, std::uint32_t seenHere) {
  NotesFacts facts = Used(identity, now, false, usedFile, seenHere);
  facts.usedFromKnown = false;
  return facts;
}

TEST(WhoseNotes, EachFileTakesItsOwnDatabasesNotesOrStartsAfresh) {
  struct Case {
    const char* what;
    NotesFacts facts;
    NotesOwner owner;
  };
  const Case cases[] = {
      {"used again in its place", Used(kA, kFileA, true, kFileA, kA), NotesOwner::kItsIdentity},
      {"used in its place, the file replaced (restored from a backup of its own)", Used(kA, kFileQ, true, kFileA, kA),
       NotesOwner::kItsIdentity},
      {"moved (its folder renamed)", Used(kA, kFileA, false, kFileA), NotesOwner::kItsIdentity},
      {"copied, the original used where it was", Used(kA, kFileQ, false, kFileA), NotesOwner::kNewIdentity},
      // Two files that exchanged places: each keeps its own, and the notes
      // of the identity last seen at its place pass to neither.
      {"exchanged: B where A was", Exchanged(kB, kFileB, kA, kFileA), NotesOwner::kItsIdentity},
      {"exchanged: A where B was", Exchanged(kA, kFileA, kB, kFileB), NotesOwner::kItsIdentity},
      // P copied to Q, then P's folder renamed to P2: each in either order.
      {"the copy of a renamed original", Used(kA, kFileQ, false, kFileA), NotesOwner::kNewIdentity},
      {"the renamed original", Used(kA, kFileA, false, kFileA), NotesOwner::kItsIdentity},
      {"copied to another disk, the original gone: cannot be told", Used(kA, kOtherDisk, false, kFileA),
       NotesOwner::kNewIdentity},
      // Settings of the version before this one recorded no file.
      {"older settings, used in its place", Used(kA, kFileA, true, std::nullopt, kA), NotesOwner::kItsIdentity},
      {"older settings, used elsewhere: cannot be told", Used(kA, kFileQ, false, std::nullopt),
       NotesOwner::kNewIdentity},
      // Settings that never saw the identity (made anew, a new user's): the
      // copies started together each take one of their own.
      {"settings never saw it: P", Unseen(kA, kFileA, false), NotesOwner::kNewIdentity},
      {"settings never saw it: Q", Unseen(kA, kFileQ, false), NotesOwner::kNewIdentity},
      {"a new database", Unseen(kMade, kFileA, true), NotesOwner::kItsIdentity},
      {"a new database where another was moved away from", Unseen(kMade, kFileQ, true, kA, kFileA),
       NotesOwner::kItsIdentity},
      // The file system may give a new file the inode of one just deleted.
      {"a new database made where one was deleted, on its freed inode", Unseen(kMade, kFileA, true, kA, kFileA, true),
       NotesOwner::kItsIdentity},
      // The same file under a new identity with no history of its own: only
      // one this open gave an identity is the database that was there.
      {"another settings' database copied over it (cp keeps the file), or re-stamped in its place by another tool",
       Unseen(kSeven, kFileA, false, kA, kFileA), NotesOwner::kNewIdentity},
      {"overwritten in its place by a backup made before identities", Unseen(kMade, kFileA, true, kA, kFileA),
       NotesOwner::kTakesOverThePlace},
      {"a backup before identities put in its place as a new file: cannot be told",
       Unseen(kMade, kFileQ, true, kA, kFileA), NotesOwner::kItsIdentity},
      {"re-stamped where the settings recorded no file: cannot be told", Unseen(kSeven, kFileA, false, kA),
       NotesOwner::kNewIdentity},
      // Or the one the file carried before it took the identity last seen
      // here: a backup from before put back in its place.
      {"overwritten in its place by a backup made before it took its own", Replaced(kSeven, kFileA, kA, kFileA, kSeven),
       NotesOwner::kTakesOverThePlace},
      {"an identity it never carried, the one seen here replaced another", Replaced(kSeven, kFileA, kA, kFileA, kB),
       NotesOwner::kNewIdentity},
      {"the identity it carried before, as a new file: cannot be told", Replaced(kSeven, kFileQ, kA, kFileA, kSeven),
       NotesOwner::kNewIdentity},
      // A UsedFrom line lost from the settings file.
      {"UsedFrom lost, the original", UsedFromLost(kA, kFileA, kFileA, kA), NotesOwner::kItsIdentity},
      {"UsedFrom and UsedFile lost, the original", UsedFromLost(kA, kFileA, std::nullopt, kA),
       NotesOwner::kItsIdentity},
      {"UsedFrom lost, a copy", UsedFromLost(kA, kFileQ, kFileA, 0), NotesOwner::kNewIdentity},
      {"UsedFrom and UsedFile lost, a copy", UsedFromLost(kA, kFileQ, std::nullopt, 0), NotesOwner::kNewIdentity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WhoseNotes(c.facts), c.owner);
  }
}

// What the decision rests on, from the file system: a rename keeps a
// file's device and inode, a copy does not; the text form reads back, and
// a damaged one reads as none.
TEST(WhoseNotes, ARenameKeepsTheFileACopyDoesNot) {
  pvtest::TempFolder folder("pv-file-id");
  const std::string original = folder.File("qty.tgd"), renamed = folder.File("renamed.tgd"),
                    copy = folder.File("copy.tgd");
  {
    std::FILE* made = std::fopen(original.c_str(), "wb");
    ASSERT_NE(made, nullptr);
    std::fputs("x", made);
    std::fclose(made);
  }
  const std::optional<FileId> before = FileIdOf(FromUtf8(original));
  ASSERT_TRUE(before);
  std::filesystem::rename(original, renamed);
  std::filesystem::copy_file(renamed, copy);
  EXPECT_EQ(FileIdOf(FromUtf8(renamed)), before);
  EXPECT_NE(FileIdOf(FromUtf8(copy)), before);
  EXPECT_FALSE(FileIdOf(FromUtf8(original)));

  EXPECT_EQ(FileIdFromText(FileIdText(*before)), before);
  for (const char16_t* damaged : {u"", u"12", u":5", u"12:", u"12:5x", u"a:5", u"18446744073709551616:1"}) {
    SCOPED_TRACE(pv::Utf16ToUtf8(damaged));
    EXPECT_FALSE(FileIdFromText(CString(damaged)));
  }
}

}  // namespace
