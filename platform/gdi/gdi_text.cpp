// Fonts and text through Pango on a private fontconfig configuration, plus
// two faces drawn by us: "Marlett" (window-control glyphs) and
// "PravenorTest" (fixed advances for layouts computed by hand).
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/base/utf.h"
#include "platform/gdi/fontenum_testing.h"
#include "platform/gdi/fontfaces.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/textmeasure.h"

#ifndef PV_GDI_FONTS_CONF
#define PV_GDI_FONTS_CONF "fonts.conf"
#endif

namespace pv::gdi {

// Pango takes UTF-8 and stops at a zero byte, so zero units travel as U+FFFD
// (ByteOffsets below counts them as three bytes).
std::string ToUtf8(const char16_t* s, int n) {
  std::string out;
  out.reserve(n);
  int start = 0;
  for (int i = 0; i <= n; ++i) {
    if (i == n || s[i] == 0) {
      pv::AppendUtf16ToUtf8(out, std::u16string_view(s + start, i - start));
      if (i < n) out += "\xEF\xBF\xBD";
      start = i + 1;
    }
  }
  return out;
}

std::u16string ToUtf16(const char* s) { return pv::Utf8ToUtf16(s ? s : ""); }

// UTF-8 byte offset of every UTF-16 index (size n+1).
static std::vector<int> ByteOffsets(const char16_t* s, int n) {
  std::vector<int> off(n + 1);
  int b = 0;
  for (int i = 0; i < n; ++i) {
    off[i] = b;
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      b += 4;
      off[++i] = b;  // the low surrogate shares the character's end
      continue;
    }
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) b += 3;
    else b += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
  off[n] = b;
  return off;
}

// ---- font configuration ----------------------------------------------------------------------------
// What Pango's metrics give a font description, in device pixels. The
// character widths cost a layout of Pango's sample text (twice over): they
// are worked out when first asked for, 0 until then.
struct FaceMetrics {
  int ascent, descent, underlinePos, underlineThickness, strikePos;
  int aveWidth = 0, maxWidth = 0;
};

struct FreeGlyphs {
  void operator()(PangoGlyphString* glyphs) const { pango_glyph_string_free(glyphs); }
};

// A text measured in one font: its width in Pango units and, for a text
// shaped without a layout, its glyphs (drawn from them).
struct KeptText {
  int width = 0;
  std::unique_ptr<PangoGlyphString, FreeGlyphs> glyphs;
};

// Texts are looked up by view, with no string made for the question.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view t) const { return std::hash<std::u16string_view>{}(t); }
};
struct TextEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
};

// The texts measured so far in one font under the fonts' generation
// `generation`: a layout measures each label of a bar again at every pass,
// many labels in turn, and many fonts alike measure the same labels.
struct KeptWidths {
  std::unordered_map<std::u16string, KeptText, TextHash, TextEqual> widths;
  unsigned generation = 0;
};

// A text laid out in the fonts of one description (`owner`, their kept
// widths) under the fonts' generation `generation`; the layout is a
// reference of the list's.
struct KeptLayout {
  const KeptWidths* owner;
  unsigned generation;
  std::u16string text;
  PangoLayout* layout;
};

// The text layer's share of the GDI state, made on first use and never
// destroyed; guarded by the GDI lock (PV_GDI_LOCK) like the rest of it.
struct FontState {
  FcConfig* config = nullptr;
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;      // anti-aliased
  PangoContext* ctxMono = nullptr;  // NONANTIALIASED_QUALITY
  PangoContext* ctxRtl = nullptr;   // right-to-left reading order
  PangoContext* ctxMonoRtl = nullptr;
  // Ascent+descent per pixel of em, by "family/weight[i]"; cleared when fonts are added.
  std::map<std::string, double> cellRatios;
  // The enumeration's metrics by face and pitch; cleared when fonts are added.
  std::map<std::string, TEXTMETRICW> enumeratedMetrics;
  // Metrics by font description (family, weight, size, style, rendering);
  // cleared when fonts are added.
  std::unordered_map<std::string, FaceMetrics> faceMetrics;
  // Kept widths by font description, never removed (fonts point at them).
  std::unordered_map<std::string, KeptWidths> keptWidths;
  // Labels laid out lately, the most recently used last: a bar measures its
  // labels and then draws them, each in a font of its own, and the drawing
  // uses the layout the measuring made.
  std::vector<KeptLayout> keptLayouts;
  // ResolvedFamily and SharedFamily by the name asked for, and the installed
  // families by FamilyKey; cleared when fonts are added.
  std::unordered_map<std::string, std::string> resolvedFamilies;
  std::unordered_map<std::string, std::string> sharedFamilies;
  std::set<std::string> installedFamilies;
  std::vector<std::string> families;  // what the enumeration lists
  std::set<std::string> familyNames;  // the same, lower case; cleared when fonts are added
  bool ownConfig = false;   // our configuration loaded, not the system's
  // Off: fonts ask Pango for the names they were given and each is measured
  // on its own, its widths kept for itself.
  bool shareFamilies = true;
  // Off: every font's metrics come from Pango's context metrics.
  bool readFaceExtents = true;
  // Off: every text is measured and drawn through a Pango layout.
  bool shapeOutsideLayouts = true;
  // Off: whether a font has a character is asked of Pango's coverage.
  bool readCharacterSets = true;
  unsigned generation = 0;  // counts the fonts added since start
};

static std::string ConfPath() {
  if (const char* e = std::getenv("PRAVENOR_FONTS_CONF"); e && *e) return e;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/'));
    std::string p = dir + "/fonts.conf";
    if (access(p.c_str(), R_OK) == 0) return p;
  }
  return PV_GDI_FONTS_CONF;
}

static PangoContext* MakeContext(PangoFontMap* map, bool antialias) {
  PangoContext* ctx = pango_font_map_create_context(map);
  cairo_font_options_t* o = cairo_font_options_create();
  // Fixed options so that the desktop's settings never change our pixels.
  cairo_font_options_set_antialias(o, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  pango_cairo_context_set_font_options(ctx, o);
  cairo_font_options_destroy(o);
  pango_cairo_context_set_resolution(ctx, 72.0);  // sizes are given in pixels
  pango_context_set_round_glyph_positions(ctx, TRUE);
  pango_context_set_language(ctx, pango_language_from_string("en-us"));
  pango_context_set_base_dir(ctx, PANGO_DIRECTION_LTR);
  return ctx;
}

static FontState& Fonts() {
  static FontState* const fonts = [] {
    auto* f = new FontState();
    f->config = FcConfigCreate();
    std::string path = ConfPath();
    if (!FcConfigParseAndLoad(f->config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue)) {
      // Without our configuration fall back to the system's one.
      FcConfigDestroy(f->config);
      f->config = FcInitLoadConfigAndFonts();
    } else {
      FcConfigBuildFonts(f->config);
      f->ownConfig = true;
    }
    // Ours is the library's current configuration before the font map is
    // made: the map initialises the library (FcInit), which otherwise loads
    // the system's configuration too, every file of it parsed and its fonts
    // scanned (a third of an empty start-up), for nothing that we draw.
    FcConfigSetCurrent(f->config);
    f->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    // The map's resolution is that of our contexts: Pango measures a font's
    // average character width in a context of its own at the map's
    // resolution, and at ours that context's font pattern is the one the
    // font was matched for, so Pango does not match it again.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(f->map), 72.0);
    // The map is given no configuration of its own: without one it uses the
    // library's current one, ours, and giving it clears the map's caches
    // again (about 0.3 million instructions at start).
    f->ctx = MakeContext(f->map, true);
    f->ctxMono = MakeContext(f->map, false);
    f->ctxRtl = MakeContext(f->map, true);
    f->ctxMonoRtl = MakeContext(f->map, false);
    pango_context_set_base_dir(f->ctxRtl, PANGO_DIRECTION_RTL);
    pango_context_set_base_dir(f->ctxMonoRtl, PANGO_DIRECTION_RTL);
    return f;
  }();
  return *fonts;
}

// ---- family names ------------------------------------------------------------------------------------
static std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A family name as the font library compares them: case and blanks ignored.
static std::string FamilyKey(const char* name) {
  FcChar8* lower = FcStrDowncase(reinterpret_cast<const FcChar8*>(name));
  std::string key;
  for (const FcChar8* c = lower; c && *c; ++c)
    if (*c != ' ') key += static_cast<char>(*c);
  FcStrFree(lower);
  return key;
}

static const std::set<std::string>& InstalledFamilies() {
  FontState& f = Fonts();
  if (f.installedFamilies.empty()) {
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
      FcFontSet* set = FcConfigGetFonts(f.config, which);
      for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
          f.installedFamilies.insert(FamilyKey(reinterpret_cast<const char*>(name)));
      }
    }
  }
  return f.installedFamilies;
}

// The installed family fontconfig gives for `family` in our configuration
// (an alias such as "Arial" gives the face that stands in for it), or
// `family` itself when nothing matches; kept by name until fonts are added.
static std::string ResolvedFamily(const std::string& family) {
  const std::string lower = Lower(family);
  if (lower == "marlett" || lower == "pravenortest") return family;
  FontState& f = Fonts();
  if (auto known = f.resolvedFamilies.find(family); known != f.resolvedFamilies.end()) return known->second;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(f.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(f.config, pattern, &result);
  std::string resolved = family;
  FcChar8* name = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
    resolved = reinterpret_cast<const char*>(name);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  f.resolvedFamilies.emplace(family, resolved);
  return resolved;
}

// What decides which installed faces a font asking for `family` gets, and in
// which order: the installed families among the names our configuration
// substitutes for it, in order, each with its binding.
static std::vector<std::pair<std::string, FcValueBinding>> FamilyRanking(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(Fonts().config, pattern, FcMatchPattern);
  const std::set<std::string>& installed = InstalledFamilies();
  std::vector<std::pair<std::string, FcValueBinding>> ranking;
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (value.type != FcTypeString) continue;
    std::string key = FamilyKey(reinterpret_cast<const char*>(value.u.s));
    if (installed.count(key)) ranking.emplace_back(std::move(key), binding);
  }
  FcPatternDestroy(pattern);
  return ranking;
}

// The family a font asking for `face` gives Pango: the installed family the
// name stands for when both names rank the installed faces alike (the same
// face drawn, the same faces for the characters it lacks), else `face`.
// Every alias of a face at one size is then one font pattern, matched once
// (Pango matches each new pattern on two threads of its own), and the very
// pattern Pango measures the face with, which names the face by its family.
static std::string SharedFamily(const std::string& face) {
  FontState& f = Fonts();
  if (!f.ownConfig || !f.shareFamilies || face.find(',') != std::string::npos) return face;
  if (auto known = f.sharedFamilies.find(face); known != f.sharedFamilies.end()) return known->second;
  std::string shared = face;
  const std::string resolved = ResolvedFamily(face);
  if (resolved != face && FamilyRanking(face) == FamilyRanking(resolved)) shared = resolved;
  f.sharedFamilies.emplace(face, shared);
  return shared;
}

// ---- fonts ---------------------------------------------------------------------------------------------
enum class Face { Pango, Marlett, Test };

