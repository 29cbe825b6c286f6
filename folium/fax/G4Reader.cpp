#include "folium/fax/G4Reader.h"

#include <array>

namespace folium::fax {
namespace {

// A code as {length in bits, value}, listed by the run it stands for.
struct Code {
  std::uint8_t length;
  std::uint16_t value;
};

// ITU-T T.4 Table 2: terminating codes, runs 0-63.
constexpr Code kWhiteTerminating[64] = {
    {8, 0x35}, {6, 0x07}, {4, 0x07}, {4, 0x08}, {4, 0x0B}, {4, 0x0C}, {4, 0x0E}, {4, 0x0F},
    {5, 0x13}, {5, 0x14}, {5, 0x07}, {5, 0x08}, {6, 0x08}, {6, 0x03}, {6, 0x34}, {6, 0x35},
    {6, 0x2A}, {6, 0x2B}, {7, 0x27}, {7, 0x0C}, {7, 0x08}, {7, 0x17}, {7, 0x03}, {7, 0x04},
    {7, 0x28}, {7, 0x2B}, {7, 0x13}, {7, 0x24}, {7, 0x18}, {8, 0x02}, {8, 0x03}, {8, 0x1A},
    {8, 0x1B}, {8, 0x12}, {8, 0x13}, {8, 0x14}, {8, 0x15}, {8, 0x16}, {8, 0x17}, {8, 0x28},
    {8, 0x29}, {8, 0x2A}, {8, 0x2B}, {8, 0x2C}, {8, 0x2D}, {8, 0x04}, {8, 0x05}, {8, 0x0A},
    {8, 0x0B}, {8, 0x52}, {8, 0x53}, {8, 0x54}, {8, 0x55}, {8, 0x24}, {8, 0x25}, {8, 0x58},
    {8, 0x59}, {8, 0x5A}, {8, 0x5B}, {8, 0x4A}, {8, 0x4B}, {8, 0x32}, {8, 0x33}, {8, 0x34}};
constexpr Code kBlackTerminating[64] = {
    {10, 0x37}, {3, 0x02},  {2, 0x03},  {2, 0x02},  {3, 0x03},  {4, 0x03},  {4, 0x02},  {5, 0x03},
    {6, 0x05},  {6, 0x04},  {7, 0x04},  {7, 0x05},  {7, 0x07},  {8, 0x04},  {8, 0x07},  {9, 0x18},
    {10, 0x17}, {10, 0x18}, {10, 0x08}, {11, 0x67}, {11, 0x68}, {11, 0x6C}, {11, 0x37}, {11, 0x28},
    {11, 0x17}, {11, 0x18}, {12, 0xCA}, {12, 0xCB}, {12, 0xCC}, {12, 0xCD}, {12, 0x68}, {12, 0x69},
    {12, 0x6A}, {12, 0x6B}, {12, 0xD2}, {12, 0xD3}, {12, 0xD4}, {12, 0xD5}, {12, 0xD6}, {12, 0xD7},
    {12, 0x6C}, {12, 0x6D}, {12, 0xDA}, {12, 0xDB}, {12, 0x54}, {12, 0x55}, {12, 0x56}, {12, 0x57},
    {12, 0x64}, {12, 0x65}, {12, 0x52}, {12, 0x53}, {12, 0x24}, {12, 0x37}, {12, 0x38}, {12, 0x27},
    {12, 0x28}, {12, 0x58}, {12, 0x59}, {12, 0x2B}, {12, 0x2C}, {12, 0x5A}, {12, 0x66}, {12, 0x67}};
// T.4 Table 3: make-up codes, runs 64, 128, ... 1728.
constexpr Code kWhiteMakeUp[27] = {{5, 0x1B}, {5, 0x12}, {6, 0x17}, {7, 0x37}, {8, 0x36}, {8, 0x37},
                                   {8, 0x64}, {8, 0x65}, {8, 0x68}, {8, 0x67}, {9, 0xCC}, {9, 0xCD},
                                   {9, 0xD2}, {9, 0xD3}, {9, 0xD4}, {9, 0xD5}, {9, 0xD6}, {9, 0xD7},
                                   {9, 0xD8}, {9, 0xD9}, {9, 0xDA}, {9, 0xDB}, {9, 0x98}, {9, 0x99},
                                   {9, 0x9A}, {6, 0x18}, {9, 0x9B}};
constexpr Code kBlackMakeUp[27] = {
    {10, 0x0F}, {12, 0xC8}, {12, 0xC9}, {12, 0x5B}, {12, 0x33}, {12, 0x34}, {12, 0x35},
    {13, 0x6C}, {13, 0x6D}, {13, 0x4A}, {13, 0x4B}, {13, 0x4C}, {13, 0x4D}, {13, 0x72},
    {13, 0x73}, {13, 0x74}, {13, 0x75}, {13, 0x76}, {13, 0x77}, {13, 0x52}, {13, 0x53},
    {13, 0x54}, {13, 0x55}, {13, 0x5A}, {13, 0x5B}, {13, 0x64}, {13, 0x65}};
// T.4 Table 4: the make-up codes both colours share, runs 1792, 1856, ... 2560.
constexpr Code kSharedMakeUp[13] = {{11, 0x08}, {11, 0x0C}, {11, 0x0D}, {12, 0x12}, {12, 0x13},
                                    {12, 0x14}, {12, 0x15}, {12, 0x16}, {12, 0x17}, {12, 0x1C},
                                    {12, 0x1D}, {12, 0x1E}, {12, 0x1F}};

constexpr int kWhiteBits = 12;  // the longest white code
constexpr int kBlackBits = 13;  // the longest black code
constexpr int kModeBits = 7;    // the longest mode code this reader takes

// A lookup entry: the run (or mode) a code stands for and its length; length 0: no such code.
struct Entry {
  std::int16_t value = 0;
  std::uint8_t length = 0;
};

template <std::size_t N>
void fill(std::array<Entry, N>& table, int bits, Code code, int value) {
  const int spare = bits - code.length;
  const std::size_t first = static_cast<std::size_t>(code.value) << spare;
  for (std::size_t i = 0; i < (std::size_t{1} << spare); ++i) {
    table[first + i] = Entry{static_cast<std::int16_t>(value), code.length};
  }
}

template <std::size_t N>
std::array<Entry, N> runTable(int bits, const Code (&terminating)[64], const Code (&makeUp)[27]) {
  std::array<Entry, N> table{};
  for (int run = 0; run < 64; ++run) fill(table, bits, terminating[run], run);
  for (int i = 0; i < 27; ++i) fill(table, bits, makeUp[i], 64 * (i + 1));
  for (int i = 0; i < 13; ++i) fill(table, bits, kSharedMakeUp[i], 1792 + 64 * i);
  return table;
}

const std::array<Entry, 1 << kWhiteBits>& whiteRuns() {
  static const auto table = runTable<1 << kWhiteBits>(kWhiteBits, kWhiteTerminating, kWhiteMakeUp);
  return table;
}
const std::array<Entry, 1 << kBlackBits>& blackRuns() {
  static const auto table = runTable<1 << kBlackBits>(kBlackBits, kBlackTerminating, kBlackMakeUp);
  return table;
}

// T.4 Table 1 (two-dimensional codes). Vertical modes are their offset a1 - b1.
constexpr int kPass = 100;
constexpr int kHorizontal = 101;

const std::array<Entry, 1 << kModeBits>& modes() {
  static const auto table = [] {
    std::array<Entry, 1 << kModeBits> t{};
    fill(t, kModeBits, {1, 0x1}, 0);
    fill(t, kModeBits, {3, 0x3}, 1);
    fill(t, kModeBits, {3, 0x2}, -1);
    fill(t, kModeBits, {3, 0x1}, kHorizontal);
    fill(t, kModeBits, {4, 0x1}, kPass);
    fill(t, kModeBits, {6, 0x3}, 2);
    fill(t, kModeBits, {6, 0x2}, -2);
    fill(t, kModeBits, {7, 0x3}, 3);
    fill(t, kModeBits, {7, 0x2}, -3);
    // 0000001 (extensions such as uncompressed mode) and 0000000 (end of line, end of block,
    // fill) stay without an entry.
    return t;
  }();
  return table;
}

}  // namespace

G4Reader::G4Reader(std::span<const std::uint8_t> data, std::uint32_t columns)
    : m_data(data), m_columns(columns) {
  m_reference.assign(3, columns);  // the all-white row before the first
  m_failed = columns == 0;
}

std::uint32_t G4Reader::peek(int n) {
  if (m_bits < n) {
    // Whole bytes into the window; past the data's end, zeros.
    while (m_bits <= 56) {
      const std::uint64_t byte = m_next < m_data.size() ? m_data[m_next] : 0;
      ++m_next;
      m_window |= byte << (56 - m_bits);
      m_bits += 8;
    }
  }
  return static_cast<std::uint32_t>(m_window >> (64 - n));
}

void G4Reader::skip(int n) {
  m_window <<= n;
  m_bits -= n;
}

std::int64_t G4Reader::readRun(bool black) {
  std::int64_t total = 0;
  for (;;) {
    const Entry e = black ? blackRuns()[peek(kBlackBits)] : whiteRuns()[peek(kWhiteBits)];
    if (e.length == 0) return -1;
    skip(e.length);
    total += e.value;
    if (e.value < 64) return total;
    if (total > m_columns) return -1;
  }
}

const std::vector<std::uint32_t>* G4Reader::nextRow() {
  if (m_failed) return nullptr;
  m_failed = true;  // until the row is read whole
  m_coding.clear();
  const auto columns = static_cast<std::int64_t>(m_columns);
  const std::vector<std::uint32_t>& ref = m_reference;
  std::int64_t a0 = -1;  // before the first pixel, on an imaginary white one
  bool black = false;
  std::size_t i = 0;  // the first reference change right of a0
  while (a0 < columns) {
    // T.6 §2.2.2: b1 is the first change on the reference row right of a0 to the colour opposite
    // a0's; changes alternate colours, the first one to black. b2 is the change after b1.
    while (ref[i] <= a0 && ref[i] < m_columns) ++i;
    const std::size_t j = i + (((i & 1) != 0) != black ? 1 : 0);
    const std::int64_t b1 = ref[j];
    const std::int64_t b2 = ref[j + 1];
    const Entry mode = modes()[peek(kModeBits)];
    if (mode.length == 0) return nullptr;
    skip(mode.length);
    if (mode.value == kPass) {
      a0 = b2;  // the colour goes on below b2
    } else if (mode.value == kHorizontal) {
      const std::int64_t first = readRun(black);
      const std::int64_t second = first < 0 ? -1 : readRun(!black);
      if (second < 0) return nullptr;
      const std::int64_t a1 = (a0 < 0 ? 0 : a0) + first;
      const std::int64_t a2 = a1 + second;
      // Only a row's first run, and a second run after the row's end, may be empty.
      if ((first == 0 && a0 >= 0) || (second == 0 && a1 < columns) || a2 > columns) return nullptr;
      if (a1 < columns) m_coding.push_back(static_cast<std::uint32_t>(a1));
      if (a2 < columns) m_coding.push_back(static_cast<std::uint32_t>(a2));
      a0 = a2;
    } else {
      const std::int64_t a1 = b1 + mode.value;
      if (a1 < 0 || a1 <= a0 || a1 > columns) return nullptr;
      if (a1 < columns) m_coding.push_back(static_cast<std::uint32_t>(a1));
      a0 = a1;
      black = !black;
    }
  }
  // A row that needed bits past the data's end read zeros that are not there.
  const std::uint64_t taken =
      static_cast<std::uint64_t>(m_next) * 8 - static_cast<std::uint64_t>(m_bits);
  if (taken > static_cast<std::uint64_t>(m_data.size()) * 8) return nullptr;
  m_reference.assign(m_coding.begin(), m_coding.end());
  m_reference.insert(m_reference.end(), 3, m_columns);
  m_failed = false;
  return &m_coding;
}

}  // namespace folium::fax
