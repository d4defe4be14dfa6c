#include "toolkit/report/reportheldtextsort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/base/collate.h"
#include "platform/base/localedata.h"
#include "platform/framework/afx.h"
#include "toolkit/report/reportcolumn.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportlocale.h"
#include "toolkit/report/reportrecord.h"
#include "toolkit/report/reportrecords.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reportsort.h"

namespace {

CTKReportRow* RowOf(CTKReportRow* row) { return row; }
CTKReportRow* RowOf(const CTKRefPtr<CTKReportRow>& row) { return row.Get(); }

// The text a sort column's row answers as a variant string where its
// record does not show it as it holds it: made by its record into `text`,
// or its made variant item's (no sort priority), where the item holds it.
// False for any other value or item. `records`: the collection whose case
// rule the comparison takes.
bool ViewRowText(CTKReportRecord* record, int index, std::u16string& text, std::u16string_view* units,
                 CTKReportRecords** records) {
  text.clear();
  if (record->AppendHeldText(index, text)) {
    *records = record->GetRecords();
    *units = text;
    return true;
  }
  CTKReportRecordItem* item = record->GetItem(index);
  if (!item || typeid(*item) != typeid(CTKReportRecordItemVariant) || item->SortPriorityAsSet() != -1) return false;
  const VARIANT& value = static_cast<CTKReportRecordItemVariant*>(item)->m_oleValue;
  if (value.vt != VT_BSTR) return false;
  *units = value.bstrVal ? std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)) : std::u16string_view();
  *records = item->m_pRecord ? item->m_pRecord->GetRecords() : nullptr;
  return true;
}

// Where one text of a held-title sort lies: in its record, or copied into
// the sort's pool when the record only copies it; one byte a unit when
// every unit fits one (as the records hold it), else UTF-16.
struct TextPlace {
  std::uintptr_t where = 0;  // the units, or their offset in the pool when copied
  std::uint32_t length = 0;  // code units
  std::uint8_t narrow = 0;
  std::uint8_t copied = 0;
};
static_assert(sizeof(TextPlace) == 16);

// The bytes of a text as the distinct texts are told apart by.
struct TextBytes {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;  // bytes
  bool narrow = false;
};

// A held-title sort's column: the texts of records that only copy them,
// kept in a pool, and the case rule every row must share (the first's).
struct HeldColumn {
  std::vector<std::uint8_t> pool;
  bool noCase = false;
  CTKReportRecords* lastRecords = nullptr;

  TextBytes BytesOf(const TextPlace& t) const {
    const auto* at = t.copied ? pool.data() + t.where : reinterpret_cast<const std::uint8_t*>(t.where);
    return {at, t.narrow ? t.length : t.length * std::size_t{2}, t.narrow != 0};
  }
  void Widen(const TextPlace& t, std::u16string& out) const {
    const TextBytes b = BytesOf(t);
    if (b.narrow) {
      // Widened in place: no string made on the way.
      out.resize(b.size);
      std::copy(b.bytes, b.bytes + b.size, out.begin());
    } else {
      out.assign(reinterpret_cast<const char16_t*>(b.bytes), t.length);
    }
  }
  // Whether a row of `records` takes the column's case rule; the first
  // row's sets it.
  bool TakesCaseRule(CTKReportRecords* records, bool first) {
    if (!first && records == lastRecords) return true;
    lastRecords = records;
    const bool rowNoCase = records && !records->IsCaseSensitive();
    if (first) noCase = rowNoCase;
    return rowNoCase == noCase;
  }
  // Where a row's text lies: in its record when it shows it, else copied
  // into the pool in the form a record holding it would show (one byte a
  // unit where every unit fits one). False as ViewRowText.
  bool Read(CTKReportRecord* record, int index, std::u16string& text, TextPlace* place, CTKReportRecords** records) {
    TK_HELDTEXT view;
    if (record->ViewHeldText(index, &view)) {
      *records = record->GetRecords();
      *place = {reinterpret_cast<std::uintptr_t>(view.units), view.length, view.narrow ? std::uint8_t{1} : std::uint8_t{0},
                0};
      return true;
    }
    std::u16string_view units;
    if (!ViewRowText(record, index, text, &units, records)) return false;
    if (units.size() > std::numeric_limits<std::uint32_t>::max() / 2) return false;
    const auto length = static_cast<std::uint32_t>(units.size());
    // Narrowed as it is checked: given back where a unit does not fit.
    const std::size_t at = pool.size();
    pool.resize(at + units.size());
    std::uint8_t* out = pool.data() + at;
    char16_t wide = 0;
    for (const char16_t c : units) {
      wide |= c;
      *out++ = static_cast<std::uint8_t>(c);
    }
    if (wide < 0x100) {
      *place = {at, length, 1, 1};
      return true;
    }
    // UTF-16 units, on a two-byte boundary: copied too, so that the
    // weights and the ties read every row's text from one region.
    pool.resize(at + at % 2);
    *place = {pool.size(), length, 0, 1};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(units.data());
    pool.insert(pool.end(), bytes, bytes + units.size() * 2);
    return true;
  }
  // The pool emptied of a few rows' texts, with room for `rows` rows' as
  // they took (and an eighth more): grown a doubling at a time, it would
  // first touch about twice its size in fresh memory.
  void EmptyPoolFor(std::size_t sampledRows, std::size_t rows) {
    const std::size_t bytes = pool.size();
    pool.clear();
    if (bytes && sampledRows) {
      const std::size_t expected = bytes / sampledRows * rows;
      pool.reserve(expected + expected / 8 + 64);
    }
  }
  // A sort row's text (Read) and its record's index, when it has one and
  // takes the column's case rule.
  bool ReadRow(CTKReportRecord* record, int index, std::u16string& text, TextPlace* place, std::uint32_t* recordIndex) {
    const int at = record->GetIndex();
    CTKReportRecords* records = nullptr;
    if (at < 0 || !Read(record, index, text, place, &records) || !TakesCaseRule(records, false)) return false;
    *recordIndex = static_cast<std::uint32_t>(at);
    return true;
  }
};