struct FontImpl {
  Face face = Face::Pango;
  PangoFontDescription* desc = nullptr;
  PangoLayout* layout = nullptr;
  PangoLayout* rtlLayout = nullptr;  // drawing in right-to-left reading order
  bool mono = false;
  int ascent = 0, descent = 0, height = 0, internalLeading = 0, externalLeading = 0;
  int aveWidth = 0, maxWidth = 0;  // 0 until CharWidths works them out
  int em = 0;
  int underlinePos = 0, underlineThickness = 1, strikePos = 0;
  bool underline = false, strike = false;
  double angle = 0;  // escapement, radians counter-clockwise
  std::u16string lastText;
  bool hasText = false;
  // The layout holding lastText (a reference): `layout` or a kept one.
  PangoLayout* current = nullptr;
  // The width of lastText in Pango units, -1 until asked, and the fonts'
  // generation it was laid out under (a font added may change it).
  int lastWidth = -1;
  unsigned lastGeneration = 0;
  // The widths kept for this font's description, or its own.
  KeptWidths ownWidths;
  KeptWidths* kept = &ownWidths;
  // The description's key in FontState::faceMetrics (empty: not shared).
  std::string metricsKey;
  // The first font of the description's fontset, which a layout gives every
  // character it has, under the fonts' generation `shapeGeneration`; the
  // printable ASCII characters asked of it so far and those it has (bit
  // c - 0x20), and its line's baseline in Pango units (-1 until asked).
  PangoFont* shapeFont = nullptr;
  FcCharSet* shapeChars = nullptr;  // its character set, where read from it
  unsigned shapeGeneration = 0;
  uint64_t asciiAsked[2] = {0, 0}, asciiHas[2] = {0, 0};
  int shapeBaseline = -1;
  ~FontImpl() {
    if (shapeFont) g_object_unref(shapeFont);
    if (current) g_object_unref(current);
    if (layout) g_object_unref(layout);
    if (rtlLayout) g_object_unref(rtlLayout);
    if (desc) pango_font_description_free(desc);
  }
};

static PangoContext* ContextOf(const FontImpl* fi) { return fi->mono ? Fonts().ctxMono : Fonts().ctx; }

Font::~Font() {
  delete impl;
  for (auto& e : scaled) delete e.second;
}

// The vertical metrics Pango's context metrics give a description, in Pango
// units.
struct VerticalMetrics {
  int ascent, descent, underlinePosition, underlineThickness, strikethroughPosition;
};

static VerticalMetrics FromPangoMetrics(PangoFontMetrics* m) {
  return VerticalMetrics{pango_font_metrics_get_ascent(m), pango_font_metrics_get_descent(m),
                         pango_font_metrics_get_underline_position(m), pango_font_metrics_get_underline_thickness(m),
                         pango_font_metrics_get_strikethrough_position(m)};
}

static gboolean TakeFirstFont(PangoFontset*, PangoFont* font, gpointer first) {
  *static_cast<PangoFont**>(first) = PANGO_FONT(g_object_ref(font));
  return TRUE;
}

// The first font of the description's fontset, the one a layout gives every
// character it has (a reference, or nullptr).
static PangoFont* FirstFontOf(PangoContext* ctx, const PangoFontDescription* desc) {
  PangoFontset* fontset =
      pango_font_map_load_fontset(pango_context_get_font_map(ctx), ctx, desc, pango_context_get_language(ctx));
  if (!fontset) return nullptr;
  PangoFont* font = nullptr;
  pango_fontset_foreach(fontset, TakeFirstFont, &font);
  g_object_unref(fontset);
  return font;
}

// The character set the font was matched with (nullptr where it is not
// read so).
static FcCharSet* CharacterSetOf(PangoFont* font) {
  FcCharSet* set = nullptr;
  if (!Fonts().readCharacterSets || !PANGO_IS_FC_FONT(font) ||
      FcPatternGetCharSet(pango_fc_font_get_pattern(PANGO_FC_FONT(font)), FC_CHARSET, 0, &set) != FcResultMatch)
    return nullptr;
  return set;
}
// Whether the font has the character, as Pango's coverage of it answers:
// from that character set. Pango makes a coverage object at every question
// (about 1,500 instructions).
static bool FontHasChar(PangoFont* font, gunichar c) {
  if (FcCharSet* set = CharacterSetOf(font)) return FcCharSetHasChar(set, c) != FcFalse;
  return pango_font_has_char(font, c);
}

// Whether the font's first font has the printable ASCII character `c`,
// asked once per font and kept.
static bool ShapeFontHas(FontImpl* fi, PangoFont* font, char16_t c) {
  const unsigned bit = c - 0x20u;
  const uint64_t mask = 1ull << (bit & 63);
  uint64_t& has = fi->asciiHas[bit >> 6];
  if (!(fi->asciiAsked[bit >> 6] & mask)) {
    fi->asciiAsked[bit >> 6] |= mask;
    if (fi->shapeChars ? FcCharSetHasChar(fi->shapeChars, c) != FcFalse : FontHasChar(font, c)) has |= mask;
  }
  return (has & mask) != 0;
}

// The same read from the first font of the description's fontset: Pango's
// context metrics are that font's extents, rounded up to whole pixels (our
// contexts hint metrics), and its own underline and strikeout lines, as
// long as that font alone draws Pango's sample text (else the text's other
// fonts may raise them). Asking Pango lays the sample text out twice, at
// every size, for a width we seldom need. FALSE where a figure is missing
// or another font takes part: the caller asks Pango. `fi`, when given, is
// a font whose first font is `font`: its characters' answers are kept.
static bool ReadFaceExtents(PangoContext* ctx, PangoFont* font, FontImpl* fi, VerticalMetrics* out) {
  cairo_font_options_t* options = cairo_font_options_create();
  if (const cairo_font_options_t* o = pango_cairo_context_get_font_options(ctx)) cairo_font_options_merge(options, o);
  const bool hinted = cairo_font_options_get_hint_metrics(options) == CAIRO_HINT_METRICS_ON;
  cairo_font_options_destroy(options);
  if (!hinted || !font) return false;
  bool ok = true;
  const char* sample = pango_language_get_sample_string(pango_context_get_language(ctx));
  for (const char* c = sample; ok && *c; c = g_utf8_next_char(c)) {
    const gunichar u = g_utf8_get_char(c);
    ok = fi && u >= 0x20 && u <= 0x7E ? ShapeFontHas(fi, font, static_cast<char16_t>(u)) : FontHasChar(font, u);
  }
  hb_font_t* hb = ok ? pango_font_get_hb_font(font) : nullptr;
  hb_font_extents_t extents{};
  hb_position_t underlineOffset = 0, underlineSize = 0, strikeoutOffset = 0;
  ok = hb && hb_font_get_h_extents(hb, &extents) &&
       hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &underlineOffset) &&
       hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &underlineSize) &&
       hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, &strikeoutOffset);
  if (!ok) return false;
  *out = VerticalMetrics{PANGO_UNITS_CEIL(extents.ascender), PANGO_UNITS_CEIL(-extents.descender), underlineOffset,
                         underlineSize, strikeoutOffset};
  return true;
}

static VerticalMetrics PangoContextMetrics(PangoContext* ctx, const PangoFontDescription* desc) {
  PangoFontMetrics* m = pango_context_get_metrics(ctx, desc, nullptr);
  const VerticalMetrics v = FromPangoMetrics(m);
  pango_font_metrics_unref(m);
  return v;
}

static VerticalMetrics ContextMetrics(PangoContext* ctx, const PangoFontDescription* desc) {
  VerticalMetrics v{};
  if (Fonts().readFaceExtents) {
    PangoFont* font = FirstFontOf(ctx, desc);
    const bool read = ReadFaceExtents(ctx, font, nullptr, &v);
    if (font) g_object_unref(font);
    if (read) return v;
  }
  return PangoContextMetrics(ctx, desc);
}

// The pixel em of the cell ratio below.
constexpr int kCellRatioEm = 1000;

// The cell ratio of an upright face at kCellRatioEm read from the file
// fontconfig matches for the family and weight, as Pango's metrics of that
// face give it (its extents at that size rounded up to whole pixels):
// loading the face in Pango at that size would match a font pattern used
// for nothing else, on two threads of Pango's. FALSE where the face is
// transformed or variable, or nothing is found: the caller asks Pango.
static bool ReadCellRatio(const std::string& family, int weight, double* ratio) {
  FontState& f = Fonts();
  if (!f.ownConfig) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, kCellRatioEm);
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(
                                           pango_language_to_string(pango_context_get_language(f.ctx))));
  FcConfigSubstitute(f.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(f.config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  int index = 0;
  FcMatrix* matrix = nullptr;
  FcBool variable = FcFalse;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch &&
            FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) != FcResultMatch &&
            !(FcPatternGetBool(match, FC_VARIABLE, 0, &variable) == FcResultMatch && variable);
  hb_blob_t* blob = ok ? hb_blob_create_from_file_or_fail(reinterpret_cast<const char*>(file)) : nullptr;
  FcPatternDestroy(match);
  if (!blob) return false;
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, kCellRatioEm * PANGO_SCALE, kCellRatioEm * PANGO_SCALE);
  hb_font_extents_t extents{};
  ok = hb_face_get_glyph_count(face) > 0 && hb_font_get_h_extents(font, &extents);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  if (!ok) return false;
  *ratio = (PANGO_UNITS_CEIL(extents.ascender) + PANGO_UNITS_CEIL(-extents.descender)) /
           (static_cast<double>(kCellRatioEm) * PANGO_SCALE);
  return true;
}

// Ascent+descent per pixel of em of a family (for positive lfHeight).
// `family` is the one SharedFamily gives: the aliases of a face share it.
static double CellRatio(const std::string& family, int weight, bool italic) {
  std::string key = family + "/" + std::to_string(weight) + (italic ? "i" : "");
  auto it = Fonts().cellRatios.find(key);
  if (it != Fonts().cellRatios.end()) return it->second;
  double read = 0;
  if (Fonts().readFaceExtents && ReadCellRatio(family, weight, &read)) {
    if (read <= 0.1) read = 1.15;
    Fonts().cellRatios[key] = read;
    return read;
  }
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
  pango_font_description_set_absolute_size(d, static_cast<double>(kCellRatioEm) * PANGO_SCALE);
  const VerticalMetrics m = ContextMetrics(Fonts().ctx, d);
  double r = (m.ascent + m.descent) / (static_cast<double>(kCellRatioEm) * PANGO_SCALE);
  pango_font_description_free(d);
  if (r <= 0.1) r = 1.15;
  Fonts().cellRatios[key] = r;
  return r;
}

static PangoFont* ShapeFont(FontImpl* fi);

