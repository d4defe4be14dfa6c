// CTKArrayT: the toolkit's array of counted objects over a command target,
// with a scripting face (Count, Item, SetItem, AddItem, RemoveItem, Clear).
// Each element is held through a CTKRefPtr: a pointer handed in with Add,
// SetAt, InsertAt or SetAtGrow brings the caller's reference with it (a
// new object's first one), and every way out (RemoveAt, Remove, RemoveAll,
// SetSize, SetAt over it, the array's end) lets the element's go.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/wintypes.h"
#include "toolkit/common/refptr.h"

// The storage of a list that holds its elements: one holder, one pointer
// wide, per element.
template <class T>
using CTKRefArray = CArray<CTKRefPtr<T>, const CTKRefPtr<T>&>;

// Lets the elements from `first` on go, last first, and shortens the array
// to `first` (an array emptied this way frees its room); `growBy` as
// CArray::SetSize takes it.
template <class T>
void TKReportReleaseFrom(CTKRefArray<T>& array, INT_PTR first = 0, INT_PTR growBy = -1) {
  if (first < 0) first = 0;
  for (INT_PTR i = array.GetSize() - 1; i >= first; --i) array[i].Reset();
  if (first < array.GetSize()) array.SetSize(first, growBy);
}

template <class TBase, class TElement>
class CTKArrayT : public TBase {
  static_assert(std::is_pointer_v<TElement>, "the array holds counted objects by pointer");

 public:
  using TObject = std::remove_pointer_t<TElement>;
  using THolder = CTKRefPtr<TObject>;
  using TBase::TBase;

  virtual INT_PTR GetSize() const { return m_arrElements.GetSize(); }
  virtual void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) { m_arrElements.SetSize(nNewSize, nGrowBy); }
  // The framework's invalid-argument error for an index out of range.
  virtual TElement GetAt(INT_PTR nIndex) const { return m_arrElements.GetAt(nIndex).Get(); }
  virtual void SetAt(INT_PTR nIndex, TElement newElement) { m_arrElements.SetAt(nIndex, THolder::Adopt(newElement)); }
  virtual void SetAtGrow(INT_PTR nIndex, TElement newElement) {
    m_arrElements.SetAtGrow(nIndex, THolder::Adopt(newElement));
  }
  virtual INT_PTR Add(TElement newElement) { return Add(THolder::Adopt(newElement)); }
  // A holder brings its own reference: CTKRefPtr(p) shares p.
  INT_PTR Add(THolder element) { return m_arrElements.Add(std::move(element)); }
  virtual void InsertAt(INT_PTR nIndex, TElement newElement) { InsertAt(nIndex, THolder::Adopt(newElement)); }
  void InsertAt(INT_PTR nIndex, THolder element) { m_arrElements.InsertAt(nIndex, std::move(element)); }
  virtual void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) { m_arrElements.RemoveAt(nIndex, nCount); }
  virtual void RemoveAll() { m_arrElements.RemoveAll(); }
  // Index of the first equal pointer, -1 when absent.
  virtual INT_PTR Find(TElement element) const {
    for (INT_PTR i = 0; i < m_arrElements.GetSize(); ++i)
      if (m_arrElements[i].Get() == element) return i;
    return -1;
  }
  // An element already present keeps its one place, and the caller keeps
  // the reference it has; an absent one is added as Add does.
  virtual INT_PTR AddUnique(TElement element) {
    INT_PTR index = Find(element);
    return index >= 0 ? index : Add(element);
  }
  // Removes every equal pointer, from the end; TRUE when one was found.
  virtual BOOL Remove(TElement element) {
    BOOL found = FALSE;
    for (INT_PTR i = m_arrElements.GetSize() - 1; i >= 0; --i) {
      if (m_arrElements[i].Get() == element) {
        m_arrElements.RemoveAt(i);
        found = TRUE;
      }
    }
    return found;
  }

  // ---- scripting face ----
  virtual long Count() { return static_cast<long>(GetSize()); }
  virtual HRESULT Item(long nIndex, TElement* pElement) {
    if (nIndex < 0 || nIndex >= GetSize() || !pElement) return DISP_E_BADINDEX;
    *pElement = GetAt(nIndex);
    return S_OK;
  }
  virtual HRESULT SetItem(long nIndex, TElement element) {
    if (nIndex < 0 || nIndex >= GetSize()) return DISP_E_BADINDEX;
    SetAt(nIndex, element);
    return S_OK;
  }
  virtual long AddItem(TElement element) { return static_cast<long>(Add(element)); }
  virtual HRESULT RemoveItem(long nIndex) {
    if (nIndex < 0 || nIndex >= GetSize()) return DISP_E_BADINDEX;
    RemoveAt(nIndex, 1);
    return S_OK;
  }
  virtual void Clear() { RemoveAll(); }

 protected:
  CTKRefArray<TObject> m_arrElements;
};
