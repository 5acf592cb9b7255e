#include "platform/qtview/bold_face.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qtview {
namespace {

using Data = std::vector<std::uint8_t>;

bool In(const Data& d, std::size_t at, std::size_t length) {
  return at <= d.size() && length <= d.size() - at;
}
std::uint32_t U16(const Data& d, std::size_t at) { return std::uint32_t{d[at]} << 8 | d[at + 1]; }
std::uint32_t U32(const Data& d, std::size_t at) { return U16(d, at) << 16 | U16(d, at + 2); }
void Put16(Data& d, std::size_t at, std::uint32_t v) {
  d[at] = static_cast<std::uint8_t>(v >> 8);
  d[at + 1] = static_cast<std::uint8_t>(v);
}
void Put32(Data& d, std::size_t at, std::uint32_t v) {
  Put16(d, at, v >> 16);
  Put16(d, at + 2, v & 0xFFFF);
}

std::size_t ImageBytes(std::size_t width, std::size_t height) { return (width * height + 7) / 8; }

// A bit-aligned image, rows of `width` bits one after the other, struck twice a pixel apart:
// one column wider.
void AppendStruck(const Data& d, std::size_t at, int width, int height, Data& out) {
  const int wider = width + 1;
  Data image(ImageBytes(wider, height), 0);
  auto bit = [&](int x, int y) {
    if (x < 0 || x >= width) return false;
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    return (d[at + i / 8] >> (7 - i % 8) & 1) != 0;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < wider; ++x) {
      if (!bit(x, y) && !bit(x - 1, y)) continue;
      const std::size_t i = static_cast<std::size_t>(y) * wider + x;
      image[i / 8] |= static_cast<std::uint8_t>(0x80 >> i % 8);
    }
  }
  out.insert(out.end(), image.begin(), image.end());
}

struct Table {
  std::size_t entry = 0;  // its record in the table directory
  std::size_t at = 0;
  std::size_t length = 0;
};

std::optional<Table> FindTable(const Data& d, const char* tag) {
  if (!In(d, 0, 12)) return std::nullopt;
  const std::uint32_t count = U16(d, 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 12 + 16 * std::size_t{i};
    if (!In(d, entry, 16)) return std::nullopt;
    if (d[entry] != tag[0] || d[entry + 1] != tag[1] || d[entry + 2] != tag[2] ||
        d[entry + 3] != tag[3]) {
      continue;
    }
    const Table t{entry, U32(d, entry + 8), U32(d, entry + 12)};
    if (!In(d, t.at, t.length)) return std::nullopt;
    return t;
  }
  return std::nullopt;
}

// Strikes every glyph of one index subtable into `ebdt` and points the subtable (in `out`, at
// `sub`) at the new images. False when the subtable is of a kind not handled or runs outside.
bool StrikeSubtable(Data& out, std::size_t sub, std::size_t glyphs, const Table& oldEbdt,
                    Data& ebdt) {
  if (!In(out, sub, 8)) return false;
  const std::uint32_t indexFormat = U16(out, sub);
  const std::uint32_t imageFormat = U16(out, sub + 2);
  const std::size_t images = oldEbdt.at + U32(out, sub + 4);
  Put32(out, sub + 4, static_cast<std::uint32_t>(ebdt.size()));
  if (indexFormat == 1 && imageFormat == 2) {
    // An offset per glyph and one past the last; small metrics before each image.
    if (!In(out, sub + 8, 4 * (glyphs + 1))) return false;
    const std::size_t start = ebdt.size();
    std::uint32_t from = U32(out, sub + 8);
    for (std::size_t g = 0; g < glyphs; ++g) {
      const std::uint32_t to = U32(out, sub + 8 + 4 * (g + 1));
      Put32(out, sub + 8 + 4 * g, static_cast<std::uint32_t>(ebdt.size() - start));
      if (to < from) return false;
      if (to > from) {
        const std::size_t at = images + from;
        if (!In(out, at, 5) || at + 5 > oldEbdt.at + oldEbdt.length) return false;
        const int height = out[at], width = out[at + 1];
        if (width >= 255 || out[at + 4] >= 255 || !In(out, at + 5, ImageBytes(width, height)) ||
            5 + ImageBytes(width, height) > to - from) {
          return false;
        }
        ebdt.insert(ebdt.end(), {out[at], static_cast<std::uint8_t>(width + 1), out[at + 2],
                                 out[at + 3], static_cast<std::uint8_t>(out[at + 4] + 1)});
        AppendStruck(out, at + 5, width, height, ebdt);
      }
      from = to;
    }
    Put32(out, sub + 8 + 4 * glyphs, static_cast<std::uint32_t>(ebdt.size() - start));
    return true;
  }
  if (indexFormat == 2 && imageFormat == 5) {
    // One size for all: the image size and big metrics in the subtable, bare images.
    if (!In(out, sub + 8, 12)) return false;
    const std::size_t size = U32(out, sub + 8);
    const int height = out[sub + 12], width = out[sub + 13];
    if (width >= 255 || out[sub + 16] >= 255 || size < ImageBytes(width, height) ||
        !In(out, images, size * glyphs) || images + size * glyphs > oldEbdt.at + oldEbdt.length) {
      return false;
    }
    for (std::size_t g = 0; g < glyphs; ++g) {
      AppendStruck(out, images + size * g, width, height, ebdt);
    }
    Put32(out, sub + 8, static_cast<std::uint32_t>(ImageBytes(width + 1, height)));
    out[sub + 13] = static_cast<std::uint8_t>(width + 1);
    out[sub + 16] = static_cast<std::uint8_t>(out[sub + 16] + 1);
    return true;
  }
  return false;
}