static FontImpl* Build(const LOGFONTW& lf) {
  auto* fi = new FontImpl();
  int n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
  std::string face = ToUtf8(lf.lfFaceName, n);
  std::string lower = Lower(face);
  fi->underline = lf.lfUnderline != 0;
  fi->strike = lf.lfStrikeOut != 0;
  fi->angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
  int h = lf.lfHeight;
  if (lower == "marlett" || lower == "pravenortest") {
    fi->face = lower == "marlett" ? Face::Marlett : Face::Test;
    int H = h < 0 ? -h : (h > 0 ? h : 16);
    H = std::max(H, 1);
    fi->em = H;
    fi->height = H;
    if (fi->face == Face::Test) {
      // Test face: ascent 4/5 of the height, every advance half the height.
      fi->ascent = H * 4 / 5;
      fi->aveWidth = fi->maxWidth = std::max(1, H / 2);
    } else {
      fi->ascent = H;
      fi->aveWidth = fi->maxWidth = H;
    }
    fi->descent = H - fi->ascent;
    fi->underlinePos = fi->ascent + 1;
    fi->strikePos = fi->ascent / 2;
    return fi;
  }
  if (face.empty()) face = "MS Shell Dlg";
  face = SharedFamily(face);
  int weight = lf.lfWeight == 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 1000);
  bool italic = lf.lfItalic != 0;
  double em;
  if (h < 0) em = -h;
  else if (h > 0) em = h / CellRatio(face, weight, italic);
  else em = 16 / CellRatio(face, weight, italic);
  em = std::max(1.0, std::round(em));
  fi->em = static_cast<int>(em);
  fi->mono = lf.lfQuality == NONANTIALIASED_QUALITY;
  fi->desc = pango_font_description_new();
  pango_font_description_set_family(fi->desc, face.c_str());
  pango_font_description_set_weight(fi->desc, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(fi->desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(fi->desc, em * PANGO_SCALE);
  PangoContext* ctx = fi->mono ? Fonts().ctxMono : Fonts().ctx;
  // Fonts of one description share their metrics (Pango lays a sample text
  // out for every metrics query) and the widths they measured: a program
  // makes many fonts alike.
  const std::string metricsKey = face + '\n' + std::to_string(weight) + '/' + std::to_string(fi->em) +
                                 (italic ? "i" : "") + (fi->mono ? "m" : "") + (fi->underline ? "u" : "") +
                                 (fi->strike ? "s" : "");
  const FaceMetrics* known = nullptr;
  if (Fonts().shareFamilies) {
    fi->kept = &Fonts().keptWidths[metricsKey];
    fi->metricsKey = metricsKey;
    if (auto it = Fonts().faceMetrics.find(metricsKey); it != Fonts().faceMetrics.end()) known = &it->second;
  }
  if (known) {
    fi->ascent = known->ascent;
    fi->descent = known->descent;
    fi->aveWidth = known->aveWidth;
    fi->maxWidth = known->maxWidth;
    fi->underlinePos = known->underlinePos;
    fi->underlineThickness = known->underlineThickness;
    fi->strikePos = known->strikePos;
  } else {
    // Read from the font the direct shaping uses, loaded here once for both.
    VerticalMetrics m{};
    if (!Fonts().readFaceExtents || !ReadFaceExtents(ctx, ShapeFont(fi), fi, &m))
      m = PangoContextMetrics(ctx, fi->desc);
    fi->ascent = PANGO_PIXELS_CEIL(m.ascent);
    fi->descent = PANGO_PIXELS_CEIL(m.descent);
    fi->underlinePos = fi->ascent - PANGO_PIXELS(m.underlinePosition);
    fi->underlineThickness = std::max(1, PANGO_PIXELS(m.underlineThickness));
    fi->strikePos = fi->ascent - PANGO_PIXELS(m.strikethroughPosition);
    if (Fonts().shareFamilies)
      Fonts().faceMetrics[metricsKey] =
          FaceMetrics{fi->ascent, fi->descent, fi->underlinePos, fi->underlineThickness, fi->strikePos};
  }
  fi->height = fi->ascent + fi->descent;
  fi->internalLeading = std::max(0, fi->height - fi->em);
  fi->layout = pango_layout_new(ctx);
  pango_layout_set_font_description(fi->layout, fi->desc);
  pango_layout_set_single_paragraph_mode(fi->layout, TRUE);
  if (fi->underline || fi->strike) {
    PangoAttrList* al = pango_attr_list_new();
    if (fi->underline) pango_attr_list_insert(al, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (fi->strike) pango_attr_list_insert(al, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(fi->layout, al);
    pango_attr_list_unref(al);
  }
  fi->hasText = false;
  return fi;
}

static bool ShapesAlone(FontImpl* fi, const char16_t* s, int n, bool* latin);
static PangoGlyphString* ShapeText(FontImpl* fi, const char16_t* s, int n, bool latin, PangoShapeFlags flags);
static PangoShapeFlags LayoutShapeFlags(const FontImpl* fi);

// The character widths below as Pango works them out, from texts shaped
// without a layout: the average is the width of the language's sample text
// shaped unrounded (the context's metrics shape its items so) over its
// length, the widest that of "W" laid out, rounded out to whole pixels.
// FALSE where a text is not shaped so: the caller asks Pango.
static bool ShapedCharWidths(FontImpl* fi) {
  const char* sample = pango_language_get_sample_string(pango_context_get_language(ContextOf(fi)));
  std::u16string text;
  for (const char* c = sample; *c; ++c) text += static_cast<char16_t>(static_cast<unsigned char>(*c));
  bool latin = false, wLatin = false;
  const char16_t w = u'W';
  if (text.empty() || !ShapesAlone(fi, text.data(), static_cast<int>(text.size()), &latin) ||
      !ShapesAlone(fi, &w, 1, &wLatin))
    return false;
  // Every character accepted is one cell wide.
  PangoGlyphString* glyphs = ShapeText(fi, text.data(), static_cast<int>(text.size()), latin, PANGO_SHAPE_NONE);
  const int approximate = pango_glyph_string_get_width(glyphs) / static_cast<int>(text.size());
  pango_glyph_string_free(glyphs);
  glyphs = ShapeText(fi, &w, 1, wLatin, LayoutShapeFlags(fi));
  const int widest = PANGO_PIXELS_CEIL(pango_glyph_string_get_width(glyphs));
  pango_glyph_string_free(glyphs);
  fi->aveWidth = std::max(1, PANGO_PIXELS(approximate));
  fi->maxWidth = std::max(widest, fi->aveWidth);
  return true;
}

// The average and widest character widths of a font, worked out when first
// asked for and kept for the fonts of its description.
static void CharWidths(FontImpl* fi) {
  if (fi->aveWidth > 0) return;
  FaceMetrics* shared = nullptr;
  if (!fi->metricsKey.empty() && Fonts().shareFamilies) {
    if (auto it = Fonts().faceMetrics.find(fi->metricsKey); it != Fonts().faceMetrics.end()) shared = &it->second;
  }
  if (shared && shared->aveWidth > 0) {
    fi->aveWidth = shared->aveWidth;
    fi->maxWidth = shared->maxWidth;
    return;
  }
  if (!ShapedCharWidths(fi)) {
    PangoFontMetrics* m = pango_context_get_metrics(fi->mono ? Fonts().ctxMono : Fonts().ctx, fi->desc, nullptr);
    fi->aveWidth = std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m)));
    pango_font_metrics_unref(m);
    pango_layout_set_text(fi->layout, "W", 1);
    fi->hasText = false;
    PangoRectangle lr;
    pango_layout_get_pixel_extents(fi->layout, nullptr, &lr);
    fi->maxWidth = std::max(lr.width, fi->aveWidth);
  }
  if (shared) {
    shared->aveWidth = fi->aveWidth;
    shared->maxWidth = fi->maxWidth;
  }
}

// The device font of the DC's current font: fonts are sized in logical
// units, so a scaling mapping mode (a printed page drawn in screen units)
// scales them.
static FontImpl* Impl(DC* dc) {
  Font* f = As<Font>(dc->st.font, Kind::Font);
  if (!f) f = As<Font>(StockFont(SYSTEM_FONT), Kind::Font);
  double k = std::fabs(dc->ScaleY());
  long key = std::lround(k * 1024);
  if (key == 1024 || key <= 0) {
    if (!f->impl) f->impl = Build(f->lf);
    return f->impl;
  }
  for (auto& e : f->scaled)
    if (e.first == key) return e.second;
  LOGFONTW lf = f->lf;
  lf.lfHeight = static_cast<LONG>(std::lround(lf.lfHeight == 0 ? 16 * k : lf.lfHeight * k));
  if (lf.lfHeight == 0) lf.lfHeight = f->lf.lfHeight < 0 ? -1 : 1;
  lf.lfWidth = static_cast<LONG>(std::lround(lf.lfWidth * std::fabs(dc->ScaleX())));
  FontImpl* fi = Build(lf);
  f->scaled.push_back({key, fi});
  return fi;
}

// Device pixels ↔ logical units of the DC's mapping.
static int LogicalX(DC* dc, int v) {
  double k = std::fabs(dc->ScaleX());
  return k == 1 ? v : static_cast<int>(std::lround(v / k));
}
static int LogicalY(DC* dc, int v) {
  double k = std::fabs(dc->ScaleY());
  return k == 1 ? v : static_cast<int>(std::lround(v / k));
}
static int DeviceExtra(DC* dc) {
  double k = std::fabs(dc->ScaleX());
  return k == 1 ? dc->st.charExtra : static_cast<int>(std::lround(dc->st.charExtra * k));
}

static HFONT NewFont(const LOGFONTW& lf, bool stock) {
  auto* f = new Font();
  f->lf = lf;
  f->stock = stock;
  Register(f);
  return HandleOf<HFONT>(f);
}

static void SetFace(LOGFONTW* lf, const char* face) {
  std::u16string u = ToUtf16(face);
  size_t n = std::min<size_t>(u.size(), LF_FACESIZE - 1);
  std::memcpy(lf->lfFaceName, u.data(), n * 2);
  lf->lfFaceName[n] = 0;
}

HFONT StockFont(int index) {
  PV_GDI_LOCK;
  HFONT* fonts = State().stockFonts;
  if (!fonts[index]) {
    LOGFONTW lf{};
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfWeight = FW_NORMAL;
    switch (index) {
      case SYSTEM_FONT:
      case DEVICE_DEFAULT_FONT:
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        SetFace(&lf, "System");
        break;
      case DEFAULT_GUI_FONT:
        lf.lfHeight = -11;
        SetFace(&lf, "MS Shell Dlg");
        break;
      case ANSI_VAR_FONT:
        lf.lfHeight = 13;
        SetFace(&lf, "MS Sans Serif");
        break;
      case OEM_FIXED_FONT:
      case ANSI_FIXED_FONT:
      case SYSTEM_FIXED_FONT:
        lf.lfHeight = 13;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        SetFace(&lf, "Courier New");
        break;
      default:
        return nullptr;
    }
    fonts[index] = NewFont(lf, true);
  }
  return fonts[index];
}

// ---- measuring ---------------------------------------------------------------------------------------------
// Texts longer than this are measured each time (a paragraph, not a label).
constexpr int kKeptWidthMaxChars = 64;
constexpr std::size_t kKeptWidthsPerFont = 1024;
// Layouts kept for all fonts: enough for the labels of a whole bar.
constexpr std::size_t kKeptLayouts = 96;

// The kept layout of the text in the font's description, made (from the
// font's own layout, its attributes and all) when there is none.
static PangoLayout* KeptLayoutOf(FontImpl* fi, const char16_t* s, int n) {
  FontState& f = Fonts();
  std::vector<KeptLayout>& kept = f.keptLayouts;
  for (std::size_t i = kept.size(); i-- > 0;) {
    KeptLayout& k = kept[i];
    if (k.owner != fi->kept || k.generation != f.generation || k.text.size() != static_cast<std::size_t>(n) ||
        std::char_traits<char16_t>::compare(k.text.data(), s, n) != 0)
      continue;
    if (i + 1 != kept.size()) std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(i) + 1, kept.end());
    return kept.back().layout;
  }
  if (kept.size() >= kKeptLayouts) {
    g_object_unref(kept.front().layout);
    kept.erase(kept.begin());
  }
  PangoLayout* layout = pango_layout_copy(fi->layout);
  std::string u = ToUtf8(s, n);
  pango_layout_set_text(layout, u.data(), static_cast<int>(u.size()));
  kept.push_back(KeptLayout{fi->kept, f.generation, std::u16string(s, static_cast<std::size_t>(n)), layout});
  return layout;
}

// The layout of the text in the font. The font keeps its last text:
// measuring and then drawing the same string (DrawText, TextOut with
// alignment) lays it out once; labels are laid out once for the fonts of a
// description.
static PangoLayout* SetText(FontImpl* fi, const char16_t* s, int n) {
  if (fi->hasText && fi->lastText.size() == static_cast<size_t>(n) &&
      std::char_traits<char16_t>::compare(fi->lastText.data(), s, n) == 0)
    return fi->current;
  fi->lastText.assign(s, n);
  fi->hasText = true;
  fi->lastWidth = -1;
  PangoLayout* layout = fi->layout;
  if (fi->kept != &fi->ownWidths && n <= kKeptWidthMaxChars) {
    layout = KeptLayoutOf(fi, s, n);
  } else {
    std::string u = ToUtf8(s, n);
    pango_layout_set_text(fi->layout, u.data(), static_cast<int>(u.size()));
  }
  g_object_ref(layout);
  if (fi->current) g_object_unref(fi->current);
  fi->current = layout;
  return layout;
}

