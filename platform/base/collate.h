// Comparing text the way a locale sorts it, for CompareString and VarCmp.
//
// A locale the C library has installed sorts with its collation (wcscoll_l:
// accents after letters, lower case before upper, pinyin order for zh-CN).
// The flags are applied first: NORM_IGNORECASE folds case,
// NORM_IGNORENONSPACE drops combining marks and the accents of Latin
// letters (ß reads as "ss"), NORM_IGNORESYMBOLS drops what is neither a
// letter nor a digit. A locale served from our own tables compares letters
// without regard to accent and case first, then accents, then case (lower
// first); digits before letters and punctuation before both.
#pragma once

#include <locale.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/wintypes.h"

namespace pv {

// CompareString's flags (their values only; the names live in the locale header).
constexpr DWORD kNormIgnoreCaseFlag = 0x00000001;
constexpr DWORD kNormIgnoreNonSpace = 0x00000002;
constexpr DWORD kNormIgnoreSymbols = 0x00000004;
constexpr DWORD kLinguisticIgnoreCase = 0x00000010;

// -1, 0 or 1 in *result; false when the locale cannot be served.
bool CompareLocaleStrings(LCID lcid, DWORD flags, std::u16string_view a, std::u16string_view b, int* result);

// Many texts compared under one locale and one set of flags, each pair as
// CompareLocaleStrings compares it (a locale that cannot be served as en-US,
// as VarBstrCmp takes it). For a sort: the locale is looked up once, when
// made (a later change of the user's locale is for the next one). Texts
// keep the first-level weights of the C library's collation, read per
// character (printable ASCII once per locale; its pairs and other letters
// as they are met) and, around letters that collate as one ("ch", "dž"),
// per word; a text whose characters do not weigh on their own (control
// characters, a mark on its own) from its whole transform. Where those
// differ they decide at once, as they decide in the library's own
// comparison, which is called otherwise. Texts with zeros inside are
// prepared for it once, when added.
class CollatedTexts {
 public:
  CollatedTexts(LCID lcid, DWORD flags);
  // Under a C library locale the caller made (newlocale) and keeps while
  // this is in use, its first-level table read for this collation alone.
  static std::unique_ptr<CollatedTexts> Under(locale_t cLocale, DWORD flags);
  ~CollatedTexts();
  CollatedTexts(const CollatedTexts&) = delete;
  CollatedTexts& operator=(const CollatedTexts&) = delete;

  // Room for `texts` texts of `units` code units in all.
  void Reserve(std::size_t texts, std::size_t units);
  // Adds a text, which must stay as it is while this is in use; the number
  // Compare knows it by.
  std::uint32_t Add(std::u16string_view text);
  // -1, 0 or 1 as text a sorts before, with or after text b.
  int Compare(std::uint32_t a, std::uint32_t b) const;
  // Dense ranks of the texts (equal texts share one, a text's rank below
  // those of the texts after it), when every text has its first-level
  // weights: sorted by those, the library called only between texts whose
  // weights are the same. False, and `ranks` untouched, otherwise.
  bool Ranks(std::vector<std::uint32_t>& ranks) const;
  // Whether the text's first-level weights were read, so that the library
  // is called only where another text's are the same.
  bool HasFirstLevel(std::uint32_t text) const;

  // For a caller that keeps the texts itself (a sort reading them where
  // they lie): writes a text's first-level weights, as Add reads them, from
  // `out` on, at most `room` of them, and answers how many; kNoFirstLevel
  // when it has none of its own (a text with a zero inside, which Compare
  // leaves to the library whole), kShortOfRoom when they need more room (three a code unit always
  // do). Two texts whose weights differ order as those do, shorter first.
  // A locale of our own tables answers its letters' weights without regard
  // to accent and case.
  static constexpr std::size_t kNoFirstLevel = static_cast<std::size_t>(-1);
  static constexpr std::size_t kShortOfRoom = static_cast<std::size_t>(-2);
  std::size_t AppendFirstLevel(std::u16string_view text, std::uint16_t* out, std::size_t room);
  // The same for a text of one byte a code unit (U+0000..U+00FF), read
  // where it lies: each unit's weights one look-up.
  std::size_t AppendFirstLevel(std::span<const std::uint8_t> text, std::uint16_t* out, std::size_t room);
  // The largest first-level weight unit AppendFirstLevel has written so
  // far (or could write for a printable ASCII character): none it wrote
  // is larger.
  std::uint16_t LargestWeightRead() const;
  // -1, 0 or 1 as Compare answers for the two texts once added.
  int CompareTexts(std::u16string_view a, std::u16string_view b) const;
  // Whether this collates as one made now for `lcid` and `flags` would.
  bool Serves(LCID lcid, DWORD flags) const;

