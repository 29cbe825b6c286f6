// The packed form: the page's font names, then each line with its runs or its image. Every field
// is copied bytewise, so unpacking gives back the same floats, doubles and characters.
#include "folium/PackedLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace folium {
namespace {

// Counts the bytes first (no buffer) and writes them into a buffer of that size afterwards, so a
// page is packed without growing a vector field by field.
class Writer {
 public:
  // With a null buffer the writer only counts. With a real one, the buffer must hold the size an
  // earlier counting pass gave, because no write checks its end.
  explicit Writer(std::byte* out = nullptr) : m_out(out) {}
  template <typename T>
  void put(const T& value) {
    // Only the value's own bytes are copied, so a type that owns memory would leave a dead pointer
    // in the string; this stops it at compile time.
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&value, sizeof value);
  }
  void bytes(const void* data, std::size_t n) {
    // An empty vector may hand out a null pointer, which memcpy must not get, hence the test on n.
    if (m_out != nullptr && n != 0) std::memcpy(m_out + m_size, data, n);
    // The count advances in both modes, so both passes put each field at the same offset.
    m_size += n;
  }
  void narrow(const std::u16string& text) {
    if (m_out != nullptr) {
      std::byte* to = m_out + m_size;
      // Keeps the low byte only, so fitsOneByte must have held for the text: U+00E9 becomes 0xE9,
      // while U+0142 would come back as 0x42.
      for (char16_t c : text) *to++ = static_cast<std::byte>(c);
    }
    m_size += text.size();
  }
  std::size_t size() const { return m_size; }

 private:
  std::byte* m_out;
  std::size_t m_size = 0;
};

class Reader {
 public:
  explicit Reader(const std::vector<std::byte>& in) : m_in(in) {}
  template <typename T>
  T get() {
    T value{};
    bytes(&value, sizeof value);
    return value;
  }
  void narrow(std::u16string& text) {
    // The caller has already resized the text to its character count; characters beyond the end of
    // the input keep the zeros resize gave them.
    const std::size_t take = std::min(text.size(), m_in.size() - m_at);
    const std::byte* from = m_in.data() + m_at;
    for (std::size_t i = 0; i < take; ++i) text[i] = static_cast<char16_t>(from[i]);
    m_at += take;
  }
  // Never reads past the end: a short string gives zeros (packLines never writes one).
  void bytes(void* data, std::size_t n) {
    // m_at never passes the input's size, so the subtraction cannot wrap. With 2 bytes left and n
    // = 4, two are copied and two zeroed.
    const std::size_t take = std::min(n, m_in.size() - m_at);
    std::memcpy(data, m_in.data() + m_at, take);
    std::memset(static_cast<std::byte*>(data) + take, 0, n - take);
    m_at += take;
  }

 private:
  const std::vector<std::byte>& m_in;
  std::size_t m_at = 0;
};

bool fitsOneByte(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

}  // namespace

namespace {

void writeLines(Writer& w, const std::vector<const std::string*>& fonts,
                const std::vector<LayoutLine>& lines) {
  w.put(static_cast<std::uint32_t>(fonts.size()));
  for (const std::string* font : fonts) {
    w.put(static_cast<std::uint32_t>(font->size()));
    w.bytes(font->data(), font->size());
  }
  w.put(static_cast<std::uint32_t>(lines.size()));
  for (const LayoutLine& line : lines) {
    w.put(line.box);
    w.put(static_cast<std::uint8_t>(line.isImage));
    if (line.isImage) {
      w.put(line.imageWidth);
      w.put(line.imageHeight);
      w.put(static_cast<std::uint64_t>(line.imageBytes.size()));
      w.bytes(line.imageBytes.data(), line.imageBytes.size());
      continue;
    }
    w.put(static_cast<std::uint32_t>(line.runs.size()));
    for (const LayoutRun& r : line.runs) {
      // The font's number: its place in `fonts`, found by name (a page has a handful).
      const auto font = std::find_if(fonts.begin(), fonts.end(),
                                     [&r](const std::string* f) { return *f == r.font; });
      w.put(static_cast<std::uint32_t>(font - fonts.begin()));
      w.put(r.size);
      w.put(r.flags);
      w.put(r.colour);
      w.put(r.box);
      w.put(static_cast<std::uint32_t>(r.text.size()));
      const bool narrow = fitsOneByte(r.text);
      w.put(static_cast<std::uint8_t>(narrow));
      if (narrow) {
        w.narrow(r.text);
      } else {
        w.bytes(r.text.data(), r.text.size() * sizeof(char16_t));
      }
    }
  }
}

}  // namespace

std::vector<std::byte> packLines(const std::vector<LayoutLine>& lines) {
  // Points at the names inside the caller's lines, which must stay unchanged through both passes.
  std::vector<const std::string*> fonts;
  for (const LayoutLine& line : lines) {
    for (const LayoutRun& run : line.runs) {
      if (std::none_of(fonts.begin(), fonts.end(),
                       [&run](const std::string* f) { return *f == run.font; })) {
        fonts.push_back(&run.font);
      }
    }
  }
  Writer counter;
  writeLines(counter, fonts, lines);
  std::vector<std::byte> packed(counter.size());
  Writer writer(packed.data());
  writeLines(writer, fonts, lines);
  return packed;
}

std::vector<LayoutLine> unpackLines(const std::vector<std::byte>& packed) {
  Reader r(packed);
  std::vector<std::string> fonts(r.get<std::uint32_t>());
  for (std::string& font : fonts) {
    font.resize(r.get<std::uint32_t>());
    r.bytes(font.data(), font.size());
  }
  std::vector<LayoutLine> lines(r.get<std::uint32_t>());
  for (LayoutLine& line : lines) {
    line.box = r.get<Box>();
    line.isImage = r.get<std::uint8_t>() != 0;
    if (line.isImage) {
      line.imageWidth = r.get<std::int32_t>();
      line.imageHeight = r.get<std::int32_t>();
      line.imageBytes.resize(r.get<std::uint64_t>());
      r.bytes(line.imageBytes.data(), line.imageBytes.size());
      continue;
    }
    line.runs.resize(r.get<std::uint32_t>());
    for (LayoutRun& run : line.runs) {
      const auto font = r.get<std::uint32_t>();
      if (font < fonts.size()) run.font = fonts[font];
      run.size = r.get<double>();
      run.flags = r.get<std::uint32_t>();
      run.colour = r.get<std::uint32_t>();
      run.box = r.get<Box>();
      run.text.resize(r.get<std::uint32_t>());
      if (r.get<std::uint8_t>() != 0) {
        r.narrow(run.text);
      } else {
        r.bytes(run.text.data(), run.text.size() * sizeof(char16_t));
      }
    }
  }
  return lines;
}

}  // namespace folium