// The collation a held-title sort of the column reads its weights with:
// the room's, kept while the locale and the case rule stay (it reads the
// letters beyond ASCII once for the sorts after).
pv::CollatedTexts& CollationFor(TK_REPORTSORTROOM& room, bool noCase) {
  const LCID lcid = pv::ResolveLcid(CTKReportControlLocale::GetActiveCompareLCID());
  const DWORD flags = noCase ? NORM_IGNORECASE : 0;
  if (!room.collation || !room.collation->Serves(lcid, flags))
    room.collation = std::make_unique<pv::CollatedTexts>(lcid, flags);
  return *room.collation;
}

// Appends a text's first-level weights to the room's region at `used`,
// growing the region (its first `used` kept) when short of room. False
// when the text has no weights of its own or the system gives no room.
bool AppendWeights(pv::CollatedTexts& collation, const TextBytes& t, std::size_t length,
                   TK_REPORTSORTROOM::Weights& weights, std::size_t& used) {
  for (;;) {
    std::uint16_t* const out = weights.data + used;
    const std::size_t room = weights.capacity - used;
    const std::size_t read =
        t.narrow ? collation.AppendFirstLevel(std::span<const std::uint8_t>(t.bytes, t.size), out, room)
                 : collation.AppendFirstLevel(std::u16string_view(reinterpret_cast<const char16_t*>(t.bytes), length),
                                              out, room);
    if (read == pv::CollatedTexts::kNoFirstLevel) return false;
    if (read != pv::CollatedTexts::kShortOfRoom) {
      used += read;
      return used <= std::numeric_limits<std::uint32_t>::max();
    }
    if (!weights.Reserve(2 * weights.capacity + 3 * length, used)) return false;
  }
}

// The first-level weights of a sort's texts, one after another: text i's
// from starts[i] to starts[i + 1].
struct TextWeights {
  const std::uint16_t* w = nullptr;
  const std::uint32_t* starts = nullptr;
  std::size_t count = 0;
  std::size_t shared = 0;  // how many weights every text begins with