  // Texts whose first-level weights are the same (titles equal but for
  // case or accents), put in order at a fraction of the library's cost
  // pair by pair: each text read once, with the weights of its second and
  // third levels (accents, case) as the library's transform writes them,
  // a byte or two each. Those are read a character at a time (each
  // character's once per collation) where every character and every pair
  // of neighbours weighs as its own, else from the text's whole transform
  // (an element of two, "ch"); a text of one byte a unit read so keeps
  // none, its levels looked up unit by unit when compared. A text holding
  // a character the library writes backwards at a later level (a mark
  // written apart) is left to the library: there its transform and its
  // comparison can disagree.
  // Two texts of one length that differ only in characters with
  // first-level weights of their own order as those levels do: there the
  // library's transform and its comparison agree (not where a character
  // the first level ignores stands in one text alone). The library
  // compares the others, and texts whose levels are the same.
  class Ties {
   public:
    explicit Ties(CollatedTexts& collation) : m_collation(&collation) {}
    // Room for `texts` texts of `weights` later-level weights in all.
    void Reserve(std::size_t texts, std::size_t weights);
    // Adds a text, which needs not stay; the number Compare knows it by.
    std::uint32_t Add(std::u16string_view text);
    // The same for a text of one byte a code unit (U+0000..U+00FF).
    std::uint32_t Add(std::span<const std::uint8_t> text);
    // -1, 0 or 1 as CompareTexts answers for texts a and b, added as
    // `textA` and `textB`, whose first-level weights are the same.
    int Compare(std::uint32_t a, std::u16string_view textA, std::uint32_t b, std::u16string_view textB) const;
    int Compare(std::uint32_t a, std::span<const std::uint8_t> textA, std::uint32_t b,
                std::span<const std::uint8_t> textB) const;
    bool Empty() const { return m_tied.empty(); }
    // How many texts had their levels read a character at a time.
    std::size_t ReadByCharacters() const { return m_byCharacters; }

   private:
    template <class Units>
    std::uint32_t AddUnits(Units text);
    template <class Units>
    int CompareUnits(std::uint32_t a, Units p, std::uint32_t b, Units q) const;
    struct Tied;
    // -1, 0 or 1 by the second and third levels of two texts whose levels
    // were read.
    template <class Units>
    int CompareLevels(const Tied& x, Units p, const Tied& y, Units q) const;
    // A read text's levels as the library's transform writes them, from
    // the first level's end through the third's (written into spare room
    // `spare` where they were not kept).
    template <class Units>
    std::span<const std::uint8_t> LevelsOf(const Tied& t, Units text, int spare) const;
    // CompareUnits of two one-byte texts of one length whose levels are
    // looked up unit by unit: -1 or 1 where the levels decide, 0 where they
    // prepare the same; kToLibrary where the library decides (a unit apart
    // without first-level weights, the same levels), kLinedNot where the
    // units' levels do not line up (the levels written out decide).
    static constexpr int kToLibrary = 2;
    static constexpr int kLinedNot = 3;
    int CompareByUnits(std::span<const std::uint8_t> p, std::span<const std::uint8_t> q) const;
    // A one-byte text widened in spare room `spare`, for the library.
    std::u16string_view Widened(std::span<const std::uint8_t> text, int spare) const;
    // How a text's levels are read: a character at a time, from its whole
    // transform, or not at all (the library compares it).
    enum class Reading { kByCharacters, kWhole, kLibrary };
    // Appends them from the text's whole transform: false as that.
    bool AppendLevelsOfTransform();

    struct Tied {
      std::uint32_t at = 0;      // the second and third levels' weights in m_levels, their ends kept
      std::uint16_t levels = 0;  // how many
      bool read = false;         // read, each weight in a byte or two
      bool byUnits = false;      // read, none kept: one byte a unit, each unit's levels its own
    };
    CollatedTexts* m_collation;
    std::vector<Tied> m_tied;
    std::vector<std::uint8_t> m_levels;
    std::vector<std::uint8_t> m_third;  // a text's third level, while it is read
    std::wstring m_wide, m_transform;
    std::size_t m_byCharacters = 0;
    mutable std::u16string m_spare[2];  // one-byte texts widened for the library
    mutable std::vector<std::uint8_t> m_spareLevels[2];  // levels written out for one comparison
  };

