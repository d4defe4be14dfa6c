// The image element: loads its picture from a file, a resource or the
// context's image manager at every measure, and sizes it by Stretch.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/framework/afxgdi.h"
#include "platform/system/resources.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupdrawingcontext.h"
#include "toolkit/markup/markupelements.h"
#include "toolkit/markup/markuplayoutmath.h"

TK_DEFINE_MARKUPCLASS(CTKMarkupImage)

CTKMarkupDependencyProperty* CTKMarkupImage::m_pSourceProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupImage::m_pStretchProperty = nullptr;

namespace {

// A decimal integer after optional white space and sign, up to the first
// other character (0 when there is none).
long ReadInteger(const std::u16string& text) {
  // Reads "  -12px" as -12 and "abc" as 0. The result saturates instead of overflowing: each digit
  // is added in 64 bits and the sum is cut to 0x7FFFFFFF before the next one, so n * 10 stays in
  // range however long the digit string is.
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) i++;
  bool bNegative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) bNegative = text[i++] == u'-';
  long long n = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
    n = std::min<long long>(n * 10 + (text[i++] - u'0'), 0x7FFFFFFF);
  return static_cast<long>(bNegative ? -n : n);
}

bool EndsWithIco(const std::u16string& path) {
  // The guard must come first: size() is unsigned, so with a shorter path size() - 3 would wrap
  // around and substr would throw.
  if (path.size() < 3) return false;
  // Compares the last three characters without regard to ASCII case, so "app.ICO" gives "ico".
  std::u16string tail = path.substr(path.size() - 3);
  for (char16_t& c : tail)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return tail == u"ico";
}

// Green is the transparent colour of pictures without alpha.
constexpr COLORREF kMaskColor = 0x00FF00;

}  // namespace

void CTKMarkupImage::RegisterMarkupDependencyProperties() {
  // Both properties carry MPF_AFFECTSMEASURE because the picture is loaded and sized during
  // measure; a new Source takes effect when the next MeasureOverride runs.
  CTKMarkupType* pOwner = GetMarkupClass();
  m_pSourceProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Source", CTKMarkupString::GetMarkupClass(), pOwner, new CTKMarkupPropertyMetadata(nullptr, MPF_AFFECTSMEASURE));
  m_pStretchProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"Stretch", CTKMarkupEnum::GetMarkupClass(), pOwner,
      new CTKMarkupPropertyMetadata(CTKMarkupEnum::CreateEnum(0), &ConvertStretch, MPF_AFFECTSMEASURE));
}

CTKMarkupImage::~CTKMarkupImage() { ReleasePicture(); }

void CTKMarkupImage::ReleasePicture() {
  // The icon was looked up in the manager, so it is let go before the manager.
  m_pIcon.Reset();
  m_pImageManager.Reset();
}