  TextWeights(const std::uint16_t* weights, const std::uint32_t* textStarts, std::size_t texts)
      : w(weights), starts(textStarts), count(texts) {
    shared = Length(0);
    for (std::size_t i = 1; i < count && shared > 0; ++i) {
      const std::uint16_t* p = w + starts[i];
      const std::uint16_t* first = w + starts[0];
      const std::size_t limit = std::min(shared, Length(i));
      std::size_t k = 0;
      while (k < limit && p[k] == first[k]) ++k;
      shared = k;
    }
  }
  std::size_t Length(std::size_t i) const { return static_cast<std::size_t>(starts[i + 1] - starts[i]); }
  // -1, 0 or 1 by the weights: where they differ, else a text that ends
  // first before (as it sorts by its weights); 0 for the same weights.
  int Compare(std::size_t x, std::size_t y) const {
    const std::uint16_t* p = w + starts[x];
    const std::uint16_t* q = w + starts[y];
    const std::size_t np = Length(x), nq = Length(y);
    for (std::size_t k = shared, end = std::min(np, nq); k < end; ++k)
      if (p[k] != q[k]) return p[k] < q[k] ? -1 : 1;
    if (np != nq) return np < nq ? -1 : 1;
    return 0;
  }
  // Whether texts x and y, the same before `depth`, have the same weights.
  bool SameFrom(std::size_t x, std::size_t y, std::size_t depth) const {
    const std::size_t len = Length(x);
    if (len != Length(y)) return false;
    if (len <= depth) return true;
    return std::equal(w + starts[x] + depth, w + starts[x] + len, w + starts[y] + depth);
  }
  // Each text's key, put(i, key): the weights after the shared ones from
  // the highest bits, a missing one as 0 (below every weight: a text that
  // ends sorts first, as it does by its weights), each in as many bits as
  // the largest of those a key could hold needs, as many as fit in 64
  // bits (a locale's letters mostly weigh below 1,024: six of them; the
  // digits after "会议 Task " as many, whatever a Han character weighs).
  // Two keys that differ order as their texts' weights do; equal keys say
  // nothing.
  // Answers the depth the keys reach: texts whose keys are the same have
  // the same weights before it.
  template <class Put>
  std::size_t PackKeys(Put put) const {
    const KeyShape shape = ShapeOfKeys(0, count, shared, [](std::size_t i) { return i; });
    for (std::size_t i = 0; i < count; ++i) put(i, KeyOf(i, shared, shape));
    return shared + shape.per;
  }
  // How the keys of texts from `depth` on are packed: each weight in as
  // many bits as the largest of the first of them needs.
  struct KeyShape {
    int bits = 4;
    std::size_t per = 16;
    bool goesOn = false;  // some text has weights from `depth` on
  };
  // The weights looked at are those a key of the bits found so far would
  // hold (from a guess of ten bits: a locale's letters), more of them
  // where fewer bits will do, fewer where a weight needs more, until the
  // key holds those it looked at: not all sixteen a key of four bits could
  // hold, for every text, at every depth.
  template <class TextOf>
  KeyShape ShapeOfKeys(std::size_t first, std::size_t last, std::size_t depth, TextOf textOf) const {
    constexpr int kGuessBits = 10;
    std::uint16_t largest = 0;
    KeyShape shape;
    std::size_t looked = 0;  // weights from `depth` on looked at in every text
    for (int bits = kGuessBits;;) {
      const std::size_t per = std::size_t{64} / static_cast<std::size_t>(bits);
      if (per > looked) {
        for (std::size_t e = first; e < last; ++e) {
          const std::size_t i = textOf(e);
          const std::uint16_t* p = w + starts[i];
          const std::size_t end = std::min(Length(i), depth + per);
          shape.goesOn = shape.goesOn || end > depth;
          for (std::size_t k = depth + looked; k < end; ++k) largest = std::max(largest, p[k]);
        }
        looked = per;
      }
      const int needed = std::max(4, static_cast<int>(std::bit_width(largest)));
      // Fewer bits hold more weights than were looked at: look at those too.
      if (needed < bits && std::size_t{64} / static_cast<std::size_t>(needed) > looked) {
        bits = needed;
        continue;
      }
      shape.bits = needed;
      shape.per = std::size_t{64} / static_cast<std::size_t>(needed);
      return shape;
    }
  }
  std::uint64_t KeyOf(std::size_t i, std::size_t depth, const KeyShape& shape) const {
    const std::uint16_t* p = w + starts[i];
    const std::size_t len = Length(i);
    std::uint64_t key = 0;
    for (std::size_t k = depth; k < depth + shape.per; ++k) key = (key << shape.bits) | (k < len ? p[k] : 0u);
    return key;
  }
};

// Puts entries whose texts have the same weights before `depth` in order
// by the rest of their weights, a key of them at a time (runs of titles
// that share their beginnings are not compared weight by weight from
// there over and over), each group whose keys are the same to the texts'
// ends (the same weights: a key's missing weight, 0, stands where a text
// of the same weights before could not have one) by `same`. Groups split
// deeper than `budget` go to `compare` whole. Entry keys are overwritten.
template <class Entry, class Same, class Compare>
void SortRunByDeeperKeys(Entry* first, Entry* last, std::size_t depth, const TextWeights& level, bool increasing,
                         int budget, Same& same, Compare& compare) {
  if (last - first < 2) return;
  if (budget <= 0) return compare(first, last);
  // A few texts (titles equal but for case come in twos and threes): their
  // weights looked at once, not packed into keys over and over to their ends.
  constexpr std::ptrdiff_t kFewTexts = 8;
  if (last - first <= kFewTexts) {
    const bool allSame = std::all_of(first + 1, last, [&](const Entry& e) {
      return level.SameFrom(first->position, e.position, depth);
    });
    return allSame ? same(first, last) : compare(first, last);
  }
  const auto textOf = [first](std::size_t e) { return first[e].position; };
  for (;;) {
    const TextWeights::KeyShape shape = level.ShapeOfKeys(0, static_cast<std::size_t>(last - first), depth, textOf);
    // Every text ends before `depth`: the same weights.
    if (!shape.goesOn) return same(first, last);
    for (Entry* e = first; e != last; ++e) {
      const std::uint64_t key = level.KeyOf(e->position, depth, shape);
      e->key = increasing ? key : ~key;
    }
    std::sort(first, last, [](const Entry& x, const Entry& y) { return x.key < y.key; });
    depth += shape.per;
    // One key for all (texts that share a long beginning): on to the next.
    if (first->key == (last - 1)->key) continue;
    for (Entry* start = first; start != last;) {
      Entry* end = start + 1;
      while (end != last && end->key == start->key) ++end;
      SortRunByDeeperKeys(start, end, depth, level, increasing, budget - 1, same, compare);
      start = end;
    }
    return;
  }
}

