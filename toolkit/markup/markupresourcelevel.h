// One resource level of an object, read inline: the builder's resource
// searches read two or three open elements each, and the style walks read
// every level on their way.
#pragma once

#include "toolkit/markup/markupinput.h"
#include "toolkit/markup/markupstyle.h"

// Where the object answers its stored values only and the property has
// neither a default nor inheritance, GetValue is the store's own lookup.
__attribute__((always_inline)) inline CTKMarkupObject* MarkupResourceLevelValue(CTKMarkupObject* p,
                                                                                CTKMarkupDependencyProperty* pProperty,
                                                                                bool bStoredOnly) {
  const CTKMarkupPropertyMetadata* pMetadata = pProperty->GetMetadata();
  if (bStoredOnly && (!pMetadata || (!pMetadata->m_pDefaultValue && !(pMetadata->m_dwFlags & MPF_INHERITS))))
    return p->GetStoredValue(pProperty);
  return p->GetValue(pProperty);
}

// What a search consults at one object, in its order: the object's own
// dictionary, then (unless the object is a style, where the search ends)
// the dictionary of the style it uses. bStyle tells whether p is exactly a
// style; level.pOuter is left as it is.
__attribute__((always_inline)) inline void MarkupReadResourceLevel(CTKMarkupObject* p, bool bStyle,
                                                                   CTKMarkupResourceScope& level) {
  const bool bStoredOnly = p->ReadsStoredValuesOnly();
  level.pOwn = MarkupDynamicCast<CTKMarkupResourceDictionary>(
      MarkupResourceLevelValue(p, CTKMarkupStyle::m_pResourcesProperty, bStoredOnly));
  level.pStyle = nullptr;
  level.bStop = bStyle;  // a style's own resources only
  if (bStyle) return;
  if (CTKMarkupStyle* pStyle = MarkupDynamicCast<CTKMarkupStyle>(
          MarkupResourceLevelValue(p, CTKMarkupInputElement::m_pStyleProperty, bStoredOnly)))
    level.pStyle = MarkupDynamicCast<CTKMarkupResourceDictionary>(
        MarkupResourceLevelValue(pStyle, CTKMarkupStyle::m_pResourcesProperty, pStyle->ReadsStoredValuesOnly()));
}
