// A Group 4 fax reader that gives rows as their changing elements instead of as bits. A scanned
// page of ninety megapixels is a few million colour changes; the Word path only needs each
// block's share of black, so reading the changes is many times cheaper than unpacking every
// pixel. Only what every Group 4 encoder writes is read (ITU-T T.6: pass, horizontal and the
// seven vertical modes). Uncompressed mode, end-of-line codes, damage, and what no T.6 encoder
// writes (an empty run inside a row, a change at or left of the one before) end the reading; the
// caller then decodes the image the usual way, so a damaged scan keeps whatever the full decoder
// makes of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace folium::fax {

class G4Reader {
 public:
  // Reads `data` (borrowed: it must outlive the reader) as rows `columns` pixels wide, the first
  // referring to an all-white row, each row starting where the one before ended (no byte
  // alignment).
  G4Reader(std::span<const std::uint8_t> data, std::uint32_t columns);

  // The next row's changing elements: the ascending columns at which the colour changes, the
  // first from white to black, none at `columns` itself. Null once the data is damaged or runs
  // out, or the row uses a code this reader leaves to the full decoder; it stays null then.
  // The vector is the reader's and changes with the next call. Never throws except bad_alloc.
  const std::vector<std::uint32_t>* nextRow();

 private:
  // The next `n` (1..25) bits without taking them; past the data's end they read as zeros.
  std::uint32_t peek(int n);
  void skip(int n);
  // One run (make-up codes and then a terminating code) of white or black; -1 when invalid.
  std::int64_t readRun(bool black);

  std::span<const std::uint8_t> m_data;
  std::uint32_t m_columns;
  std::uint64_t m_window = 0;              // the bits not yet taken, first bit highest
  int m_bits = 0;                          // how many of m_window's bits are loaded
  std::size_t m_next = 0;                  // the next byte to load (past the data's end, a zero)
  std::vector<std::uint32_t> m_reference;  // the previous row's changes, then two ends
  std::vector<std::uint32_t> m_coding;
  bool m_failed = false;
};

}  // namespace folium::fax