 private:
  struct Text;
  struct TableKeys;     // a locale of our own tables: each text's keys
  struct OtherLetters;  // the characters beyond ASCII met, with their weights
  struct UnitLevels;    // code units as AppendFirstLevel reads them, once each
  struct LaterLevels;   // characters' second and third levels, for the ties

  // Appends the first-level weights of a prepared text to `out`: its
  // characters' and its stretches' (ReadLevelByCharacters), else those of
  // the text's whole transform (ReadWholeLevel); false when it has none
  // (a zero inside), `out` then holding part of them.
  bool ReadLevel(const std::wstring& prepared, std::vector<std::uint16_t>& out);
  bool ReadLevelByCharacters(const std::wstring& prepared, std::vector<std::uint16_t>& out);
  bool ReadWholeLevel(const std::wstring& prepared, std::vector<std::uint16_t>& out);
  // AppendFirstLevel of a text whose code units each prepare to one
  // character with its weights (a unit once read, kept): 1 read, 0 none,
  // -1 not such a text (read it whole).
  template <class Units>
  int AppendUnitLevels(Units text, std::uint16_t* out, std::size_t* count);
  // AppendFirstLevel of UTF-16 or one-byte units.
  template <class Units>
  std::size_t AppendLevelOf(Units text, std::uint16_t* out, std::size_t room);
  // Reads the stretches around the places in [first, past) of a text of
  // `n` prepared characters where it does not weigh as its characters
  // (letters beyond ASCII, pairs that are one element): -1 one is left to
  // the library, 0 each weighs as its characters, 1 some weigh on their
  // own (kept for EmitWithOwnStretches).
  // needsStretch(k): whether place k is such a place.
  template <class NeedsStretch>
  int ReadStretches(std::size_t n, std::size_t first, std::size_t past, const wchar_t* prepared,
                    NeedsStretch needsStretch);
  // The first-level weights of that text: its characters' (weightsOf(k))
  // outside those stretches, theirs within, each span through emit.
  template <class WeightsOf, class Emit>
  void EmitWithOwnStretches(std::size_t n, WeightsOf weightsOf, Emit emit) const;
  // Whether two printable ASCII characters with weights of their own weigh
  // as the two together, read once.
  bool PairPlain(char32_t c, char32_t d);
  // Whether a prepared character has first-level weights of its own (not
  // one the first level ignores, as a space).
  bool Weighs(char32_t c);
  // The characters' later levels, made when first asked for.
  LaterLevels& LaterLevelsOfCharacters();

  DWORD m_flags;
  LCID m_lcid = 0;  // as asked for; 0 for a caller's locale
  locale_t m_cLocale = nullptr;
  const struct CollationFirstLevel* m_firstLevel = nullptr;
  std::unique_ptr<const CollationFirstLevel> m_ownFirstLevel;  // a caller's locale: read for this one
  std::vector<Text> m_texts;
  std::vector<std::uint16_t> m_level;       // first-level weights of the texts that have them
  std::vector<std::uint16_t> m_spareLevel;  // a caller's text read whole (AppendFirstLevel)
  std::u16string m_spareText;               // a caller's one-byte text widened to be read whole
  std::wstring m_unitsPrepared;             // AppendFirstLevel's text, prepared, while its stretches are read
  std::vector<std::uint8_t> m_unitsNeed;    // its places that need their stretch read
  std::wstring m_wide;                      // the prepared other texts, each followed by a 0
  mutable std::wstring m_scratch[2];        // texts prepared for one comparison (one at a time)
  std::unique_ptr<TableKeys> m_tableKeys;
  std::unique_ptr<OtherLetters> m_otherLetters;
  std::unique_ptr<UnitLevels> m_unitLevels;
  std::unique_ptr<LaterLevels> m_laterLevels;
  std::uint16_t m_tableLargest = 0;        // our tables: the largest weight unit AppendFirstLevel wrote
  std::unique_ptr<std::uint8_t[]> m_pairs;  // printable ASCII pairs: 0 unread, 1 plain, 2 one element
};

}  // namespace pv