// ---- texts shaped without a layout ----------------------------------------------------------------------------
// A layout gives a line of printable ASCII characters that the first font
// of the description all has one run: that font, one script (Latin where a
// letter is, else Common), left to right, in the context's language. Shaped
// so directly, the text has the run's glyphs, its width their sum, without
// the layout's itemising, line breaking and glyph extents.
// The first font of the description's fontset, loaded again after fonts
// are added; nullptr when there is none.
static PangoFont* ShapeFont(FontImpl* fi) {
  const unsigned generation = Fonts().generation;
  if (fi->shapeGeneration == generation && (fi->shapeFont || fi->asciiAsked[0] == ~0ull)) return fi->shapeFont;
  if (fi->shapeFont) g_object_unref(fi->shapeFont);
  fi->shapeFont = nullptr;
  fi->shapeChars = nullptr;
  fi->asciiAsked[0] = fi->asciiAsked[1] = fi->asciiHas[0] = fi->asciiHas[1] = 0;
  fi->shapeBaseline = -1;
  fi->shapeGeneration = generation;
  fi->shapeFont = FirstFontOf(ContextOf(fi), fi->desc);
  if (fi->shapeFont) fi->shapeChars = CharacterSetOf(fi->shapeFont);
  if (!fi->shapeFont) fi->asciiAsked[0] = fi->asciiAsked[1] = ~0ull;  // nothing to ask again
  return fi->shapeFont;
}

// Whether the text can be shaped without a layout; `latin` tells its script.
static bool ShapesAlone(FontImpl* fi, const char16_t* s, int n, bool* latin) {
  if (!Fonts().shapeOutsideLayouts || fi->face != Face::Pango || n <= 0) return false;
  PangoFont* font = ShapeFont(fi);
  if (!font) return false;
  *latin = false;
  for (int i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c < 0x20 || c > 0x7E || !ShapeFontHas(fi, font, c)) return false;
    *latin = *latin || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
  }
  return true;
}

// The flags a layout shapes its runs with in the font's context.
static PangoShapeFlags LayoutShapeFlags(const FontImpl* fi) {
  return pango_context_get_round_glyph_positions(ContextOf(fi)) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
}

// The glyphs of a text ShapesAlone accepted, as an item of it has them
// shaped with `flags` (LayoutShapeFlags: the layout's run).
static PangoGlyphString* ShapeText(FontImpl* fi, const char16_t* s, int n, bool latin, PangoShapeFlags flags) {
  PangoContext* ctx = ContextOf(fi);
  std::string u(static_cast<std::size_t>(n), '\0');
  for (int i = 0; i < n; ++i) u[static_cast<std::size_t>(i)] = static_cast<char>(s[i]);
  const PangoScript script = latin ? PANGO_SCRIPT_LATIN : PANGO_SCRIPT_COMMON;
  // The language the layout's item takes for its script.
  PangoLanguage* language = pango_context_get_language(ctx);
  if (!pango_language_includes_script(language, script)) {
    language = pango_script_get_sample_language(script);
    if (!language) language = pango_language_from_string("xx");
  }
  PangoAnalysis analysis{};
  analysis.font = fi->shapeFont;
  analysis.level = 0;
  analysis.gravity = static_cast<guint8>(pango_context_get_gravity(ctx));
  analysis.script = static_cast<guint8>(script);
  analysis.language = language;
  PangoGlyphString* glyphs = pango_glyph_string_new();
  pango_shape_with_flags(u.data(), n, u.data(), n, &analysis, glyphs, flags);
  return glyphs;
}

// Glyphs of a text, kept for the fonts of its description or the caller's
// to free (`own`).
struct ShapedText {
  PangoGlyphString* glyphs = nullptr;
  bool own = false;
  ShapedText() = default;
  ShapedText(const ShapedText&) = delete;
  ShapedText& operator=(const ShapedText&) = delete;
  ~ShapedText() {
    if (own) pango_glyph_string_free(glyphs);
  }
};

// The font's kept texts, forgotten when fonts have been added since.
static KeptWidths& KeptOf(FontImpl* fi) {
  KeptWidths& kept = *fi->kept;
  if (kept.generation != Fonts().generation) {
    kept.widths.clear();
    kept.generation = Fonts().generation;
  }
  return kept;
}

// The glyphs of a text ShapesAlone accepted, kept with its width for the
// fonts of its description while there is room.
static void Shape(FontImpl* fi, const char16_t* s, int n, bool latin, ShapedText* out) {
  const std::u16string_view text(s, static_cast<std::size_t>(n));
  KeptWidths& kept = KeptOf(fi);
  auto known = n <= kKeptWidthMaxChars ? kept.widths.find(text) : kept.widths.end();
  if (known != kept.widths.end() && known->second.glyphs) {
    out->glyphs = known->second.glyphs.get();
    return;
  }
  PangoGlyphString* glyphs = ShapeText(fi, s, n, latin, LayoutShapeFlags(fi));
  out->glyphs = glyphs;
  if (known != kept.widths.end()) {
    known->second.glyphs.reset(glyphs);
  } else if (n <= kKeptWidthMaxChars && kept.widths.size() < kKeptWidthsPerFont) {
    kept.widths.emplace(std::u16string(text),
                        KeptText{pango_glyph_string_get_width(glyphs), std::unique_ptr<PangoGlyphString, FreeGlyphs>(glyphs)});
  } else {
    out->own = true;
  }
}

static int RawWidth(FontImpl* fi, const char16_t* s, int n) {
  if (n <= 0) return 0;
  if (fi->face != Face::Pango) return n * fi->aveWidth;
  const unsigned generation = Fonts().generation;
  KeptWidths& kept = KeptOf(fi);
  const bool keep = n <= kKeptWidthMaxChars;
  if (keep) {
    auto known = kept.widths.find(std::u16string_view(s, static_cast<std::size_t>(n)));
    if (known != kept.widths.end()) return PANGO_PIXELS(known->second.width);
  }
  if (bool latin; ShapesAlone(fi, s, n, &latin)) {
    ShapedText shaped;
    Shape(fi, s, n, latin, &shaped);
    return PANGO_PIXELS(pango_glyph_string_get_width(shaped.glyphs));
  }
  PangoLayout* layout = SetText(fi, s, n);
  // Measuring the same text again (a label met twice, measured and then
  // drawn) does not ask the layout again.
  if (fi->lastWidth < 0 || fi->lastGeneration != generation) {
    PangoRectangle lr;
    pango_layout_get_extents(layout, nullptr, &lr);
    fi->lastWidth = lr.width;
    fi->lastGeneration = generation;
  }
  if (keep && kept.widths.size() < kKeptWidthsPerFont)
    kept.widths.emplace(std::u16string(s, static_cast<std::size_t>(n)), KeptText{fi->lastWidth, nullptr});
  return PANGO_PIXELS(fi->lastWidth);
}

static int DeviceWidth(DC* dc, const char16_t* s, int n) { return RawWidth(Impl(dc), s, n) + DeviceExtra(dc) * n; }

int MeasureText(DC* dc, const char16_t* s, int n) { return LogicalX(dc, DeviceWidth(dc, s, n)); }

// Width of every prefix of s in device pixels: out[i] = width of s[0..i).
static std::vector<int> DevicePrefixWidths(DC* dc, const char16_t* s, int n) {
  FontImpl* fi = Impl(dc);
  int extra = DeviceExtra(dc);
  std::vector<int> out(n + 1, 0);
  if (fi->face != Face::Pango) {
    for (int i = 0; i <= n; ++i) out[i] = i * (fi->aveWidth + extra);
    return out;
  }
  if (n == 0) return out;
  PangoLayout* layout = SetText(fi, s, n);
  std::vector<int> off = ByteOffsets(s, n);
  // Cluster extents give the x where each cluster ends.
  std::vector<int> endAtByte(off[n] + 1, -1);
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoRectangle lr;
    pango_layout_iter_get_cluster_extents(it, nullptr, &lr);
    int idx = pango_layout_iter_get_index(it);
    if (idx >= 0 && idx <= off[n]) endAtByte[idx] = -2 - (lr.x);  // start x of the cluster at idx
  } while (pango_layout_iter_next_cluster(it));
  pango_layout_iter_free(it);
  PangoRectangle total;
  pango_layout_get_extents(layout, nullptr, &total);
  int last = 0;
  for (int i = 0; i < n; ++i) {
    int v = endAtByte[off[i]];
    if (v <= -2) last = PANGO_PIXELS(-(v + 2));
    out[i] = last + extra * i;
  }
  out[n] = PANGO_PIXELS(total.width) + extra * n;
  // Inside a cluster (e.g. a surrogate pair) widths do not decrease.
  for (int i = 1; i <= n; ++i) out[i] = std::max(out[i], out[i - 1]);
  return out;
}

// The same in logical units.
static std::vector<int> PrefixWidths(DC* dc, const char16_t* s, int n) {
  std::vector<int> out = DevicePrefixWidths(dc, s, n);
  if (std::fabs(dc->ScaleX()) != 1)
    for (int& v : out) v = LogicalX(dc, v);
  return out;
}

void GetMetrics(DC* dc, TEXTMETRICW* tm) {
  FontImpl* fi = Impl(dc);
  CharWidths(fi);
  Font* f = As<Font>(dc->st.font, Kind::Font);
  const LOGFONTW& lf = f ? f->lf : As<Font>(StockFont(SYSTEM_FONT), Kind::Font)->lf;
  std::memset(tm, 0, sizeof *tm);
  tm->tmHeight = LogicalY(dc, fi->height);
  tm->tmAscent = LogicalY(dc, fi->ascent);
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  tm->tmInternalLeading = LogicalY(dc, fi->internalLeading);
  tm->tmExternalLeading = LogicalY(dc, fi->externalLeading);
  tm->tmAveCharWidth = std::max(1, LogicalX(dc, fi->aveWidth));
  tm->tmMaxCharWidth = std::max(1, LogicalX(dc, fi->maxWidth));
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic ? 1 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || fi->face != Face::Pango;
  // The low bit set means a variable pitch (the flag's historical sense).
  tm->tmPitchAndFamily =
      static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | (lf.lfPitchAndFamily & 0xF0));
  tm->tmCharSet = fi->face == Face::Marlett ? SYMBOL_CHARSET : lf.lfCharSet;
}

