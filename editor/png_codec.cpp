/*
 * Turns pictures into PNG bytes and back, with its own deflate and inflate. Encode filters the
 * rows, packs them with Deflate, puts a zlib header and an Adler-32 sum around the result and
 * wraps it in checksummed chunks. DecodeRgba walks the chunks, joins their picture data, has
 * Inflater unpack it, undoes the row filters and widens each pixel to RGBA. Both directions share
 * the CRC and the length and distance tables. Writing uses a single block of fixed codes, while
 * reading handles stored, fixed and dynamic blocks.
 */
#include "editor/png_codec.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace golf::png {

namespace {

// ---- checksums --------------------------------------------------------------------------

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // Built on the first call and kept. Entry n is the remainder of the single byte n, so the loop
  // below takes a whole byte per step instead of eight bits.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // This undoes the inversion at the end of an earlier call, so passing that call's result as
  // `crc` continues the sum over more data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    // Reducing at each step keeps both sums below 65521, so each fits its 16-bit half. The single
    // byte 1 gives a = 2, b = 2 and the result 0x00020002; no data gives 1.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// ---- deflate tables ---------------------------------------------------------------------

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
// Entry i belongs to symbol 257 + i and says how many extra bits are added to kLengthBase[i].
// Symbol 265 is entry 8: base 11 with one extra bit, so it covers lengths 11 and 12.
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The last distance symbol has 13 extra bits and reaches 24577 + 8191 = 32768, exactly the window
// Deflate searches.
constexpr std::array<uint16_t, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// ---- deflate (fixed Huffman codes, greedy LZ77) -----------------------------------------

class BitWriter {
 public:
  void Bits(uint32_t value, int count) {  // least significant bit first
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  void Code(uint32_t code, int length) {  // Huffman codes go most significant bit first
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  // Call once, after the last bits: the unfilled high bits of the final byte stay zero, and the
  // buffer is moved out of the writer.
  std::vector<uint8_t> Finish() {
    if (used_ > 0) out_.push_back(current_);
    return std::move(out_);
  }

 private:
  void Bit(uint32_t b) {
    current_ |= static_cast<uint8_t>(b << used_);
    if (++used_ == 8) {
      out_.push_back(current_);
      current_ = 0;
      used_ = 0;
    }
  }
  std::vector<uint8_t> out_;
  uint8_t current_ = 0;
  int used_ = 0;
};

// The fixed alphabet gives symbols codes of 8, 9, 7 and 8 bits by range. Symbol 144 starts the
// 9-bit range at 0x190, and 256, the end of the block, is seven zero bits.
void FixedLiteral(BitWriter& w, int symbol) {
  if (symbol < 144)
    w.Code(0x30 + symbol, 8);
  else if (symbol < 256)
    w.Code(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    w.Code(symbol - 256, 7);
  else
    w.Code(0xC0 + symbol - 280, 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768, or the downward searches would run off
// the tables. Length 12 at distance 6 becomes symbol 265 with extra bit 1 (11 + 1), then distance
// symbol 4 with extra bit 1 (5 + 1). Searching from the top gives length 258 its own symbol
// without extra bits.
void FixedMatch(BitWriter& w, int length, int distance) {
  int li = 28;
  while (kLengthBase[li] > length) --li;
  FixedLiteral(w, 257 + li);
  w.Bits(length - kLengthBase[li], kLengthExtra[li]);
  int di = 29;
  while (kDistBase[di] > distance) --di;
  w.Code(di, 5);
  w.Bits(distance - kDistBase[di], kDistExtra[di]);
}

// At each position the next three bytes are hashed and earlier positions with that hash are tried,
// newest first; the longest match wins, otherwise one literal is written. `head` holds the newest
// position for a hash and `prev` links each position to the one before it, with -1 ending the
// chain.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  constexpr int kWindow = 32768;
  constexpr int kHashBits = 15;
  constexpr int kMaxChain = 48;
  constexpr int kMinMatch = 3;
  constexpr int kMaxMatch = 258;
  BitWriter w;
  w.Bits(1, 1);  // the only block
  w.Bits(1, 2);  // fixed codes
  std::vector<int> head(1 << kHashBits, -1);
  std::vector<int> prev(data.size(), -1);
  const int n = static_cast<int>(data.size());
  auto hashAt = [&](int i) {
    // Different bytes may share a hash; that costs time but not correctness, because candidates
    // are compared byte by byte.
    return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & ((1 << kHashBits) - 1);
  };
  auto insert = [&](int i) {
    // The last two positions have no three bytes to hash.
    if (i + kMinMatch > n) return;
    const int h = hashAt(i);
    prev[i] = head[h];
    head[h] = i;
  };
  int i = 0;
  while (i < n) {
    int bestLength = 0, bestDistance = 0;
    if (i + kMinMatch <= n) {
      int candidate = head[hashAt(i)];
      // Positions fall along a chain, so the first one outside the window ends the search. The
      // step cap bounds the time spent on repetitive data.
      for (int chain = 0; candidate >= 0 && i - candidate <= kWindow && chain < kMaxChain;
           ++chain, candidate = prev[candidate]) {
        int length = 0;
        // The comparison may run past i into the bytes being matched. Five equal bytes become one
        // literal and a match of length 4 at distance 1.
        const int limit = std::min(kMaxMatch, n - i);
        while (length < limit && data[candidate + length] == data[i + length]) ++length;
        // Strictly longer, so among equal matches the nearest is kept; a shorter distance never
        // needs more extra bits.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - candidate;
          if (length == limit) break;
        }
      }
    }
    if (bestLength >= kMinMatch) {
      FixedMatch(w, bestLength, bestDistance);
      // Positions inside the match are entered too, so later matches can start there. This has to
      // follow the search, or i would find itself at distance 0.
      for (int k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      FixedLiteral(w, data[i]);
      insert(i);
      ++i;
    }
  }
  // End of block; the reader stops here, not at the end of the bytes.
  FixedLiteral(w, 256);
  return w.Finish();
}

// ---- inflate ----------------------------------------------------------------------------

struct Huffman {
  // Number of codes of each length. With `symbol`, sorted by code length and then by value, this
  // is enough to decode, as canonical codes follow from their lengths.
  std::array<uint16_t, 16> count{};
  std::vector<uint16_t> symbol;
};

// Reads raw deflate data, without the zlib wrapping, from byte `pos_` and bit `bit_`. Reading past
// the end yields 0 and sets `overrun_`, which is never cleared, so a later Decode fails even where
// the read itself wasn't checked. `limit_` caps the output, and a failed run may leave part of it
// in `out`.
class Inflater {
 public:
  Inflater(const uint8_t* data, size_t size, size_t limit)
      : data_(data), size_(size), limit_(limit) {}

  bool Run(std::vector<uint8_t>& out, std::string& error) {
    out_ = &out;
    bool last = false;
    while (!last) {
      if (!Need(3)) return Fail(error, "deflate data ends early");
      last = Bits(1) == 1;
      const uint32_t type = Bits(2);
      // Block type 3 matches no branch and so fails.
      bool ok = false;
      if (type == 0)
        ok = Stored();
      else if (type == 1)
        ok = Fixed();
      else if (type == 2)
        ok = Dynamic();
      // Emit is what sets `error_`; other failures get the general message.
      if (!ok) return Fail(error, error_.empty() ? "damaged deflate data" : error_);
    }
    return true;
  }

 private:
  static bool Fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
  }
  bool Need(int bits) const { return pos_ * 8 + static_cast<size_t>(bit_ + bits) <= size_ * 8; }
  uint32_t Bits(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
      if (pos_ >= size_) {
        overrun_ = true;
        return 0;
      }
      v |= static_cast<uint32_t>((data_[pos_] >> bit_) & 1) << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++pos_;
      }
    }
    return v;
  }
  bool Emit(uint8_t byte) {
    if (out_->size() >= limit_) {
      error_ = "picture data is larger than the picture";
      return false;
    }
    out_->push_back(byte);
    return true;
  }

  bool Stored() {
    // Stored bytes begin on a byte boundary, so the rest of a started byte is skipped.
    if (bit_ != 0) {
      bit_ = 0;
      ++pos_;
    }
    if (pos_ + 4 > size_) return false;
    const uint32_t len = data_[pos_] | data_[pos_ + 1] << 8;
    const uint32_t nlen = data_[pos_ + 2] | data_[pos_ + 3] << 8;
    pos_ += 4;
    // The second number must be the complement of the first: length 5 comes with 0xFFFA.
    if ((len ^ 0xFFFFu) != nlen || pos_ + len > size_) return false;
    for (uint32_t k = 0; k < len; ++k)
      if (!Emit(data_[pos_ + k])) return false;
    pos_ += len;
    return true;
  }

  // Makes decoding tables from `n` code lengths, where 0 means an unused symbol. Incomplete sets
  // are accepted; a bit pattern without a symbol makes Decode return -1.
  static bool Build(Huffman& h, const uint8_t* lengths, int n) {
    h.count.fill(0);
    for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
    int left = 1;
    for (int len = 1; len < 16; ++len) {
      // `left` counts the codes still free at this length. Three codes of length 1 give 2 - 3 =
      // -1, more than one bit can tell apart.
      left = left * 2 - h.count[len];
      if (left < 0) return false;  // over-subscribed
    }
    std::array<uint16_t, 16> offs{};
    // `offs[len]` is where symbols of that length start in `symbol`; the pass below moves it on as
    // it fills them in, in rising order.
    for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + h.count[len];
    h.symbol.assign(n, 0);
    for (int s = 0; s < n; ++s)
      if (lengths[s] != 0) h.symbol[offs[lengths[s]]++] = static_cast<uint16_t>(s);
    h.count[0] = 0;
    return true;
  }

  // Adds one bit at a time; `first` is the first code of the current length and `index` the place
  // of its symbol. With code lengths A 1, B 2 and C 2, the bits 1, 1 miss at length 1, then give
  // code 3 with first 2 and index 1, hence symbol[2], which is C.
  int Decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      code |= static_cast<int>(Bits(1));
      if (overrun_) return -1;
      const int count = h.count[len];
      if (code - count < first) return h.symbol[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    return -1;
  }

  bool Codes(const Huffman& lit, const Huffman& dist) {
    for (;;) {
      int symbol = Decode(lit);
      if (symbol < 0) return false;
      if (symbol < 256) {
        if (!Emit(static_cast<uint8_t>(symbol))) return false;
        continue;
      }
      if (symbol == 256) return true;
      symbol -= 257;
      // The fixed table also has codes for 286 and 287, which stand for no length.
      if (symbol >= 29) return false;
      const int length = kLengthBase[symbol] + static_cast<int>(Bits(kLengthExtra[symbol]));
      const int ds = Decode(dist);
      if (ds < 0 || ds >= 30) return false;
      const size_t distance = kDistBase[ds] + Bits(kDistExtra[ds]);
      // One check covers both extra-bit reads; a distance beyond the output so far would point
      // before its start.
      if (overrun_ || distance > out_->size()) return false;
      // Copied byte by byte because the length may exceed the distance: distance 1 repeats the
      // last byte. The output grows with each byte, so the same offset moves the source along.
      for (int k = 0; k < length; ++k)
        if (!Emit((*out_)[out_->size() - distance])) return false;
    }
  }

  bool Fixed() {
    std::array<uint8_t, 288> lengths{};
    for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<uint8_t, 30> dl{};
    dl.fill(5);
    Huffman lit, dist;
    Build(lit, lengths.data(), 288);
    // Thirty 5-bit codes leave two patterns unassigned, and Decode rejects those.
    Build(dist, dl.data(), 30);
    return Codes(lit, dist);
  }

  bool Dynamic() {
    static constexpr std::array<uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
    const int nlen = static_cast<int>(Bits(5)) + 257;
    const int ndist = static_cast<int>(Bits(5)) + 1;
    const int ncode = static_cast<int>(Bits(4)) + 4;
    if (overrun_ || nlen > 286 || ndist > 30) return false;
    std::array<uint8_t, 320> lengths{};
    // Lengths of the code that describes the other codes, sent in `kOrder`; those not sent stay 0.
    // The array is reused below once `lencode` has been built from it.
    for (int k = 0; k < ncode; ++k) lengths[kOrder[k]] = static_cast<uint8_t>(Bits(3));
    Huffman lencode;
    if (!Build(lencode, lengths.data(), 19)) return false;
    int index = 0;
    // Literal and distance lengths form one sequence, so a repeat may cross from the first table
    // into the second.
    while (index < nlen + ndist) {
      int symbol = Decode(lencode);
      if (symbol < 0) return false;
      if (symbol < 16) {
        lengths[index++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t value = 0;
      int repeat = 0;
      // 16 repeats the previous length 3 to 6 times, so it can't come first; 17 writes 3 to 10
      // zeros and 18 writes 11 to 138.
      if (symbol == 16) {
        if (index == 0) return false;
        value = lengths[index - 1];
        repeat = 3 + static_cast<int>(Bits(2));
      } else if (symbol == 17) {
        repeat = 3 + static_cast<int>(Bits(3));
      } else {
        repeat = 11 + static_cast<int>(Bits(7));
      }
      if (index + repeat > nlen + ndist) return false;
      while (repeat-- > 0) lengths[index++] = value;
    }
    // Without a code for 256 the block could not end.
    if (lengths[256] == 0) return false;
    Huffman lit, dist;
    if (!Build(lit, lengths.data(), nlen)) return false;
    if (!Build(dist, lengths.data() + nlen, ndist)) return false;
    return Codes(lit, dist);
  }

  const uint8_t* data_;
  size_t size_;
  size_t limit_;
  size_t pos_ = 0;
  int bit_ = 0;
  bool overrun_ = false;
  std::vector<uint8_t>* out_ = nullptr;
  std::string error_;
};

// ---- PNG chunks -------------------------------------------------------------------------

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Pictures in level files are thumbnails; anything far larger is damaged or hostile.
constexpr int64_t kMaxPixels = 4096 * 4096;

// PNG numbers, and the zlib checksum, are stored high byte first.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
  Put32(out, static_cast<uint32_t>(body.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  // The checksum covers type and body but not the length field, which counts the body alone.
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

// Picks whichever of left, above and above-left is nearest to a + b - c. For 50, 60, 50 the
// estimate is 60, so above wins. Ties must go in the order a, b, c, or pictures from other
// encoders would decode wrongly.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

std::optional<Image> Fail(std::string* error, std::string_view why) {
  if (error) *error = std::string(why);
  return std::nullopt;
}

}  // namespace

// Any channel count but 4 is taken as 3, and `pixels` must hold width * height * that many bytes.
std::vector<uint8_t> Encode(const Image& image) {
  const int channels = image.channels == 4 ? 4 : 3;
  const size_t stride = static_cast<size_t>(image.width) * channels;
  // Each row is stored with the "Sub" filter: neighbouring pixels of a course are alike, so
  // the differences compress far better than the colours.
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.data() + stride * y;
    raw.push_back(1);
    for (size_t x = 0; x < stride; ++x) {
      // The difference is taken from the same channel one pixel back and wraps at 256: 5 after 250
      // is stored as 11, and 250 + 11 gives 5 again.
      const uint8_t left = x >= static_cast<size_t>(channels) ? row[x - channels] : 0;
      raw.push_back(static_cast<uint8_t>(row[x] - left));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  const auto deflated = Deflate(raw);
  z.insert(z.end(), deflated.begin(), deflated.end());
  // Taken over the filtered rows before compression, as zlib requires.
  Put32(z, Adler32(raw));

  std::vector<uint8_t> out(kSignature.begin(), kSignature.end());
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(image.width));
  Put32(header, static_cast<uint32_t>(image.height));
  header.push_back(8);                      // bit depth
  header.push_back(channels == 4 ? 6 : 2);  // RGBA or RGB
  header.insert(header.end(), {0, 0, 0});   // deflate, adaptive filters, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", z);
  PutChunk(out, "IEND", {});
  return out;
}

std::optional<Image> DecodeRgba(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() < kSignature.size() ||
      std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0)
    return Fail(error, "not a PNG file");
  size_t pos = kSignature.size();
  int width = 0, height = 0, colorType = -1;
  std::vector<uint8_t> idat, palette, transparency;
  bool ended = false;
  while (!ended) {
    // A chunk has 12 bytes besides its body: length, type and checksum.
    if (pos + 12 > bytes.size()) return Fail(error, "PNG ends early");
    const uint32_t length = Get32(&bytes[pos]);
    // Compared with what remains, so a huge length can't overflow a sum.
    if (length > bytes.size() - pos - 12) return Fail(error, "PNG chunk runs past the end");
    const std::string_view type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
    const uint8_t* body = &bytes[pos + 8];
    if (Crc32(&bytes[pos + 4], length + 4) != Get32(body + length))
      return Fail(error, "PNG chunk checksum mismatch");
    if (type == "IHDR") {
      if (length != 13) return Fail(error, "bad PNG header");
      // Values from 2^31 up turn negative here and fail the range check below.
      width = static_cast<int>(Get32(body));
      height = static_cast<int>(Get32(body + 4));
      colorType = body[9];
      if (body[8] != 8) return Fail(error, "only 8-bit PNG pictures are read");
      if (body[10] != 0 || body[11] != 0 || body[12] != 0)
        return Fail(error, "interlaced or unknown PNG encoding");
      if (colorType != 0 && colorType != 2 && colorType != 3 && colorType != 4 && colorType != 6)
        return Fail(error, "unknown PNG colour type");
      if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels)
        return Fail(error, "PNG picture size out of range");
    } else if (type == "PLTE") {
      palette.assign(body, body + length);
    } else if (type == "tRNS") {
      transparency.assign(body, body + length);
    } else if (type == "IDAT") {
      // The chunks are pieces of one zlib stream, so they are joined before unpacking.
      idat.insert(idat.end(), body, body + length);
    } else if (type == "IEND") {
      ended = true;
    }
    pos += 12 + length;
  }
  if (colorType < 0) return Fail(error, "PNG has no header");
  // Two header bytes and four checksum bytes make the minimum of 6. The low four bits must name
  // deflate, and the two bytes read as one number must divide by 31.
  if (idat.size() < 6 || (idat[0] & 0x0F) != 8 || ((idat[0] << 8) | idat[1]) % 31 != 0)
    return Fail(error, "bad PNG zlib stream");
  if (colorType == 3 && palette.empty()) return Fail(error, "PNG palette missing");

  const int channels = colorType == 0 || colorType == 3 ? 1
                       : colorType == 4                 ? 2
                       : colorType == 2                 ? 3
                                                        : 4;
  const size_t stride = static_cast<size_t>(width) * channels;
  // Each row has one filter byte in front; this size is also the inflater's output limit.
  const size_t expected = (stride + 1) * static_cast<size_t>(height);
  std::vector<uint8_t> raw;
  raw.reserve(expected);
  std::string why;
  Inflater inflater(idat.data() + 2, idat.size() - 6, expected);
  if (!inflater.Run(raw, why)) return Fail(error, why);
  if (raw.size() != expected) return Fail(error, "PNG picture data has the wrong size");

  std::vector<uint8_t> plain(stride * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t filter = raw[(stride + 1) * y];
    const uint8_t* in = &raw[(stride + 1) * y + 1];
    uint8_t* row = &plain[stride * y];
    const uint8_t* up = y > 0 ? &plain[stride * (y - 1)] : nullptr;
    for (size_t x = 0; x < stride; ++x) {
      // Left, above and above-left come from rows already restored, and count as 0 outside the
      // picture. Left means one pixel back, so it depends on the channel count.
      const int a = x >= static_cast<size_t>(channels) ? row[x - channels] : 0;
      const int b = up ? up[x] : 0;
      const int c = up && x >= static_cast<size_t>(channels) ? up[x - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        default: return Fail(error, "unknown PNG row filter");
      }
      row[x] = static_cast<uint8_t>(in[x] + predicted);
    }
  }

  Image image;
  image.width = width;
  image.height = height;
  image.channels = 4;
  image.pixels.resize(static_cast<size_t>(width) * height * 4);
  for (size_t p = 0; p < static_cast<size_t>(width) * height; ++p) {
    uint8_t* o = &image.pixels[p * 4];
    const uint8_t* i = &plain[p * channels];
    switch (colorType) {
      case 0:
        o[0] = o[1] = o[2] = i[0];
        o[3] = 255;
        break;
      case 4:
        o[0] = o[1] = o[2] = i[0];
        o[3] = i[1];
        break;
      case 2:
        o[0] = i[0];
        o[1] = i[1];
        o[2] = i[2];
        o[3] = 255;
        break;
      case 6: std::memcpy(o, i, 4); break;
      case 3: {
        const size_t entry = i[0];
        // Checks the entry's last byte, so all three colour bytes lie within the palette.
        if (entry * 3 + 2 >= palette.size()) return Fail(error, "PNG palette index out of range");
        o[0] = palette[entry * 3];
        o[1] = palette[entry * 3 + 1];
        o[2] = palette[entry * 3 + 2];
        // The transparency list may be shorter than the palette; the remaining entries are opaque.
        o[3] = entry < transparency.size() ? transparency[entry] : 255;
        break;
      }
    }
  }
  return image;
}

}  // namespace golf::png