// The ties of a held-text sort (texts whose first-level weights are the
// same), given their texts as they lie: one byte a unit as they are, else
// UTF-16, the two widened where only one is one byte a unit.
struct HeldTies {
  explicit HeldTies(pv::CollatedTexts& collation) : ties(collation) {}
  static std::u16string_view Wide(const TextBytes& t) {
    return {reinterpret_cast<const char16_t*>(t.bytes), t.size / 2};
  }
  static std::span<const std::uint8_t> Narrow(const TextBytes& t) { return {t.bytes, t.size}; }
  std::uint32_t Add(const TextBytes& t) { return t.narrow ? ties.Add(Narrow(t)) : ties.Add(Wide(t)); }
  int Compare(std::uint32_t a, const TextBytes& ta, std::uint32_t b, const TextBytes& tb) {
    if (ta.narrow && tb.narrow) return ties.Compare(a, Narrow(ta), b, Narrow(tb));
    if (!ta.narrow && !tb.narrow) return ties.Compare(a, Wide(ta), b, Wide(tb));
    auto widen = [](const TextBytes& t, std::u16string& out) {
      if (t.narrow) out.assign(t.bytes, t.bytes + t.size);
      else out.assign(Wide(t));
    };
    widen(ta, spare[0]);
    widen(tb, spare[1]);
    return ties.Compare(a, spare[0], b, spare[1]);
  }
  pv::CollatedTexts::Ties ties;
  std::u16string spare[2];
};

std::uint64_t HashOfText(const TextBytes& t) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (static_cast<std::uint64_t>(t.size) << 1 | (t.narrow ? 1u : 0u)) * kMultiplier;
  const std::uint8_t* p = t.bytes;
  std::size_t left = t.size;
  auto mix = [&h](std::uint64_t v) {
    h = (h ^ v) * kMultiplier;
    h ^= h >> 29;
  };
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    mix(v);
  }
  if (left) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, left);
    mix(v);
  }
  // The finish spreads every bit over the low ones the table is indexed by.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// Asks for the row `ahead` places on (all over the heap when the rows come
// in another column's order) and the record of the row half as far ahead,
// so that reading each row's text does not wait on the chain of them.
template <class Row>
void ReadAhead(Row* rows, std::size_t r, std::size_t n) {
  constexpr std::size_t kAhead = 32;
  if (r + kAhead < n) __builtin_prefetch(RowOf(rows[r + kAhead]));
  if (r + kAhead / 2 < n) __builtin_prefetch(RowOf(rows[r + kAhead / 2])->GetRecord());
}

// What a held-text sort gives: the rows in order, or, with `ranks`, each
// row's text's dense rank (increasing; equal texts share one) at
// ranks[row's place], the rows left as they are.
struct HeldOutcome {
  std::uint32_t* ranks = nullptr;
};

// The rows moved to the places their sorted entries give (each entry's
// position is the row's place before the sort), through `spare`, room for
// n rows the sort has touched already (a session's first sort faults in
// no fresh pages for them); their records' indexes left in the room.
template <class Row>
void PutRowsInSortedPlaces(Row* rows, const TK_REPORTSORTROOM::Entry* entries, std::size_t n, TK_REPORTSORTROOM& room,
                           void* spare) {
  room.sortedIndexes.resize(n);
  for (std::size_t r = 0; r < n; ++r) room.sortedIndexes[r] = entries[r].index;
  static_assert(alignof(Row) <= alignof(TK_REPORTSORTROOM::Entry));
  Row* held = static_cast<Row*>(spare);
  for (std::size_t r = 0; r < n; ++r) ::new (static_cast<void*>(held + r)) Row(std::move(rows[entries[r].position]));
  for (std::size_t r = 0; r < n; ++r) {
    rows[r] = std::move(held[r]);
    held[r].~Row();
  }
  room.indexesRead = true;
}

