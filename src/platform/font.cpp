#include "platform/font.h"

#include <algorithm>
#include <cstddef>

namespace platform {
namespace {

constexpr std::uint8_t kMagic0 = 0x36;
constexpr std::uint8_t kMagic1 = 0x04;
constexpr std::size_t kHeaderSize = 4;
constexpr std::uint8_t kMode512 = 0x01;
constexpr std::uint8_t kModeHasTable = 0x02;
constexpr std::uint8_t kModeHasSequences = 0x04;

// Unicode table markers: the end of one glyph's entries, and the start of its character
// sequences (combinations that the console draws as one glyph; single characters precede them).
constexpr std::uint16_t kEndOfGlyph = 0xFFFF;
constexpr std::uint16_t kStartOfSequences = 0xFFFE;

// Reads little-endian 16-bit entries from a byte span, refusing to read past its end.
class EntryReader {
 public:
  explicit EntryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::uint16_t> Next() {
    if (bytes_.size() - offset_ < 2) return std::nullopt;
    const auto low = static_cast<std::uint16_t>(bytes_[offset_]);
    const auto high = static_cast<std::uint16_t>(bytes_[offset_ + 1] << 8);
    offset_ += 2;
    return static_cast<std::uint16_t>(high | low);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// Reads one glyph's entries up to its end marker into `glyph_of`, single characters only, in the
// table's order. False when the table ends before the marker.
bool ReadGlyphEntries(EntryReader& reader, std::uint16_t glyph,
                      std::vector<PsfFont::TGlyphOf>& glyph_of) {
  bool in_sequences = false;
  for (;;) {
    const std::optional<std::uint16_t> entry = reader.Next();
    if (!entry) return false;
    if (*entry == kEndOfGlyph) return true;
    if (*entry == kStartOfSequences) {
      in_sequences = true;
    } else if (!in_sequences) {
      glyph_of.push_back({*entry, glyph});
    }
  }
}

}  // namespace

std::optional<PsfFont> PsfFont::Parse(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderSize || file[0] != kMagic0 || file[1] != kMagic1) return std::nullopt;
  const std::uint8_t mode = file[2];
  const std::uint8_t height = file[3];
  if (height == 0) return std::nullopt;
  const std::size_t count = (mode & kMode512) != 0 ? 512 : 256;
  const std::size_t bitmap_size = count * height;
  if (file.size() - kHeaderSize < bitmap_size) return std::nullopt;

  PsfFont font;
  font.glyph_count_ = static_cast<int>(count);
  font.height_ = height;
  const auto bitmaps = file.subspan(kHeaderSize, bitmap_size);
  font.bitmaps_.assign(bitmaps.begin(), bitmaps.end());
  if ((mode & (kModeHasTable | kModeHasSequences)) != 0) {
    EntryReader reader(file.subspan(kHeaderSize + bitmap_size));
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
      if (!ReadGlyphEntries(reader, static_cast<std::uint16_t>(glyph), font.glyph_of_)) {
        return std::nullopt;
      }
    }
    font.SortCharacters();
  }
  return font;
}

// By character, the first glyph to claim a character keeping it: one sorted array rather than
// a node per character, as the font is parsed at every start.
void PsfFont::SortCharacters() {
  const auto byCode = [](const TGlyphOf& a, const TGlyphOf& b) { return a.code < b.code; };
  std::stable_sort(glyph_of_.begin(), glyph_of_.end(), byCode);
  const auto sameCode = [](const TGlyphOf& a, const TGlyphOf& b) { return a.code == b.code; };
  glyph_of_.erase(std::unique(glyph_of_.begin(), glyph_of_.end(), sameCode), glyph_of_.end());
}

std::optional<std::uint16_t> PsfFont::GlyphIndex(char32_t code) const {
  const auto found =
      std::lower_bound(glyph_of_.begin(), glyph_of_.end(), code,
                       [](const TGlyphOf& entry, char32_t wanted) { return entry.code < wanted; });
  if (found == glyph_of_.end() || found->code != code) return std::nullopt;
  return found->glyph;
}

std::span<const std::uint8_t> PsfFont::GlyphRows(std::uint16_t index) const {
  if (index >= glyph_count_) return {};
  const auto height = static_cast<std::size_t>(height_);
  return std::span<const std::uint8_t>(bitmaps_).subspan(index * height, height);
}

const PsfFont& ConsoleFont() {
  // The build checks the embedded file; an unreadable one would leave every cell blank.
  static const PsfFont font = PsfFont::Parse(EmbeddedConsoleFontFile()).value_or(PsfFont{});
  return font;
}

}  // namespace platform