// ---- glyphs we draw ----------------------------------------------------------------------------------------
static void MarlettGlyph(cairo_t* cr, char16_t ch, double x, double y, double s) {
  // Shapes in a unit square scaled to the cell (s = cell height).
  auto rect = [&](double l, double t, double w, double h) { cairo_rectangle(cr, x + l * s, y + t * s, w * s, h * s); };
  double th = std::max(1.0, std::round(s / 9)) / s;  // stroke thickness in units
  auto poly = [&](std::initializer_list<double> pts) {
    auto p = pts.begin();
    cairo_move_to(cr, x + p[0] * s, y + p[1] * s);
    for (size_t i = 2; i + 1 < pts.size(); i += 2) cairo_line_to(cr, x + p[i] * s, y + p[i + 1] * s);
    cairo_close_path(cr);
  };
  auto line = [&](double x0, double y0, double x1, double y1, double w) {
    cairo_set_line_width(cr, w * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr, x + x0 * s, y + y0 * s);
    cairo_line_to(cr, x + x1 * s, y + y1 * s);
    cairo_stroke(cr);
  };
  switch (ch) {
    case u'0':
      rect(0.2, 0.7, 0.5, 2 * th);
      break;    // minimise
    case u'1':  // maximise
      rect(0.15, 0.15, 0.7, 0.7);
      rect(0.15 + th, 0.15 + 2 * th, 0.7 - 2 * th, 0.7 - 3 * th);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      break;
    case u'2':  // restore
      rect(0.3, 0.1, 0.55, 0.5);
      rect(0.3 + th, 0.1 + 2 * th, 0.55 - 2 * th, 0.5 - 3 * th);
      rect(0.15, 0.35, 0.55, 0.5);
      rect(0.15 + th, 0.35 + 2 * th, 0.55 - 2 * th, 0.5 - 3 * th);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      break;
    case u'r':  // close
      line(0.25, 0.25, 0.75, 0.75, 1.5 * th);
      line(0.75, 0.25, 0.25, 0.75, 1.5 * th);
      return;
    case u'3':
      poly({0.6, 0.25, 0.6, 0.75, 0.35, 0.5});
      break;  // left
    case u'4':
      poly({0.4, 0.25, 0.4, 0.75, 0.65, 0.5});
      break;  // right
    case u'5':
      poly({0.25, 0.6, 0.75, 0.6, 0.5, 0.35});
      break;  // up
    case u'6':
    case u'u':
      poly({0.25, 0.4, 0.75, 0.4, 0.5, 0.65});
      break;  // down
    case u'8':
    case u'w':
      poly({0.4, 0.3, 0.4, 0.7, 0.6, 0.5});
      break;  // small right (sub-menu)
    case u'7':
      poly({0.6, 0.3, 0.6, 0.7, 0.4, 0.5});
      break;  // small left
    case u't':
      poly({0.3, 0.6, 0.7, 0.6, 0.5, 0.4});
      break;    // small up
    case u'a':  // check mark
    case u'b':
      cairo_move_to(cr, x + 0.2 * s, y + 0.5 * s);
      cairo_line_to(cr, x + 0.4 * s, y + 0.7 * s);
      cairo_line_to(cr, x + 0.8 * s, y + 0.3 * s);
      cairo_set_line_width(cr, 2 * th * s);
      cairo_stroke(cr);
      return;
    case u'h':  // bullet
    case u'i':
      cairo_arc(cr, x + 0.5 * s, y + 0.5 * s, 0.12 * s, 0, 2 * M_PI);
      break;
    case u'n':
      cairo_arc(cr, x + 0.5 * s, y + 0.5 * s, 0.25 * s, 0, 2 * M_PI);
      break;  // radio dot
    case u'l':
      cairo_arc(cr, x + 0.5 * s, y + 0.5 * s, 0.4 * s, 0, 2 * M_PI);
      break;    // radio face
    case u'o':  // size grip
    case u'p':
      for (double k : {0.3, 0.55, 0.8}) line(k, 0.9, 0.9, k, th);
      return;
    case u'x':
      line(0.3, 0.3, 0.7, 0.7, th);
      line(0.7, 0.3, 0.3, 0.7, th);
      return;
    case u's':
      rect(0.3, 0.3, 0.4, 0.4);
      break;  // stop
    case u'y':
      cairo_arc(cr, x + 0.5 * s, y + 0.5 * s, 0.3 * s, 0, 2 * M_PI);
      break;
    default:
      return;  // unknown glyphs draw nothing
  }
  cairo_fill(cr);
}

// Set by DrawText for DT_RTLREADING while it draws.
static thread_local bool t_rtlReading = false;

static PangoLayout* RtlLayout(FontImpl* fi) {
  if (!fi->rtlLayout) {
    fi->rtlLayout = pango_layout_new(fi->mono ? Fonts().ctxMonoRtl : Fonts().ctxRtl);
    pango_layout_set_font_description(fi->rtlLayout, fi->desc);
    pango_layout_set_auto_dir(fi->rtlLayout, FALSE);
    pango_layout_set_single_paragraph_mode(fi->rtlLayout, TRUE);
    if (PangoAttrList* al = pango_layout_get_attributes(fi->layout)) pango_layout_set_attributes(fi->rtlLayout, al);
  }
  return fi->rtlLayout;
}

// How far down a layout must move so that its baseline lies at the font's
// ascent: a line with characters from a taller fallback face (Chinese in a
// Latin font) would otherwise sit lower than the same font's Latin text.
static double BaselineShift(FontImpl* fi, PangoLayout* l) {
  return fi->ascent - static_cast<double>(pango_layout_get_baseline(l)) / PANGO_SCALE;
}

// Whether the font's text may be drawn from its glyphs instead of a layout
// on this target: upright, with no line of the font's to draw, and on a
// surface that keeps no text with the glyphs (a printed page keeps it).
static bool DrawsShapedAlone(const FontImpl* fi, cairo_t* cr) {
  return fi->angle == 0 && !fi->underline && !fi->strike && !cairo_surface_has_show_text_glyphs(cairo_get_target(cr));
}

void DrawRun(DC* dc, int x, int y, const char16_t* s, int n, int ulIndex, const RECT* clipLogical, bool opaque) {
  FontImpl* fi = Impl(dc);
  // Per-character positions only when something needs them.
  bool perChar = fi->face != Face::Pango || dc->st.charExtra != 0 || (ulIndex >= 0 && ulIndex < n);
  std::vector<int> widths;  // device pixels
  int w;
  if (perChar) {
    widths = DevicePrefixWidths(dc, s, n);
    w = widths[n];
  } else {
    w = DeviceWidth(dc, s, n);
  }
  // The run's box: its logical origin placed by the mapping, its size the device font's.
  RECT box = dc->ToTargetRect(x, y, x + LogicalX(dc, w), y + LogicalY(dc, fi->height));
  box.right = box.left + w;
  box.bottom = box.top + fi->height;
  cairo_t* cr = dc->Cairo();
  if (!cr) return;
  if (clipLogical) {
    RECT c = dc->ToTargetRect(clipLogical->left, clipLogical->top, clipLogical->right, clipLogical->bottom);
    cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(cr);
  }
  COLORREF tc = dc->MapColor(dc->st.text);
  if (opaque) {
    COLORREF bk = dc->MapColor(dc->st.bk);
    cairo_set_source_rgb(cr, GetRValue(bk) / 255.0, GetGValue(bk) / 255.0, GetBValue(bk) / 255.0);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, GetRValue(tc) / 255.0, GetGValue(tc) / 255.0, GetBValue(tc) / 255.0);
  double ox = box.left, oy = box.top;
  if (fi->angle != 0) {
    cairo_translate(cr, ox, oy);
    cairo_rotate(cr, -fi->angle);
    ox = oy = 0;
  }
  if (fi->face == Face::Pango && n > 0) {
    bool rtl = t_rtlReading || (dc->st.textAlign & TA_RTLREADING);
    if (rtl && dc->st.charExtra == 0) {
      // Right-to-left reading order: bidirectional runs ordered from the right.
      PangoLayout* l = RtlLayout(fi);
      std::string u = ToUtf8(s, n);
      pango_layout_set_text(l, u.data(), static_cast<int>(u.size()));
      cairo_move_to(cr, ox, oy + BaselineShift(fi, l));
      pango_cairo_show_layout(cr, l);
    } else if (bool latin; dc->st.charExtra == 0 && DrawsShapedAlone(fi, cr) && ShapesAlone(fi, s, n, &latin)) {
      ShapedText shaped;
      Shape(fi, s, n, latin, &shaped);
      // Where the layout's run would put its baseline, in the same steps:
      // the top of its glyphs' logical boxes, which the font gives each of
      // its glyphs alike.
      if (fi->shapeBaseline < 0) {
        PangoRectangle logical;
        pango_glyph_string_extents(shaped.glyphs, fi->shapeFont, nullptr, &logical);
        fi->shapeBaseline = -logical.y;
      }
      const double baseline = static_cast<double>(fi->shapeBaseline) / PANGO_SCALE;
      cairo_move_to(cr, ox, (oy + (fi->ascent - baseline)) + baseline);
      pango_cairo_show_glyph_string(cr, fi->shapeFont, shaped.glyphs);
    } else if (dc->st.charExtra == 0) {
      PangoLayout* layout = SetText(fi, s, n);
      cairo_move_to(cr, ox, oy + BaselineShift(fi, layout));
      pango_cairo_show_layout(cr, layout);
    } else {
      for (int i = 0; i < n; ++i) {
        PangoLayout* layout = SetText(fi, s + i, 1);
        cairo_move_to(cr, ox + widths[i], oy + BaselineShift(fi, layout));
        pango_cairo_show_layout(cr, layout);
      }
    }
  } else if (n > 0) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (int i = 0; i < n; ++i) {
      double gx = ox + widths[i];
      if (fi->face == Face::Test) {
        // Test glyphs: a solid block one pixel narrower than the advance, over the ascent.
        if (s[i] != u' ' && s[i] != u'\t') {
          cairo_rectangle(cr, gx, oy, std::max(1, fi->aveWidth - 1), fi->ascent);
          cairo_fill(cr);
        }
      } else {
        MarlettGlyph(cr, s[i], gx, oy, fi->height);
      }
    }
    if (fi->underline) {
      cairo_rectangle(cr, ox, oy + fi->underlinePos, w, fi->underlineThickness);
      cairo_fill(cr);
    }
  }
  if (ulIndex >= 0 && ulIndex < n) {
    // Mnemonic underline under one character.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    int x0 = widths[ulIndex], x1 = widths[ulIndex + 1];
    int uy = std::min(fi->ascent + 1, fi->height - 1);
    cairo_rectangle(cr, ox + x0, oy + uy, std::max(1, x1 - x0), fi->underlineThickness);
    cairo_fill(cr);
  }
  dc->ReleaseCairo(cr);
}

// ---- DrawText ------------------------------------------------------------------------------------------------
struct Line {
  std::u16string text;
  int ul = -1;  // mnemonic index within text
  int width = 0;
};

static const char16_t kEllipsis[] = u"...";

// Removes '&' prefixes; returns the mnemonic's index in the result (-1 none).
// Characters of the scripts written without blanks (Han, kana, Hangul,
// full-width forms): a line may break before or after each of them.
static bool Ideographic(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0xD800 && c <= 0xDFFF);
}
// Closing punctuation never starts a line, opening punctuation never ends one.
static bool NoLineStart(char16_t c) {
  static const std::u16string_view k =
      u"、。，．：；？！）〉》」"
      u"』】〕〗］｝ー’”…·"
      u")]},.;:?!%";
  return k.find(c) != std::u16string_view::npos;
}
static bool NoLineEnd(char16_t c) {
  static const std::u16string_view k = u"（〈《「『【〔〖［｛‘“([{";
  return k.find(c) != std::u16string_view::npos;
}
// May a line break between s[i-1] and s[i] (no blank involved)?
static bool IdeographBreak(const std::u16string& s, size_t i) {
  if (i == 0 || i >= s.size()) return false;
  char16_t a = s[i - 1], b = s[i];
  if (b >= 0xDC00 && b <= 0xDFFF) return false;  // inside a surrogate pair
  if (!Ideographic(a) && !Ideographic(b)) return false;
  if (a == u' ' || b == u' ') return false;
  return !NoLineStart(b) && !NoLineEnd(a);
}

static std::u16string StripPrefix(const std::u16string& s, int* ul) {
  std::u16string out;
  *ul = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') {
        out += u'&';
        ++i;
        continue;
      }
      if (i + 1 < s.size() && *ul < 0) *ul = static_cast<int>(out.size());
      continue;
    }
    out += s[i];
  }
  return out;
}

struct TextCtx {
  DC* dc;
  int tabWidth;
  bool expandTabs;
};