// SortByHeldTexts for texts that repeat, as people's titles do: each
// distinct text is collated once: the rows' texts told apart by a hash of
// their units, each distinct text's first-level weights read into the
// room, the distinct texts put in order by the key of the weights after
// those every text shares, runs of the same key then by the rest of their
// weights, texts of the same weights by their ties (CollatedTexts::Ties);
// then the rows by their text's rank (or, asked for, the ranks alone),
// equal texts (the collation's equal too) in record order. False as
// SortByHeldTexts.
template <class Row>
bool SortByDistinctTexts(Row* rows, std::size_t n, CTKReportColumn* column, HeldColumn& held, TK_REPORTSORTROOM& room,
                         const HeldOutcome& out) {
  using Entry = TK_REPORTSORTROOM::Entry;
  if (n > std::numeric_limits<std::uint32_t>::max() / 4) return false;
  const int index = column->GetItemIndex();
  pv::CollatedTexts& collation = CollationFor(room, held.noCase);
  // One region for the rows' entries, the distinct texts, the table that
  // finds them, where each one's weights begin, their entries in order
  // (then the rows'), and their weights after those: a session's first
  // sort faults none of it in 4 KiB at a time.
  TK_REPORTSORTROOM::Weights& weights = room.weights;
  std::size_t tableSize = 16;
  while (tableSize < 2 * n) tableSize *= 2;
  constexpr std::size_t kUnit = sizeof(std::uint16_t);
  const std::size_t textsAt = n * sizeof(Entry);
  const std::size_t tableAt = textsAt + n * sizeof(TextPlace);
  const std::size_t startsAt = tableAt + tableSize * sizeof(std::uint64_t);
  const std::size_t sortedAt = startsAt + ((n + 1) * sizeof(std::uint32_t) + 7) / 8 * 8;
  const std::size_t weightsAt = (sortedAt + n * sizeof(Entry)) / kUnit;
  static_assert(sizeof(Entry) % 8 == 0 && alignof(Entry) <= 8 && alignof(TextPlace) <= 8);
  if (!weights.Reserve(weightsAt + n * 24, 0)) return false;
  Entry* entries = nullptr;
  TextPlace* texts = nullptr;
  std::uint64_t* table = nullptr;
  std::uint32_t* starts = nullptr;
  Entry* sorted = nullptr;
  auto lay = [&] {
    auto* base = reinterpret_cast<std::uint8_t*>(weights.data);
    entries = reinterpret_cast<Entry*>(base);
    texts = reinterpret_cast<TextPlace*>(base + textsAt);
    table = reinterpret_cast<std::uint64_t*>(base + tableAt);
    starts = reinterpret_cast<std::uint32_t*>(base + startsAt);
    sorted = reinterpret_cast<Entry*>(base + sortedAt);
  };
  lay();
  std::fill(table, table + tableSize, std::uint64_t{0});
  std::u16string& text = room.text;
  std::uint32_t distinct = 0;
  bool inRecordOrder = true;
  for (std::size_t r = 0; r < n; ++r) {
    TextPlace place;
    std::uint32_t recordIndex = 0;
    const std::size_t pooled = held.pool.size();
    ReadAhead(rows, r, n);
    if (!held.ReadRow(rows[r]->GetRecord(), index, text, &place, &recordIndex)) return false;
    // The distinct text it is, found by its hash or added.
    const TextBytes bytes = held.BytesOf(place);
    const std::uint64_t hash = HashOfText(bytes);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    std::uint32_t d = 0;
    for (std::size_t slot = hash & (tableSize - 1);; slot = (slot + 1) & (tableSize - 1)) {
      const std::uint64_t found = table[slot];
      if (found == 0) {
        d = distinct++;
        texts[d] = place;
        table[slot] = static_cast<std::uint64_t>(tag) << 32 | (d + 1);
        break;
      }
      if (static_cast<std::uint32_t>(found >> 32) != tag) continue;
      const TextBytes other = held.BytesOf(texts[static_cast<std::uint32_t>(found) - 1]);
      if (other.narrow == bytes.narrow && other.size == bytes.size &&
          (bytes.size == 0 || std::memcmp(other.bytes, bytes.bytes, bytes.size) == 0)) {
        d = static_cast<std::uint32_t>(found) - 1;
        held.pool.resize(pooled);  // a copied text kept once
        break;
      }
    }
    entries[r] = {d, static_cast<std::uint32_t>(r), recordIndex};
    if (r > 0 && entries[r - 1].index >= entries[r].index) inRecordOrder = false;
  }
  // Each distinct text's first-level weights, read once.
  std::size_t used = weightsAt;
  for (std::uint32_t d = 0; d < distinct; ++d) {
    starts[d] = static_cast<std::uint32_t>(used);
    const std::uint16_t* before = weights.data;
    if (!AppendWeights(collation, held.BytesOf(texts[d]), texts[d].length, weights, used)) return false;
    if (weights.data != before) lay();
  }
  starts[distinct] = static_cast<std::uint32_t>(used);
  const TextWeights level(weights.data, starts, distinct);
  level.PackKeys([sorted](std::size_t d, std::uint64_t key) {
    sorted[d] = {key, static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(d)};
  });
  // The table's room is free now: the radix sort's spare entries.
  static_assert(sizeof(Entry) == 2 * sizeof(std::uint64_t));
  TKReportRadixSort(sorted, reinterpret_cast<Entry*>(table), distinct, [](const Entry& e) { return e.key; });
  // Runs of the same key: the rest of the weights, then the texts, each
  // read for the ties once (its number there in the table's room, which
  // the radix sort is done with; 0 unread).
  auto* tieOf = reinterpret_cast<std::uint32_t*>(table);
  std::fill(tieOf, tieOf + distinct, 0u);
  HeldTies ties(collation);
  auto tie = [&](std::uint32_t d) {
    if (!tieOf[d]) {
      // Room for every distinct text's levels, when the first ties.
      if (ties.ties.Empty())
        ties.ties.Reserve(distinct, 2 * std::size_t{starts[distinct] - starts[0]} + 2 * distinct);
      tieOf[d] = ties.Add(held.BytesOf(texts[d])) + 1;
    }
    return tieOf[d] - 1;
  };
  auto compare = [&](std::uint32_t x, std::uint32_t y) {
    const int c = level.Compare(x, y);
    if (c != 0) return c;
    const std::uint32_t tx = tie(x), ty = tie(y);
    return ties.Compare(tx, held.BytesOf(texts[x]), ty, held.BytesOf(texts[y]));
  };
  for (std::uint32_t start = 0; start < distinct;) {
    std::uint32_t end = start + 1;
    while (end < distinct && sorted[end].key == sorted[start].key) ++end;
    // Texts the collation holds equal take one rank: their order here is
    // of no account.
    if (end - start > 1)
      std::sort(sorted + start, sorted + end,
                [&](const Entry& x, const Entry& y) { return compare(x.position, y.position) < 0; });
    start = end;
  }
  // Each distinct text's rank, in the table's room after the ties'
  // numbers; the rows' counts after.
  auto* rank = tieOf + distinct;
  std::uint32_t ranks = 0;
  for (std::uint32_t i = 0; i < distinct; ++i) {
    if (i > 0 && (sorted[i].key != sorted[i - 1].key || compare(sorted[i - 1].position, sorted[i].position) != 0))
      ++ranks;
    rank[sorted[i].position] = ranks;
  }
  ++ranks;
  if (out.ranks) {
    for (std::size_t r = 0; r < n; ++r) out.ranks[r] = rank[entries[r].key];
    return true;
  }
  const bool increasing = column->IsSortedIncreasing() != FALSE;
  std::uint32_t* place = rank + distinct;
  std::fill(place, place + ranks + 1, 0u);
  for (std::size_t r = 0; r < n; ++r) {
    const std::uint32_t k = rank[entries[r].key];
    entries[r].key = increasing ? k : ranks - 1 - k;
    ++place[entries[r].key + 1];
  }
  for (std::uint32_t k = 0; k < ranks; ++k) place[k + 1] += place[k];
  if (!inRecordOrder) std::sort(entries, entries + n, [](const Entry& x, const Entry& y) { return x.index < y.index; });
  // By rank, each rank's rows in record order.
  for (std::size_t r = 0; r < n; ++r) sorted[place[entries[r].key]++] = entries[r];
  // The table's room, free again, holds the rows on their way.
  static_assert(sizeof(std::uint64_t) * 2 >= sizeof(Row));
  PutRowsInSortedPlaces(rows, sorted, n, room, table);
  return true;
}