// The style's name "Bold" in place of the regular one (name 2, and 17 where given), so that the
// face stands beside the regular one and not in its place. False when a name does not hold it.
bool NameBold(Data& d, const Table& name) {
  if (name.length < 6) return false;
  const std::uint32_t count = U16(d, name.at + 2);
  const std::size_t strings = name.at + U16(d, name.at + 4);
  if (6 + 12 * std::size_t{count} > name.length) return false;
  bool named = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t record = name.at + 6 + 12 * std::size_t{i};
    const std::uint32_t platform = U16(d, record), id = U16(d, record + 6);
    if (id != 2 && id != 17) continue;
    const bool wide = platform == 0 || platform == 3;  // UTF-16, else one byte a letter
    const std::size_t length = U16(d, record + 8);
    const std::size_t at = strings + U16(d, record + 10);
    const std::size_t needs = wide ? 8 : 4;
    if (length < needs || !In(d, at, needs) || at + needs > name.at + name.length) return false;
    std::size_t p = at;
    for (char c : {'B', 'o', 'l', 'd'}) {
      if (wide) d[p++] = 0;
      d[p++] = static_cast<std::uint8_t>(c);
    }
    Put16(d, record + 8, static_cast<std::uint32_t>(needs));
    named = true;
  }
  return named;
}

}  // namespace

QByteArray EmboldenBitmapFace(const QByteArray& face) {
  Data out(face.begin(), face.end());
  const std::optional<Table> eblc = FindTable(out, "EBLC");
  const std::optional<Table> ebdt = FindTable(out, "EBDT");
  const std::optional<Table> os2 = FindTable(out, "OS/2");
  const std::optional<Table> head = FindTable(out, "head");
  const std::optional<Table> name = FindTable(out, "name");
  if (!eblc || !ebdt || !os2 || !head || !name || eblc->length < 8 || ebdt->length < 4 ||
      os2->length < 64 || head->length < 46) {
    return {};
  }
  Data images(out.begin() + ebdt->at, out.begin() + ebdt->at + 4);  // the version
  const std::uint32_t sizes = U32(out, eblc->at + 4);
  if (!In(out, eblc->at + 8, 48 * std::size_t{sizes}) ||
      8 + 48 * std::size_t{sizes} > eblc->length) {
    return {};
  }
  for (std::uint32_t s = 0; s < sizes; ++s) {
    const std::size_t size = eblc->at + 8 + 48 * std::size_t{s};
    if (out[size + 46] != 1) return {};  // one bit per pixel only
    const std::size_t array = eblc->at + U32(out, size);
    const std::uint32_t subtables = U32(out, size + 8);
    if (!In(out, array, 8 * std::size_t{subtables})) return {};
    if (out[size + 18] < 255) ++out[size + 18];  // the widest letter is one wider
    for (std::uint32_t i = 0; i < subtables; ++i) {
      const std::size_t entry = array + 8 * std::size_t{i};
      const std::uint32_t first = U16(out, entry), last = U16(out, entry + 2);
      if (last < first) return {};
      const std::size_t sub = array + U32(out, entry + 4);
      if (!StrikeSubtable(out, sub, last - first + 1, *ebdt, images)) return {};
    }
  }
  if (!NameBold(out, *name)) return {};
  // The new images at the end of the file, on a four-byte boundary.
  out.resize((out.size() + 3) / 4 * 4, 0);
  Put32(out, ebdt->entry + 8, static_cast<std::uint32_t>(out.size()));
  Put32(out, ebdt->entry + 12, static_cast<std::uint32_t>(images.size()));
  out.insert(out.end(), images.begin(), images.end());
  out.resize((out.size() + 3) / 4 * 4, 0);
  // Marked bold: weight 700, the bold bit of the style and of the selection (not regular).
  Put16(out, os2->at + 4, 700);
  Put16(out, os2->at + 62, (U16(out, os2->at + 62) | 0x20) & ~0x40u);
  Put16(out, head->at + 44, U16(out, head->at + 44) | 1);
  return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
}

}  // namespace qtview