// Width of a line with tabs expanded.
static int LineWidth(const TextCtx& tc, const std::u16string& s) {
  if (!tc.expandTabs || s.find(u'\t') == std::u16string::npos)
    return MeasureText(tc.dc, s.data(), static_cast<int>(s.size()));
  int x = 0;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == u'\t') {
      x += MeasureText(tc.dc, s.data() + start, static_cast<int>(i - start));
      if (i < s.size()) x = (x / tc.tabWidth + 1) * tc.tabWidth;
      start = i + 1;
    }
  }
  return x;
}

static void DrawLineTabs(const TextCtx& tc, int x, int y, const Line& ln, const RECT* clip, bool opaque) {
  if (!tc.expandTabs || ln.text.find(u'\t') == std::u16string::npos) {
    DrawRun(tc.dc, x, y, ln.text.data(), static_cast<int>(ln.text.size()), ln.ul, clip, opaque);
    return;
  }
  int cx = 0;
  size_t start = 0;
  for (size_t i = 0; i <= ln.text.size(); ++i) {
    if (i == ln.text.size() || ln.text[i] == u'\t') {
      int ul = (ln.ul >= static_cast<int>(start) && ln.ul < static_cast<int>(i)) ? ln.ul - static_cast<int>(start) : -1;
      DrawRun(tc.dc, x + cx, y, ln.text.data() + start, static_cast<int>(i - start), ul, clip, opaque);
      cx += MeasureText(tc.dc, ln.text.data() + start, static_cast<int>(i - start));
      if (i < ln.text.size()) cx = (cx / tc.tabWidth + 1) * tc.tabWidth;
      start = i + 1;
    }
  }
}

// Cuts text so that text + "..." fits in `avail`.
static std::u16string EndEllipsis(const TextCtx& tc, const std::u16string& s, int avail, bool wordTrim) {
  int ew = MeasureText(tc.dc, kEllipsis, 3);
  std::vector<int> pw = PrefixWidths(tc.dc, s.data(), static_cast<int>(s.size()));
  int k = static_cast<int>(s.size());
  while (k > 0 && pw[k] + ew > avail) --k;
  // Do not split a surrogate pair.
  if (k > 0 && k < static_cast<int>(s.size()) && s[k] >= 0xDC00 && s[k] <= 0xDFFF) --k;
  std::u16string head = s.substr(0, k);
  if (wordTrim)
    while (!head.empty() && head.back() == u' ') head.pop_back();
  return head + kEllipsis;
}

static std::u16string PathEllipsis(const TextCtx& tc, const std::u16string& s, int avail) {
  size_t sep = s.find_last_of(u"\\/");
  if (sep == std::u16string::npos) return EndEllipsis(tc, s, avail, false);
  std::u16string tail = s.substr(sep);
  std::u16string head = s.substr(0, sep);
  while (!head.empty()) {
    head.pop_back();
    std::u16string cand = head + kEllipsis + tail;
    if (LineWidth(tc, cand) <= avail) return cand;
  }
  std::u16string cand = kEllipsis + tail;
  if (LineWidth(tc, cand) <= avail) return cand;
  return EndEllipsis(tc, cand, avail, false);
}

static int DoDrawText(HDC hdc, const char16_t* text, int count, RECT* rc, UINT fmt, DRAWTEXTPARAMS* params,
                      char16_t* modify) {
  PV_GDI_LOCK;
  DC* dc = GetDC_(hdc);
  if (!dc || !rc) return 0;
  if (!text) {
    if (count != 0) return 0;
    text = u"";
  }
  if (count < 0) {
    count = 0;
    while (text[count]) ++count;
  }
  // What GetTextMetrics gives, but the character widths only when tabs
  // are expanded: working them out costs more than many a label's drawing.
  FontImpl* fi = Impl(dc);
  TEXTMETRICW tm{};
  tm.tmHeight = LogicalY(dc, fi->height);
  tm.tmAscent = LogicalY(dc, fi->ascent);
  tm.tmExternalLeading = LogicalY(dc, fi->externalLeading);
  int tabChars = 8;
  if (fmt & DT_TABSTOP) {
    tabChars = (fmt >> 8) & 0xFF;
    fmt &= ~0xFF00u | DT_TABSTOP;
  }
  int leftMargin = 0, rightMargin = 0;
  if (params) {
    if (params->iTabLength > 0) tabChars = params->iTabLength;
    leftMargin = params->iLeftMargin;
    rightMargin = params->iRightMargin;
    params->uiLengthDrawn = 0;
  }
  if (tabChars <= 0) tabChars = 8;
  const bool expandTabs = (fmt & DT_EXPANDTABS) != 0;
  if (expandTabs) {
    CharWidths(fi);
    tm.tmAveCharWidth = std::max(1, LogicalX(dc, fi->aveWidth));
  }
  TextCtx tc{dc, std::max(1, tabChars * tm.tmAveCharWidth), expandTabs};
  int lineH = tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  RECT r = *rc;
  r.left += leftMargin;
  r.right -= rightMargin;
  int avail = r.right - r.left;
  std::u16string all(text, text + count);

  // Paragraphs.
  std::vector<std::u16string> paras;
  if (fmt & DT_SINGLELINE) {
    std::u16string one;
    for (char16_t c : all)
      if (c != u'\r' && c != u'\n') one += c;
    paras.push_back(one);
  } else {
    std::u16string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == u'\r' || all[i] == u'\n') {
        paras.push_back(cur);
        cur.clear();
        if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
      } else {
        cur += all[i];
      }
    }
    paras.push_back(cur);
  }

  bool prefix = !(fmt & DT_NOPREFIX);
  std::vector<Line> lines;
  for (const std::u16string& p : paras) {
    int ul = -1;
    std::u16string plain = prefix ? StripPrefix(p, &ul) : p;
    if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE) && avail > 0) {
      size_t start = 0;
      if (plain.empty()) lines.push_back(Line{u"", -1, 0});
      while (start < plain.size()) {
        // Longest prefix that fits, broken after a space where possible.
        std::u16string rest = plain.substr(start);
        std::vector<int> pw;
        if (!tc.expandTabs || rest.find(u'\t') == std::u16string::npos) {
          pw = PrefixWidths(dc, rest.data(), static_cast<int>(rest.size()));
        } else {
          pw.resize(rest.size() + 1);
          for (size_t k = 0; k <= rest.size(); ++k) pw[k] = LineWidth(tc, rest.substr(0, k));
        }
        size_t fit = 0;
        while (fit < rest.size() && pw[fit + 1] <= avail) ++fit;
        size_t take, next;
        if (fit == rest.size()) {
          take = next = rest.size();
        } else {
          // The last break that fits: after a blank, or between
          // ideographs (as Windows breaks Chinese and Japanese text).
          size_t brk = std::u16string::npos;
          bool atBlank = false;
          for (size_t k = fit + 1; k-- > 0;) {
            if (k < rest.size() && rest[k] == u' ') {
              brk = k;
              atBlank = true;
              break;
            }
            if (IdeographBreak(rest, k)) {
              brk = k;
              break;
            }
          }
          if (brk != std::u16string::npos && brk > 0 && !atBlank) {
            take = next = brk;
          } else if (brk != std::u16string::npos && brk > 0) {
            take = brk;
            next = brk;
            while (next < rest.size() && rest[next] == u' ') ++next;
          } else if (brk == 0) {
            take = 0;
            next = 1;
          } else if (fmt & DT_EDITCONTROL) {
            take = next = std::max<size_t>(fit, 1);
          } else {
            // A word longer than the line stays whole.
            size_t e = 1;
            while (e < rest.size() && rest[e] != u' ' && !IdeographBreak(rest, e)) ++e;
            take = e;
            next = take;
            while (next < rest.size() && rest[next] == u' ') ++next;
          }
        }
        Line ln;
        ln.text = rest.substr(0, take);
        while (!ln.text.empty() && ln.text.back() == u' ' && take < rest.size()) ln.text.pop_back();
        if (ul >= static_cast<int>(start) && ul < static_cast<int>(start + take)) ln.ul = ul - static_cast<int>(start);
        lines.push_back(ln);
        if (next == 0) next = 1;
        start += next;
      }
    } else {
      lines.push_back(Line{plain, ul, 0});
    }
  }
  if (lines.empty()) lines.push_back(Line{});

  // Ellipses.
  bool modified = false;
  for (Line& ln : lines) {
    ln.width = LineWidth(tc, ln.text);
    if (ln.width <= avail) continue;
    std::u16string before = ln.text;
    if (fmt & DT_PATH_ELLIPSIS) ln.text = PathEllipsis(tc, ln.text, avail);
    else if (fmt & DT_END_ELLIPSIS) ln.text = EndEllipsis(tc, ln.text, avail, false);
    else if (fmt & DT_WORD_ELLIPSIS) ln.text = EndEllipsis(tc, ln.text, avail, true);
    else continue;
    if (ln.text != before) {
      modified = true;
      if (ln.ul >= static_cast<int>(ln.text.size()) - 3) ln.ul = -1;
      ln.width = LineWidth(tc, ln.text);
    }
  }
  if (modified && (fmt & DT_MODIFYSTRING) && modify && lines.size() == 1) {
    // The caller's buffer receives the shortened text (it has room for four more characters).
    const std::u16string& t = lines[0].text;
    size_t n = std::min<size_t>(t.size(), static_cast<size_t>(count) + 4);
    std::memcpy(modify, t.data(), n * 2);
    if (n < static_cast<size_t>(count) + 4) modify[n] = 0;
  }

  int total = lineH * static_cast<int>(lines.size());
  int maxW = 0;
  for (const Line& ln : lines) maxW = std::max(maxW, ln.width);
  if (params) params->uiLengthDrawn = static_cast<UINT>(count);

  int y = r.top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER) y = r.top + (r.bottom - r.top - lineH) / 2;
    else if (fmt & DT_BOTTOM) y = r.bottom - lineH;
  }
  if (fmt & DT_CALCRECT) {
    int w = maxW;
    if (fmt & DT_CENTER) {
      int cx = (rc->left + rc->right);
      rc->left = cx / 2 - (w + leftMargin + rightMargin) / 2;
      rc->right = rc->left + w + leftMargin + rightMargin;
    } else if (fmt & DT_RIGHT) {
      rc->left = rc->right - w - leftMargin - rightMargin;
    } else {
      rc->right = rc->left + w + leftMargin + rightMargin;
    }
    if ((fmt & DT_SINGLELINE) && (fmt & (DT_VCENTER | DT_BOTTOM))) {
      rc->top = y;
    }
    rc->bottom = rc->top + total;
    return total;
  }

  bool opaque = dc->st.bkMode == OPAQUE;
  RECT clip = *rc;
  struct RtlScope {
    bool old;
    explicit RtlScope(bool on) : old(t_rtlReading) { t_rtlReading = on; }
    ~RtlScope() { t_rtlReading = old; }
  } rtlScope((fmt & DT_RTLREADING) != 0);
  bool hideUl = (fmt & DT_HIDEPREFIX) != 0;
  bool onlyUl = (fmt & DT_PREFIXONLY) != 0;
  for (const Line& ln : lines) {
    int x = r.left;
    if (fmt & DT_CENTER) x = r.left + (avail - ln.width) / 2;
    else if (fmt & DT_RIGHT) x = r.right - ln.width;
    Line drawn = ln;
    if (hideUl) drawn.ul = -1;
    if (onlyUl) {
      if (drawn.ul >= 0) {
        // Only the underline: draw it as a one-character underline with no glyphs.
        std::vector<int> pw = PrefixWidths(dc, drawn.text.data(), static_cast<int>(drawn.text.size()));
        int uy = y + std::min(tm.tmAscent + 1, tm.tmHeight - 1);
        RECT u{x + pw[drawn.ul], uy, x + pw[drawn.ul + 1], uy + 1};
        RECT t = dc->ToTargetRect(u.left, u.top, u.right, u.bottom);
        HBRUSH br = CreateSolidBrush(dc->st.text);
        FillTargetRect(dc, t, br, PATCOPY);
        DeleteObject(br);
      }
    } else {
      DrawLineTabs(tc, x, y, drawn, (fmt & DT_NOCLIP) ? nullptr : &clip, opaque);
    }
    y += lineH;
  }
  if ((fmt & DT_SINGLELINE) && (fmt & (DT_VCENTER | DT_BOTTOM))) return y - rc->top;
  return total;
}

}  // namespace pv::gdi

