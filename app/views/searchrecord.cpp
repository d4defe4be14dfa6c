#include "app/views/searchrecord.h"

#include <cstring>
#include <new>

#include "platform/base/bstr.h"
#include "platform/base/exceptions.h"
#include "toolkit/report/reportitemtypes.h"
#include "toolkit/report/reportslotpool.h"

// The row's values in one block: its size, the number of values, a tag
// byte per value (its VARTYPE, whether a text's units are a byte each,
// whether its item is made), then each value's bytes in turn: a scalar's
// bytes as the variant holds them, a text's length (a byte, or 0xFF and
// four bytes) and its units.
namespace {

constexpr std::uint8_t kTypeBits = 0x1F;  // every kept VARTYPE is below 32
constexpr std::uint8_t kNarrow = 0x20;
constexpr std::uint8_t kMade = 0x80;
constexpr std::size_t kHead = sizeof(std::uint32_t) + 1;
constexpr std::uint8_t kLongLength = 0xFF;

using pv::ScalarBytes;  // a scalar's bytes as the variant holds them

bool IsNarrow(BSTR text, UINT length) {
  for (UINT k = 0; k < length; ++k)
    if (text[k] >= 0x100) return false;
  return true;
}

std::size_t LengthBytes(std::size_t length) { return length < kLongLength ? 1 : 1 + sizeof(std::uint32_t); }

// What the value takes in the block after its tag.
std::size_t ValueBytes(const VARIANT& value) {
  if (value.vt != VT_BSTR) return ScalarBytes(value.vt);
  const UINT length = SysStringLen(value.bstrVal);
  return LengthBytes(length) + (IsNarrow(value.bstrVal, length) ? length : length * sizeof(char16_t));
}

// A block from the report grid's slot pool, which a closed form gives back
// whole, or the heap when too large for a slot.
void* TakeBlock(std::size_t bytes) {
  void* block = bytes <= kTKReportSlotMaxBytes ? TKReportSlotAlloc(bytes) : ::operator new(bytes, std::nothrow);
  if (!block) AfxThrowMemoryException();
  return block;
}

void GiveBlock(void* block, std::size_t bytes) {
  if (bytes <= kTKReportSlotMaxBytes) TKReportSlotFree(block, bytes);
  else ::operator delete(block);
}

}  // namespace

bool CSearchRecord::Keeps(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_BSTR:
      // A null text reads as "" but is no text: it stays a variant item's.
      return value.bstrVal != nullptr;
    default:
      return ScalarBytes(value.vt) != 0;
  }
}

CSearchRecord::CSearchRecord(const VARIANT* values, int count) {
  if (count < 0) count = 0;
  if (count > 255) count = 255;
  std::size_t bytes = kHead + static_cast<std::size_t>(count);
  for (int i = 0; i < count; ++i) bytes += ValueBytes(values[i]);
  auto* block = static_cast<std::uint8_t*>(TakeBlock(bytes));
  const auto size = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &size, sizeof size);
  block[sizeof size] = static_cast<std::uint8_t>(count);
  std::uint8_t* tags = block + kHead;
  std::uint8_t* at = tags + count;
  for (int i = 0; i < count; ++i) {
    const VARIANT& value = values[i];
    tags[i] = static_cast<std::uint8_t>(value.vt & kTypeBits);
    if (value.vt != VT_BSTR) {
      // A scalar's bytes lie at the start of the variant's value.
      const std::size_t n = ScalarBytes(value.vt);
      std::memcpy(at, &value.llVal, n);
      at += n;
      continue;
    }
    const UINT length = SysStringLen(value.bstrVal);
    const bool narrow = IsNarrow(value.bstrVal, length);
    if (narrow) tags[i] |= kNarrow;
    if (length < kLongLength) {
      *at++ = static_cast<std::uint8_t>(length);
    } else {
      *at++ = kLongLength;
      const auto n = static_cast<std::uint32_t>(length);
      std::memcpy(at, &n, sizeof n);
      at += sizeof n;
    }
    if (narrow) {
      for (UINT k = 0; k < length; ++k) *at++ = static_cast<std::uint8_t>(value.bstrVal[k]);
    } else {
      std::memcpy(at, value.bstrVal, length * sizeof(char16_t));
      at += length * sizeof(char16_t);
    }
  }
  m_pValues = block;
  DeferItems(count);
}

