// The enquiry's result rows. An enquiry lists up to every task there is and
// draws a screenful: a row keeps its values once, in one block of the
// report grid's slot pool (a text of letters up to U+00FF a byte a letter,
// other texts in UTF-16), and makes each of its variant items when first
// asked for (drawn, sorted by, grouped by, clicked, read). From then on the
// item is the value; the block's copy is no longer read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/variant.h"
#include "toolkit/report/reportrecord.h"

class CSearchRecord : public CTKReportRecord {
 public:
  // Whether a value of this kind is kept by a search record: empty, null,
  // the integers, reals, dates, currency, booleans and texts. A row with a
  // value of another kind is listed with its items made at once.
  static bool Keeps(const VARIANT& value);
  // Keeps `count` values (each one Keeps; at most 255). They make items
  // equal to CTKReportRecordItemVariant(values[i]).
  CSearchRecord(const VARIANT* values, int count);
  ~CSearchRecord() override;
  CSearchRecord(const CSearchRecord&) = delete;
  CSearchRecord& operator=(const CSearchRecord&) = delete;

  // Whether the value at `nIndex` is still only in the record's block, its
  // item not made.
  bool HoldsValue(int nIndex) const;
  // A text still only in the block is appended as its item would hold it.
  bool AppendHeldText(int nIndex, std::u16string& text) const override;
  bool ViewHeldText(int nIndex, TK_HELDTEXT* text) const override;

 protected:
  CTKReportRecordItem* MakeItem(int nIndex) override;

 private:
  // The bytes of the value at `nIndex` and its tag; null outside the values.
  std::uint8_t* FindValue(int nIndex, std::uint8_t** ppTag) const;

  std::uint8_t* m_pValues = nullptr;  // the block (searchrecord.cpp)
};