// Turns Source into m_pIcon. The file and resource forms fill a new private manager and keep nId
// at 0; a plain number is an icon id in a shared manager. nWidth, the width offered by measure, is
// handed to LookupIcon as the wanted size.
void CTKMarkupImage::LoadSource(int nWidth) {
  const auto* pSource = MarkupDynamicCast<CTKMarkupString>(GetValue(m_pSourceProperty));
  if (!pSource) return;
  ReleasePicture();
  const std::u16string text(pSource->GetBuffer(), pSource->GetLength());
  UINT nId = 0;
  if (text.rfind(u"file://", 0) == 0) {
    const std::u16string path = text.substr(7);
    m_pImageManager = CTKRefPtr<CTKImageManager>::Adopt(new CTKImageManager());
    // The mask colour is set before the picture is handed over, here and in the resource branch
    // below.
    m_pImageManager->SetMaskColor(kMaskColor);
    if (EndsWithIco(path)) {
      m_pImageManager->SetIconsFromIcoFile(path.c_str(), 0, CSize(0, 0), tkImageNormal);
    } else {
      BOOL bAlpha = FALSE;
      if (HBITMAP hBitmap = CTKImageManager::LoadBitmapFromFile(path.c_str(), &bAlpha)) {
        m_pImageManager->SetIconsFromBitmap(hBitmap, nullptr, 1, 0, 0, tkImageNormal, bAlpha);
        ::DeleteObject(hBitmap);
      }
    }
  } else if (text.rfind(u"res://", 0) == 0) {
    const std::u16string name = text.substr(6);
    // "#12" names resource 12.
    LPCWSTR lpszName = name.c_str();
    // MAKEINTRESOURCEW carries a 16-bit id, hence the cast to WORD: "#12" becomes id 12, while an
    // id above 65535 would lose its upper bits.
    if (!name.empty() && name[0] == u'#') lpszName = MAKEINTRESOURCEW(static_cast<WORD>(ReadInteger(name.substr(1))));
    m_pImageManager = CTKRefPtr<CTKImageManager>::Adopt(new CTKImageManager());
    m_pImageManager->SetMaskColor(kMaskColor);
    BOOL bAlpha = FALSE;
    HBITMAP hBitmap = CTKImageManager::LoadBitmapFromModule(TKGetResourceModule(), lpszName, &bAlpha);
    // The lookup goes from narrow to wide: the toolkit's resource module, then the general bitmap
    // lookup, and finally an icon resource of that name.
    if (!hBitmap) hBitmap = CTKImageManager::LoadBitmapResource(lpszName, &bAlpha);
    if (hBitmap) {
      m_pImageManager->SetIconsFromBitmap(hBitmap, nullptr, 1, 0, 0, tkImageNormal, bAlpha);
      ::DeleteObject(hBitmap);
    } else {
      m_pImageManager->SetIconFromResource(name.c_str(), 0, 0, 0, tkImageNormal);
    }
  } else {
    const long n = ReadInteger(text);
    // Text that is no positive number leaves the element without a picture, since the old one was
    // released above; it then measures 0 by 0.
    if (n <= 0) return;
    m_pImageManager = CTKRefPtr(m_pMarkupContext ? m_pMarkupContext->GetImageManager() : CTKImageManager::GetDefault());
    if (!m_pImageManager) return;
    nId = static_cast<UINT>(n);
  }
  m_pIcon = CTKRefPtr(m_pImageManager->LookupIcon(nId, nWidth));
}

// Works out the size for an offered area of cx by cy; above 32000 a dimension counts as unbounded.
// For a 200x100 picture offered 100x100, sx is 0.5 and sy is 1: Stretch 1 gives 100x100, Stretch 2
// takes the smaller factor for 100x50, and Stretch 3 the larger for 200x100.
SIZE CTKMarkupImage::GetImageSize(int cx, int cy) const {
  if (!m_pIcon) return SIZE{0, 0};
  const int w = m_pIcon->GetWidth(), h = m_pIcon->GetHeight();
  if (w == 0 || h == 0) return SIZE{w, h};
  const int nStretch = MarkupEnumValue(GetValue(m_pStretchProperty), 0);
  if (nStretch == 0 || (cx > 32000 && cy > 32000)) return SIZE{w, h};
  double sx = static_cast<double>(cx) / w, sy = static_cast<double>(cy) / h;
  // An unbounded side gives no usable factor, so it borrows the other side's and the proportions
  // are kept whatever the non-zero Stretch: 200x100 offered 40000x50 gives 100x50.
  if (cx > 32000) {
    sx = sy;
  } else if (cy > 32000) {
    sy = sx;
  } else if (nStretch == 2) {
    sx = sy = std::min(sx, sy);
  } else if (nStretch == 3) {
    sx = sy = std::max(sx, sy);
  }
  return SIZE{MarkupTruncate(w * sx), MarkupTruncate(h * sy)};
}

SIZE CTKMarkupImage::MeasureOverride(CTKMarkupDrawingContext*, int cx, int cy) {
  // Must run before GetImageSize, which reads the icon that LoadSource sets.
  LoadSource(cx);
  return GetImageSize(cx, cy);
}

// Draws the icon chosen by the last measure, scaled to the render size. The DC taken from the
// drawing context has to be given back to it.
void CTKMarkupImage::OnRender(CTKMarkupDrawingContext* pDC) {
  if (!m_pIcon) return;
  HDC hDC = pDC->GetDC();
  m_pIcon->DrawNormal(CDC::FromHandle(hDC), CPoint(0, 0), CSize(m_szRenderSize.cx, m_szRenderSize.cy));
  pDC->ReleaseDC(hDC);
}