CSearchRecord::~CSearchRecord() {
  if (!m_pValues) return;
  std::uint32_t size = 0;
  std::memcpy(&size, m_pValues, sizeof size);
  GiveBlock(m_pValues, size);
}

std::uint8_t* CSearchRecord::FindValue(int nIndex, std::uint8_t** ppTag) const {
  const int count = m_pValues ? m_pValues[sizeof(std::uint32_t)] : 0;
  if (nIndex < 0 || nIndex >= count) return nullptr;
  std::uint8_t* tags = m_pValues + kHead;
  std::uint8_t* at = tags + count;
  for (int i = 0; i < nIndex; ++i) {
    const auto vt = static_cast<VARTYPE>(tags[i] & kTypeBits);
    if (vt != VT_BSTR) {
      at += ScalarBytes(vt);
      continue;
    }
    std::uint32_t length = *at++;
    if (length == kLongLength) {
      std::memcpy(&length, at, sizeof length);
      at += sizeof length;
    }
    at += (tags[i] & kNarrow) ? length : length * sizeof(char16_t);
  }
  *ppTag = tags + nIndex;
  return at;
}

bool CSearchRecord::HoldsValue(int nIndex) const {
  std::uint8_t* tag = nullptr;
  return FindValue(nIndex, &tag) && !(*tag & kMade);
}

bool CSearchRecord::ViewHeldText(int nIndex, TK_HELDTEXT* text) const {
  std::uint8_t* tag = nullptr;
  const std::uint8_t* at = FindValue(nIndex, &tag);
  if (!at || (*tag & kMade) || static_cast<VARTYPE>(*tag & kTypeBits) != VT_BSTR) return false;
  std::uint32_t length = *at++;
  if (length == kLongLength) {
    std::memcpy(&length, at, sizeof length);
    at += sizeof length;
  }
  text->units = at;
  text->length = length;
  text->narrow = (*tag & kNarrow) != 0;
  return true;
}

bool CSearchRecord::AppendHeldText(int nIndex, std::u16string& text) const {
  TK_HELDTEXT held;
  if (!ViewHeldText(nIndex, &held)) return false;
  const std::size_t start = text.size();
  text.resize(start + held.length);
  const auto* at = static_cast<const std::uint8_t*>(held.units);
  if (held.narrow) {
    for (std::uint32_t k = 0; k < held.length; ++k) text[start + k] = at[k];
  } else if (held.length) {
    std::memcpy(text.data() + start, at, held.length * sizeof(char16_t));
  }
  return true;
}

CTKReportRecordItem* CSearchRecord::MakeItem(int nIndex) {
  std::uint8_t* tag = nullptr;
  const std::uint8_t* at = FindValue(nIndex, &tag);
  if (!at || (*tag & kMade)) return nullptr;
  auto item = CTKRefPtr<CTKReportRecordItemVariant>::Adopt(new CTKReportRecordItemVariant);
  VARIANT& value = item->m_oleValue;
  const auto vt = static_cast<VARTYPE>(*tag & kTypeBits);
  if (vt == VT_BSTR) {
    std::uint32_t length = *at++;
    if (length == kLongLength) {
      std::memcpy(&length, at, sizeof length);
      at += sizeof length;
    }
    BSTR text = SysAllocStringLen(nullptr, length);
    if (!text) AfxThrowMemoryException();
    if (*tag & kNarrow) {
      for (std::uint32_t k = 0; k < length; ++k) text[k] = at[k];
    } else if (length) {
      std::memcpy(text, at, length * sizeof(char16_t));
    }
    value.bstrVal = text;
  } else {
    value.llVal = 0;
    std::memcpy(&value.llVal, at, ScalarBytes(vt));
  }
  value.vt = vt;
  // From now on the item is the value: edited, it is what the row shows.
  *tag |= kMade;
  return item.Detach();
}