// The leak checker of sanitizer builds lets through only memory that
// fontconfig itself allocates: Pango keeps the patterns it matched in its
// font map's caches for the life of the process, and fontconfig reaches a
// pattern's values through offsets from the pattern, which the checker
// cannot follow. (Stacks are unwound by frame pointers and stop inside the
// library, so the match is on the module.) Anything allocated inside cairo,
// Pango, GLib or FreeType - a surface, a layout, a font we forgot to free -
// is reported like our own memory.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

using namespace pv::gdi;

// ====================================================================================================================
HFONT CreateFontIndirect(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  return NewFont(*lf, false);
}
HFONT CreateFontIndirectW(const LOGFONTW* lf) { return CreateFontIndirect(lf); }

HFONT CreateFont(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline, DWORD strike,
                 DWORD charSet, DWORD outPrec, DWORD clipPrec, DWORD quality, DWORD pitch, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = esc;
  lf.lfOrientation = orient;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrec);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrec);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
  if (face)
    for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirect(&lf);
}
HFONT CreateFontW(int h, int w, int e, int o, int wt, DWORD i, DWORD u, DWORD s, DWORD cs, DWORD op, DWORD cp, DWORD q,
                  DWORD pf, LPCWSTR face) {
  return CreateFont(h, w, e, o, wt, i, u, s, cs, op, cp, q, pf, face);
}

#define PV_DC_OR(ret)   \
  PV_GDI_LOCK;          \
  DC* dc = GetDC_(hdc); \
  if (!dc) return ret

BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* tm) {
  PV_DC_OR(FALSE);
  if (!tm) return FALSE;
  GetMetrics(dc, tm);
  return TRUE;
}
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) { return GetTextMetrics(hdc, tm); }

UINT GetOutlineTextMetrics(HDC hdc, UINT size, OUTLINETEXTMETRICW* otm) {
  PV_DC_OR(0);
  if (!otm) return sizeof(OUTLINETEXTMETRICW);
  if (size < sizeof(OUTLINETEXTMETRICW)) return 0;
  FontImpl* fi = Impl(dc);
  std::memset(otm, 0, sizeof *otm);
  otm->otmSize = sizeof(OUTLINETEXTMETRICW);
  GetMetrics(dc, &otm->otmTextMetrics);
  otm->otmEMSquare = 2048;
  otm->otmAscent = fi->ascent;
  otm->otmDescent = -fi->descent;
  otm->otmLineGap = 0;
  otm->otmsCapEmHeight = static_cast<UINT>(fi->em * 7 / 10);
  otm->otmsXHeight = static_cast<UINT>(fi->em / 2);
  otm->otmrcFontBox = RECT{0, fi->ascent, fi->maxWidth, -fi->descent};
  otm->otmMacAscent = fi->ascent;
  otm->otmMacDescent = -fi->descent;
  otm->otmusMinimumPPEM = 9;
  otm->otmsStrikeoutSize = static_cast<UINT>(fi->underlineThickness);
  otm->otmsStrikeoutPosition = fi->ascent - fi->strikePos;
  otm->otmsUnderscoreSize = fi->underlineThickness;
  otm->otmsUnderscorePosition = fi->ascent - fi->underlinePos;
  otm->otmItalicAngle = 0;
  return sizeof(OUTLINETEXTMETRICW);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  PV_DC_OR(FALSE);
  if (!size || count < 0 || (!text && count > 0)) return FALSE;
  size->cx = MeasureText(dc, text, count);
  size->cy = LogicalY(dc, Impl(dc)->height);
  return TRUE;
}
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR t, int c, LPSIZE s) { return GetTextExtentPoint32(hdc, t, c, s); }

BOOL pv::gdi::MeasureTextWidths(HDC hdc, std::size_t count, TextByIndex text, const void* context, int* widths) {
  PV_DC_OR(FALSE);
  if (count > 0 && (!text || !widths)) return FALSE;
  FontImpl* fi = Impl(dc);
  const int extra = DeviceExtra(dc);
  for (std::size_t i = 0; i < count; ++i) {
    const std::u16string_view t = text(context, i);
    const int n = static_cast<int>(t.size());
    widths[i] = LogicalX(dc, RawWidth(fi, t.data(), n) + extra * n);
  }
  return TRUE;
}
BOOL GetTextExtentPoint(HDC hdc, LPCWSTR t, int c, LPSIZE s) { return GetTextExtentPoint32(hdc, t, c, s); }

BOOL GetTextExtentExPoint(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  PV_DC_OR(FALSE);
  if (count < 0 || (!text && count > 0)) return FALSE;
  std::vector<int> pw = PrefixWidths(dc, text, count);
  if (fit) {
    int k = 0;
    while (k < count && pw[k + 1] <= maxExtent) ++k;
    *fit = k;
  }
  if (dx)
    for (int i = 0; i < count; ++i) dx[i] = pw[i + 1];
  if (size) {
    size->cx = pw[count];
    size->cy = LogicalY(dc, Impl(dc)->height);
  }
  return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths) {
  PV_DC_OR(FALSE);
  if (!widths || last < first || last - first > 0x10000) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    char16_t ch = static_cast<char16_t>(c);
    widths[c - first] = LogicalX(dc, RawWidth(Impl(dc), &ch, 1));
  }
  return TRUE;
}
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidth32(hdc, first, last, widths); }

BOOL GetCharABCWidths(HDC hdc, UINT first, UINT last, LPABC abc) {
  PV_DC_OR(FALSE);
  if (!abc || last < first || last - first > 0x10000) return FALSE;
  FontImpl* fi = Impl(dc);
  for (UINT c = first; c <= last; ++c) {
    char16_t ch = static_cast<char16_t>(c);
    int adv = RawWidth(fi, &ch, 1);
    ABC v{0, static_cast<UINT>(adv), 0};
    if (fi->face == Face::Pango) {
      PangoLayout* layout = SetText(fi, &ch, 1);
      PangoRectangle ink, log;
      pango_layout_get_pixel_extents(layout, &ink, &log);
      if (ink.width > 0) {
        v.abcA = ink.x - log.x;
        v.abcB = static_cast<UINT>(ink.width);
        v.abcC = adv - v.abcA - ink.width;
      }
    }
    abc[c - first] = v;
  }
  return TRUE;
}

int GetTextFace(HDC hdc, int count, LPWSTR face) {
  PV_DC_OR(0);
  Font* f = As<Font>(dc->st.font, Kind::Font);
  if (!f) return 0;
  int n = 0;
  while (n < LF_FACESIZE && f->lf.lfFaceName[n]) ++n;
  if (!face) return n + 1;
  if (count <= 0) return 0;
  int k = std::min(n, count - 1);
  std::memcpy(face, f->lf.lfFaceName, k * 2);
  face[k] = 0;
  return k;
}

// TextOut family: reference point and alignment.
static BOOL TextAt(DC* dc, HDC hdc, int x, int y, UINT options, const RECT* rc, LPCWSTR text, int count,
                   const INT* dx) {
  FontImpl* fi = Impl(dc);
  UINT align = dc->st.textAlign;
  if (align & TA_UPDATECP) {
    x = dc->st.cur.x;
    y = dc->st.cur.y;
  }
  int w;
  if (dx) {
    w = 0;
    for (int i = 0; i < count; ++i) w += dx[i];
  } else {
    w = MeasureText(dc, text, count);
  }
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER) left = x - w / 2;
  else if (align & TA_RIGHT) left = x - w;
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) top = y - LogicalY(dc, fi->ascent);
  else if (align & TA_BOTTOM) top = y - LogicalY(dc, fi->height);
  if (options & ETO_OPAQUE && rc) {
    RECT t = dc->ToTargetRect(rc->left, rc->top, rc->right, rc->bottom);
    HBRUSH br = CreateSolidBrush(dc->st.bk);
    FillTargetRect(dc, t, br, PATCOPY);
    DeleteObject(br);
  }
  const RECT* clip = (options & ETO_CLIPPED) ? rc : nullptr;
  bool opaque = dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE);
  bool oldRtl = t_rtlReading;
  if (options & ETO_RTLREADING) t_rtlReading = true;
  if (dx) {
    int cx = left;
    for (int i = 0; i < count; ++i) {
      DrawRun(dc, cx, top, text + i, 1, -1, clip, opaque);
      cx += dx[i];
    }
  } else if (count > 0) {
    DrawRun(dc, left, top, text, count, -1, clip, opaque);
  }
  t_rtlReading = oldRtl;
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_CENTER) {
    } else if (align & TA_RIGHT) dc->st.cur.x = x - w;
    else dc->st.cur.x = x + w;
  }
  (void)hdc;
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCWSTR text, int count) {
  PV_DC_OR(FALSE);
  if (count < 0 || (!text && count > 0)) return FALSE;
  return TextAt(dc, hdc, x, y, 0, nullptr, text, count, nullptr);
}
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) { return TextOut(hdc, x, y, text, count); }

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCWSTR text, UINT count, const INT* dx) {
  PV_DC_OR(FALSE);
  if (!text && count > 0) return FALSE;
  return TextAt(dc, hdc, x, y, options, rc, text, static_cast<int>(count), dx);
}
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT o, const RECT* rc, LPCWSTR t, UINT c, const INT* dx) {
  return ExtTextOut(hdc, x, y, o, rc, t, c, dx);
}

static int TabStop(int x, int nTabs, const INT* tabs, int origin, int ave) {
  int rel = x - origin;
  if (nTabs <= 0 || !tabs) {
    int w = 8 * ave;
    return origin + (rel / w + 1) * w;
  }
  if (nTabs == 1) {
    int w = std::max(1, std::abs(tabs[0]));
    return origin + (rel / w + 1) * w;
  }
  for (int i = 0; i < nTabs; ++i)
    if (std::abs(tabs[i]) > rel) return origin + std::abs(tabs[i]);
  return x;
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCWSTR text, int count, int nTabs, const INT* tabs, int origin) {
  PV_DC_OR(0);
  if (!text || count < 0) return 0;
  FontImpl* fi = Impl(dc);
  int cx = x, start = 0;
  for (int i = 0; i <= count; ++i) {
    if (i == count || text[i] == u'\t') {
      if (i > start) DrawRun(dc, cx, y, text + start, i - start, -1, nullptr, dc->st.bkMode == OPAQUE);
      cx += MeasureText(dc, text + start, i - start);
      if (i < count) {
        CharWidths(fi);
        cx = TabStop(cx, nTabs, tabs, origin, LogicalX(dc, fi->aveWidth));
      }
      start = i + 1;
    }
  }
  return MAKELONG(cx - x, LogicalY(dc, fi->height));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCWSTR text, int count, int nTabs, const INT* tabs) {
  PV_DC_OR(0);
  if (!text || count < 0) return 0;
  FontImpl* fi = Impl(dc);
  int cx = 0, start = 0;
  for (int i = 0; i <= count; ++i) {
    if (i == count || text[i] == u'\t') {
      cx += MeasureText(dc, text + start, i - start);
      if (i < count) {
        CharWidths(fi);
        cx = TabStop(cx, nTabs, tabs, 0, LogicalX(dc, fi->aveWidth));
      }
      start = i + 1;
    }
  }
  return static_cast<DWORD>(MAKELONG(cx, LogicalY(dc, fi->height)));
}