// SortByHeldTexts for texts that seldom repeat: each row's text's
// first-level weights read into the room, the rows put in order by the
// key of the weights after those every text shares, runs of the same key
// then by the rest of their weights, texts of the same weights by their
// ties (CollatedTexts::Ties), equal texts in record order (or, asked for,
// the ranks alone). False as SortByHeldTexts.
template <class Row>
bool SortByEachText(Row* rows, std::size_t n, CTKReportColumn* column, HeldColumn& held, TK_REPORTSORTROOM& room,
                    const HeldOutcome& out) {
  using Entry = TK_REPORTSORTROOM::Entry;
  const int index = column->GetItemIndex();
  pv::CollatedTexts& collation = CollationFor(room, held.noCase);
  // One region for the rows' entries, where each row's weights begin,
  // where its text lies (read again, without its record, where its
  // weights tie with another's), titles of a few words at once and the
  // radix sort's spare entries after them: a session's first sort faults
  // none of it in 4 KiB at a time.
  TK_REPORTSORTROOM::Weights& weights = room.weights;
  constexpr std::size_t kEntryWeights = sizeof(Entry) / sizeof(std::uint16_t);
  constexpr std::size_t kPlaceWeights = sizeof(TextPlace) / sizeof(std::uint16_t);
  static_assert(sizeof(Entry) % alignof(Entry) == 0 && alignof(Entry) % alignof(std::uint32_t) == 0);
  static_assert(kPlaceWeights == kEntryWeights && alignof(TextPlace) <= alignof(Entry));
  const std::size_t startsAt = n * kEntryWeights;
  const std::size_t placesAt = startsAt + ((n + 1) * 2 + kEntryWeights - 1) / kEntryWeights * kEntryWeights;
  const std::size_t weightsAt = placesAt + n * kPlaceWeights;
  if (!weights.Reserve(weightsAt + n * (24 + kEntryWeights), 0)) return false;
  std::size_t used = weightsAt;
  std::u16string& text = room.text;
  // Where every row's text lies, then their weights: a loop this short
  // waits on the rows, their records and their items (all over the heap
  // when the rows come in another column's order) several rows at once.
  for (std::size_t r = 0; r < n; ++r) {
    TextPlace place;
    std::uint32_t recordIndex = 0;
    ReadAhead(rows, r, n);
    if (!held.ReadRow(rows[r]->GetRecord(), index, text, &place, &recordIndex)) return false;
    reinterpret_cast<TextPlace*>(weights.data + placesAt)[r] = place;
    reinterpret_cast<Entry*>(weights.data)[r] = {0, static_cast<std::uint32_t>(r), recordIndex};
  }
  for (std::size_t r = 0; r < n; ++r) {
    // (The region may move as it grows: each row's place read from it anew.)
    const TextPlace place = reinterpret_cast<const TextPlace*>(weights.data + placesAt)[r];
    reinterpret_cast<std::uint32_t*>(weights.data + startsAt)[r] = static_cast<std::uint32_t>(used);
    if (!AppendWeights(collation, held.BytesOf(place), place.length, weights, used)) return false;
  }
  auto* entries = reinterpret_cast<Entry*>(weights.data);
  auto* starts = reinterpret_cast<std::uint32_t*>(weights.data + startsAt);
  const auto* places = reinterpret_cast<const TextPlace*>(weights.data + placesAt);
  starts[n] = static_cast<std::uint32_t>(used);
  const bool increasing = out.ranks || column->IsSortedIncreasing() != FALSE;
  const TextWeights level(weights.data, starts, n);
  const std::size_t keyDepth =
      level.PackKeys([entries, increasing](std::size_t r, std::uint64_t key) { entries[r].key = increasing ? key : ~key; });
  // The spare entries in the region after the weights where they fit:
  // backed there in huge pages, not faulted in 4 KiB at a time.
  Entry* spare = nullptr;
  {
    const std::size_t at = (used + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    if (at + n * kEntryWeights <= weights.capacity) spare = reinterpret_cast<Entry*>(weights.data + at);
    else spare = TKReportRoom(room.spare, n);
  }
  TKReportRadixSort(entries, spare, n, [](const Entry& e) { return e.key; });
  // Runs of the same key: the rest of the weights, then the texts, each
  // row's read for the ties once (its number there; 0 unread). Every group
  // of two or more ends in sortBy below, which puts equal texts in record
  // order: the rows need not be put in record order first.
  std::vector<std::uint32_t>& tieOf = room.order;
  bool tiesRead = false;
  HeldTies ties(collation);
  auto tie = [&](std::uint32_t r) {
    if (!tiesRead) {
      tieOf.assign(n, 0u);
      // Room for every row's levels: two for each first-level weight.
      ties.ties.Reserve(n, 2 * (used - weightsAt) + 2 * n);
      tiesRead = true;
    }
    if (!tieOf[r]) tieOf[r] = ties.Add(held.BytesOf(places[r])) + 1;
    return tieOf[r] - 1;
  };
  auto compare = [&](const Entry& x, const Entry& y) {
    const int c = level.Compare(x.position, y.position);
    if (c != 0) return c;
    const std::uint32_t tx = tie(x.position), ty = tie(y.position);
    return ties.Compare(tx, held.BytesOf(places[x.position]), ty, held.BytesOf(places[y.position]));
  };
  // A group of the same weights: by the ties; or by the weights and the
  // ties. Equal texts kept in record order by their record indexes (no
  // room asked of the heap, as a stable sort would, a group at a time).
  auto sortBy = [increasing](Entry* first, Entry* last, auto by) {
    std::sort(first, last, [&](const Entry& x, const Entry& y) {
      const int c = by(x, y);
      return c != 0 ? (increasing ? c < 0 : c > 0) : x.index < y.index;
    });
  };
  auto bySame = [&](Entry* first, Entry* last) {
    // The group's texts asked for together: each is read for its ties.
    // The texts of the groups after it, and further on where they lie,
    // asked for too: they lie all over the heap, and the groups come a
    // few texts at a time (titles equal but for case).
    constexpr std::ptrdiff_t kAhead = 8;
    const Entry* const all = entries + n;
    const Entry* const textsTo = all - last > kAhead ? last + kAhead : all;
    const Entry* const placesTo = all - textsTo > kAhead ? textsTo + kAhead : all;
    for (const Entry* e = first; e != textsTo; ++e) __builtin_prefetch(held.BytesOf(places[e->position]).bytes);
    for (const Entry* e = textsTo; e != placesTo; ++e) __builtin_prefetch(&places[e->position]);
    sortBy(first, last, [&](const Entry& x, const Entry& y) {
      const std::uint32_t tx = tie(x.position), ty = tie(y.position);
      return ties.Compare(tx, held.BytesOf(places[x.position]), ty, held.BytesOf(places[y.position]));
    });
  };
  auto byCompare = [&](Entry* first, Entry* last) { sortBy(first, last, compare); };
  constexpr int kSplits = 64;
  std::uint32_t rank = 0;
  for (std::size_t start = 0; start < n;) {
    std::size_t end = start + 1;
    while (end < n && entries[end].key == entries[start].key) ++end;
    SortRunByDeeperKeys(entries + start, entries + end, keyDepth, level, increasing, kSplits, bySame, byCompare);
    if (out.ranks) {
      // Texts the collation holds equal share a rank.
      for (std::size_t i = start; i < end; ++i) {
        if (i > 0 && (i == start || compare(entries[i - 1], entries[i]) != 0)) ++rank;
        out.ranks[entries[i].position] = rank;
      }
    }
    start = end;
  }
  if (out.ranks) return true;
  // The radix sort's spare entries, free again, hold the rows on their way.
  static_assert(sizeof(Entry) >= sizeof(Row));
  PutRowsInSortedPlaces(rows, entries, n, room, spare);
  return true;
}

// Whether a column's texts repeat, each held by two rows or more on the
// whole: read from the texts of up to kSamples rows drawn from the list
// (by their hashes; every row when there are no more), whose pairs of
// equal texts tell how often a text comes again (pairs × rows >
// samples², as for about n / 2 distinct texts of even shares: some 20
// pairs are expected where a text comes four times, none for texts each
// their own). Telling every row's text apart costs a look-up in a table
// the size of the list, which texts that seldom repeat do not repay. The
// rows are drawn at random places (a fixed sequence): texts made in a
// pattern repeat with a period a regular stride can miss.
template <class Row>
bool TextsRepeat(Row* rows, std::size_t n, int index, HeldColumn& held, std::u16string& text) {
  constexpr std::size_t kSamples = 1024;
  const std::size_t samples = std::min(n, kSamples);
  // The rows drawn, then their records, then their texts, each step for
  // every row at once: the records lie all over the heap, and look-ups
  // that do not wait one on another overlap.
  std::vector<CTKReportRecord*> records(samples);
  {
    std::vector<CTKReportRow*> drawn(samples);
    std::uint64_t draw = 0x2545F4914F6CDD1Dull;
    for (std::size_t s = 0; s < samples; ++s) {
      std::size_t at = s;
      if (samples < n) {
        draw ^= draw << 13;
        draw ^= draw >> 7;
        draw ^= draw << 17;
        at = static_cast<std::size_t>(draw % n);
      }
      drawn[s] = RowOf(rows[at]);
      __builtin_prefetch(drawn[s]);
    }
    for (std::size_t s = 0; s < samples; ++s) {
      records[s] = drawn[s]->GetRecord();
      __builtin_prefetch(records[s]);
    }
  }
  std::vector<std::uint64_t> hashes;
  hashes.reserve(samples);
  for (CTKReportRecord* record : records) {
    TextPlace place;
    CTKReportRecords* ignored = nullptr;
    if (!held.Read(record, index, text, &place, &ignored)) return false;
    hashes.push_back(HashOfText(held.BytesOf(place)));
  }
  held.EmptyPoolFor(samples, n);
  std::sort(hashes.begin(), hashes.end());
  std::uint64_t pairs = 0;
  for (std::size_t i = 0; i < samples;) {
    std::size_t end = i + 1;
    while (end < samples && hashes[end] == hashes[i]) ++end;
    pairs += static_cast<std::uint64_t>(end - i) * (end - i - 1) / 2;
    i = end;
  }
  return pairs * n > static_cast<std::uint64_t>(samples) * (samples - 1);
}

// Sorts the rows by one column of texts the records hold unmade or their
// made variant items hold, in the order ranking them gives
// (CTKReportItemSortKeys over ReadHeldTexts), equal texts in record order;
// texts that repeat collated once each. No text is copied beyond the one
// read, no item made. False, the rows untouched, when some row holds no
// such text, their collections differ in case, or some text has no
// weights of its own.
template <class Row>
bool SortByHeldTexts(Row* rows, int count, CTKReportColumn* column, TK_REPORTSORTROOM& room, const HeldOutcome& out) {
  const std::size_t n = static_cast<std::size_t>(count);
  const int index = column->GetItemIndex();
  HeldColumn held;
  {
    // The first row's text sets the case rule, or refuses the column.
    TextPlace place;
    CTKReportRecords* records = nullptr;
    if (!held.Read(rows[0]->GetRecord(), index, room.text, &place, &records)) return false;
    held.TakesCaseRule(records, true);
    held.pool.clear();
  }
  if (TextsRepeat(rows, n, index, held, room.text)) return SortByDistinctTexts(rows, n, column, held, room, out);
  return SortByEachText(rows, n, column, held, room, out);
}

}  // namespace

bool TKReportSortByHeldTexts(CTKRefPtr<CTKReportRow>* rows, int count, CTKReportColumn* column,
                             TK_REPORTSORTROOM& room) {
  return SortByHeldTexts(rows, count, column, room, {});
}

bool TKReportSortByHeldTexts(CTKReportRow** rows, int count, CTKReportColumn* column, TK_REPORTSORTROOM& room) {
  return SortByHeldTexts(rows, count, column, room, {});
}

bool TKReportRankHeldTexts(CTKRefPtr<CTKReportRow>* rows, int count, CTKReportColumn* column, TK_REPORTSORTROOM& room,
                           std::vector<std::uint32_t>& ranks) {
  ranks.resize(static_cast<std::size_t>(count));
  if (count < 1 || SortByHeldTexts(rows, count, column, room, {ranks.data()})) return true;
  ranks.clear();
  return false;
}

bool TKReportRankHeldTexts(CTKReportRow** rows, int count, CTKReportColumn* column, TK_REPORTSORTROOM& room,
                           std::vector<std::uint32_t>& ranks) {
  ranks.resize(static_cast<std::size_t>(count));
  if (count < 1 || SortByHeldTexts(rows, count, column, room, {ranks.data()})) return true;
  ranks.clear();
  return false;
}