int DrawText(HDC hdc, LPCWSTR text, int count, LPRECT rc, UINT format) {
  // DT_MODIFYSTRING needs a writable buffer: DrawTextEx gives one.
  return DoDrawText(hdc, text, count, rc, format & ~DT_MODIFYSTRING, nullptr, nullptr);
}
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rc, UINT format) {
  return DrawText(hdc, text, count, rc, format);
}
int DrawTextEx(HDC hdc, LPWSTR text, int count, LPRECT rc, UINT format, LPDRAWTEXTPARAMS params) {
  return DoDrawText(hdc, text, count, rc, format, params, text);
}
int DrawTextExW(HDC hdc, LPWSTR text, int count, LPRECT rc, UINT format, LPDRAWTEXTPARAMS params) {
  return DrawTextEx(hdc, text, count, rc, format, params);
}

// ---- font enumeration ---------------------------------------------------------------------------------------------
// Faces that fonts.conf maps onto installed families and that report
// themselves installed.
static const char* const kAliases[] = {
    "Arial",   "Tahoma",          "MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Microsoft Sans Serif",
    "Verdana", "Times New Roman", "Courier New",  "Marlett"};

// The families to enumerate, sorted by name; kept until fonts are added.
static std::vector<std::string> Families() {
  FontState& f = Fonts();
  if (!f.families.empty()) return f.families;
  std::vector<std::string> out(std::begin(kAliases), std::end(kAliases));
  PangoFontFamily** fams = nullptr;
  int n = 0;
  pango_font_map_list_families(Fonts().map, &fams, &n);
  for (int i = 0; i < n; ++i) out.push_back(pango_font_family_get_name(fams[i]));
  g_free(fams);
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }),
            out.end());
  f.families = out;
  return out;
}

static std::vector<EnumeratedFontForTests>& ExtraFonts() {
  static std::vector<EnumeratedFontForTests> fonts;
  return fonts;
}
static int& AllFamilyEnumerations() {
  static int n = 0;
  return n;
}

void pv::gdi::SetExtraEnumeratedFontsForTests(std::vector<EnumeratedFontForTests> fonts) {
  PV_GDI_LOCK;
  ExtraFonts() = std::move(fonts);
}
void pv::gdi::SetShapingOutsideLayoutsForTests(bool on) {
  PV_GDI_LOCK;
  FontState& f = Fonts();
  f.shapeOutsideLayouts = on;
  // Widths kept so far were measured the other way.
  f.faceMetrics.clear();
  ++f.generation;
}
void pv::gdi::SetCharacterSetReadingForTests(bool on) {
  PV_GDI_LOCK;
  FontState& f = Fonts();
  f.readCharacterSets = on;
  ++f.generation;  // fonts ask their characters again
}
bool pv::gdi::FontHasCharacterForTests(HDC hdc, UINT c) {
  PV_GDI_LOCK;
  DC* dc = GetDC_(hdc);
  FontImpl* fi = dc ? Impl(dc) : nullptr;
  PangoFont* font = fi && fi->face == Face::Pango ? ShapeFont(fi) : nullptr;
  // Printable ASCII as the direct shaping asks, the rest as the metrics do.
  if (font && c >= 0x20 && c <= 0x7E) return ShapeFontHas(fi, font, static_cast<char16_t>(c));
  return font && FontHasChar(font, c);
}
void pv::gdi::SetFontFamilySharingForTests(bool on) {
  PV_GDI_LOCK;
  Fonts().shareFamilies = on;
}
double pv::gdi::CellHeightRatioForTests(LPCWSTR face, int weight) {
  PV_GDI_LOCK;
  int n = 0;
  while (face[n]) ++n;
  return CellRatio(SharedFamily(ToUtf8(face, n)), weight, false);
}
void pv::gdi::SetFaceExtentsReadingForTests(bool on) {
  PV_GDI_LOCK;
  FontState& f = Fonts();
  f.readFaceExtents = on;
  f.cellRatios.clear();
  f.faceMetrics.clear();
}
int pv::gdi::AllFamilyEnumerationsForTests() {
  PV_GDI_LOCK;
  return AllFamilyEnumerations();
}

static int Enumerate(HDC hdc, const std::string& only, BYTE charset, FONTENUMPROCW proc, LPARAM lp) {
  if (!proc) return 0;
  if (only.empty()) {
    PV_GDI_LOCK;
    ++AllFamilyEnumerations();
  }
  int last = 1;
  std::vector<std::string> fams;
  {
    PV_GDI_LOCK;
    fams = Families();
  }
  for (const std::string& f : fams) {
    if (!only.empty() && Lower(only) != Lower(f)) continue;
    ENUMLOGFONTEXW elf{};
    SetFace(&elf.elfLogFont, f.c_str());
    elf.elfLogFont.lfHeight = 16;
    elf.elfLogFont.lfWeight = FW_NORMAL;
    bool symbol = Lower(f) == "marlett";
    elf.elfLogFont.lfCharSet = symbol ? SYMBOL_CHARSET : (charset == DEFAULT_CHARSET ? ANSI_CHARSET : charset);
    elf.elfLogFont.lfOutPrecision = OUT_STROKE_PRECIS;
    elf.elfLogFont.lfClipPrecision = CLIP_STROKE_PRECIS;
    elf.elfLogFont.lfQuality = DRAFT_QUALITY;
    elf.elfLogFont.lfPitchAndFamily = static_cast<BYTE>(
        (Lower(f).find("mono") != std::string::npos || Lower(f) == "courier new" ? FIXED_PITCH | FF_MODERN
                                                                                 : VARIABLE_PITCH | FF_SWISS));
    std::u16string full = ToUtf16(f.c_str());
    for (size_t i = 0; i < full.size() && i < LF_FULLFACESIZE - 1; ++i) elf.elfFullName[i] = full[i];
    std::u16string style = u"Regular";
    std::memcpy(elf.elfStyle, style.data(), style.size() * 2);
    std::u16string script = symbol ? u"Symbol" : u"Western";
    std::memcpy(elf.elfScript, script.data(), script.size() * 2);
    NEWTEXTMETRICEXW ntm{};
    // Each face is measured once, kept until fonts are added: every alias
    // of one face has that face's metrics.
    std::string face;
    {
      PV_GDI_LOCK;
      face = ResolvedFamily(f);
    }
    // The pitch comes from the LOGFONT, so it is part of what was measured.
    const std::string key = face + '/' + std::to_string(elf.elfLogFont.lfPitchAndFamily) + '/' +
                            std::to_string(elf.elfLogFont.lfCharSet);
    TEXTMETRICW known{};
    bool kept = false;
    {
      PV_GDI_LOCK;
      auto it = Fonts().enumeratedMetrics.find(key);
      if (it != Fonts().enumeratedMetrics.end()) {
        known = it->second;
        kept = true;
      }
    }
    if (!kept) {
      // Measured with the name's LOGFONT but the face's name.
      LOGFONTW measure = elf.elfLogFont;
      SetFace(&measure, face.c_str());
      HFONT font = CreateFontIndirect(&measure);
      HDC mem = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(mem, font);
      GetTextMetrics(mem, &known);
      SelectObject(mem, old);
      DeleteDC(mem);
      DeleteObject(font);
      PV_GDI_LOCK;
      Fonts().enumeratedMetrics[key] = known;
    }
    std::memcpy(&ntm.ntmTm, &known, sizeof known);
    ntm.ntmTm.ntmSizeEM = 2048;
    last = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&ntm), TRUETYPE_FONTTYPE, lp);
    if (!last) return last;
  }
  std::vector<EnumeratedFontForTests> extras;
  {
    PV_GDI_LOCK;
    extras = ExtraFonts();
  }
  for (const EnumeratedFontForTests& e : extras) {
    std::string face = ToUtf8(e.face.data(), static_cast<int>(e.face.size()));
    if (!only.empty() && Lower(only) != Lower(face)) continue;
    if (charset != DEFAULT_CHARSET && charset != e.charSet) continue;
    ENUMLOGFONTEXW elf{};
    for (size_t i = 0; i < e.face.size() && i < LF_FACESIZE - 1; ++i) elf.elfLogFont.lfFaceName[i] = e.face[i];
    for (size_t i = 0; i < e.face.size() && i < LF_FULLFACESIZE - 1; ++i) elf.elfFullName[i] = e.face[i];
    for (size_t i = 0; i < e.script.size() && i < LF_FACESIZE - 1; ++i) elf.elfScript[i] = e.script[i];
    elf.elfLogFont.lfHeight = e.height;
    elf.elfLogFont.lfWeight = FW_NORMAL;
    elf.elfLogFont.lfCharSet = e.charSet;
    elf.elfLogFont.lfPitchAndFamily = e.pitchAndFamily;
    NEWTEXTMETRICEXW ntm{};
    ntm.ntmTm.tmHeight = e.height;
    ntm.ntmTm.tmInternalLeading = e.internalLeading;
    ntm.ntmTm.tmAscent = e.height * 4 / 5;
    ntm.ntmTm.tmDescent = e.height - ntm.ntmTm.tmAscent;
    ntm.ntmTm.tmWeight = FW_NORMAL;
    ntm.ntmTm.tmCharSet = e.charSet;
    ntm.ntmTm.tmPitchAndFamily = e.pitchAndFamily;
    last = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&ntm), e.fontType, lp);
    if (!last) return last;
  }
  (void)hdc;
  return last;
}

BOOL pv::gdi::FaceIsEnumerated(LPCWSTR face) {
  if (!face || !*face) return FALSE;
  int n = 0;
  while (face[n]) ++n;
  // A longer name is cut to fit a LOGFONT and never equals a listed face.
  if (n > LF_FACESIZE - 1) return FALSE;
  // Enumerate compares names this way (ASCII case ignored).
  const std::string key = Lower(ToUtf8(face, n));
  PV_GDI_LOCK;
  FontState& f = Fonts();
  if (f.familyNames.empty())
    for (const std::string& family : Families()) f.familyNames.insert(Lower(family));
  if (f.familyNames.count(key)) return TRUE;
  for (const EnumeratedFontForTests& e : ExtraFonts())
    if (Lower(ToUtf8(e.face.data(), static_cast<int>(e.face.size()))) == key) return TRUE;
  return FALSE;
}

int EnumFontFamilies(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lp) {
  std::string only;
  if (family) {
    int n = 0;
    while (family[n]) ++n;
    only = ToUtf8(family, n);
  }
  return Enumerate(hdc, only, DEFAULT_CHARSET, proc, lp);
}

int EnumFontFamiliesEx(HDC hdc, const LOGFONTW* lf, FONTENUMPROCW proc, LPARAM lp, DWORD) {
  std::string only;
  BYTE cs = DEFAULT_CHARSET;
  if (lf) {
    int n = 0;
    while (n < LF_FACESIZE && lf->lfFaceName[n]) ++n;
    only = ToUtf8(lf->lfFaceName, n);
    cs = lf->lfCharSet;
  }
  return Enumerate(hdc, only, cs, proc, lp);
}

int AddFontResourceEx(LPCWSTR path, DWORD, void*) {
  if (!path) return 0;
  PV_GDI_LOCK;
  int n = 0;
  while (path[n]) ++n;
  std::string p = ToUtf8(path, n);
  FontState& f = Fonts();
  if (!FcConfigAppFontAddFile(f.config, reinterpret_cast<const FcChar8*>(p.c_str()))) return 0;
  pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(f.map));
  f.cellRatios.clear();
  f.enumeratedMetrics.clear();
  f.faceMetrics.clear();
  for (KeptLayout& k : f.keptLayouts) g_object_unref(k.layout);
  f.keptLayouts.clear();
  f.resolvedFamilies.clear();
  f.sharedFamilies.clear();
  f.installedFamilies.clear();
  f.families.clear();
  f.familyNames.clear();
  ++f.generation;
  return 1;
}
