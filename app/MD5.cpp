/*
 * Computes an MD5 digest piece by piece. update counts the input and feeds it to transform in
 * 64-byte blocks, keeping an unfinished block in buffer_. finalize sends the padding and length
 * through the same path, then writes state_ out into digest_, which hexdigest turns into text. The
 * order is therefore update as often as needed, finalize, hexdigest; md5 does all three for one
 * text.
 */
#include "app/MD5.h"

#include <cstring>

namespace {

// Per-round shift amounts and the sine-derived constants of RFC 1321, 3.4.
constexpr uint32_t kShifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; the shifts in the table run
// from 4 to 23.
uint32_t rotateLeft(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

MD5::MD5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, buffer_{}, digest_{} {}

void MD5::update(const char* bytes, size_t length) {
  update(reinterpret_cast<const unsigned char*>(bytes), length);
}

void MD5::update(const unsigned char* bytes, size_t length) {
  // Input after finalize is ignored, and so is a null pointer that claims a length.
  if (finalized_ || (!bytes && length > 0)) return;
  // The fill of buffer_ is derived from the bit count, not stored: after 70 bytes, 560 / 8 % 64
  // gives 6.
  size_t used = static_cast<size_t>((bitCount_ / 8) % 64);
  bitCount_ += static_cast<uint64_t>(length) * 8;
  size_t offset = 0;
  // Top up a partly filled block first, then whole blocks straight from the input.
  if (used > 0) {
    // With 60 bytes held and 10 arriving, 4 complete the block, transform runs, and the other 6 go
    // to the front of buffer_ at the end.
    const size_t take = length < 64 - used ? length : 64 - used;
    std::memcpy(buffer_ + used, bytes, take);
    used += take;
    offset = take;
    if (used < 64) return;
    transform(buffer_);
  }
  for (; offset + 64 <= length; offset += 64) transform(bytes + offset);
  // buffer_ holds nothing pending here: it was empty at the start or has just been transformed.
  // The tail can therefore go to its front.
  if (offset < length) std::memcpy(buffer_, bytes + offset, length - offset);
}

MD5& MD5::finalize() {
  if (finalized_) return *this;
  unsigned char lengthBytes[8];
  // Taken before padding, because the update calls below raise bitCount_ too. Lowest byte first,
  // as MD5 stores its numbers.
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<unsigned char>(bitCount_ >> (8 * i));
  // Pad with 0x80 then zeros up to 56 bytes mod 64, then the original bit length.
  static const unsigned char kPadding[64] = {0x80};
  const size_t used = static_cast<size_t>((bitCount_ / 8) % 64);
  // Leaves exactly 8 bytes of a block for the length. 3 bytes held need 53 of padding; 60 held
  // need 60, which runs into a second block. The longest case is 56 held, with 64, the size of
  // kPadding.
  const size_t padLength = used < 56 ? 56 - used : 120 - used;
  update(kPadding, padLength);
  update(lengthBytes, 8);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) digest_[i * 4 + j] = static_cast<unsigned char>(state_[i] >> (8 * j));
  }
  // Set after the two update calls, which would otherwise return without doing anything.
  finalized_ = true;
  return *this;
}

std::string MD5::hexdigest() const {
  if (!finalized_) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    // High half first: the byte 0xAF becomes "af".
    text[2 * i] = kHex[digest_[i] >> 4];
    text[2 * i + 1] = kHex[digest_[i] & 0x0f];
  }
  return text;
}

std::string MD5::md5(std::string text) {
  MD5 digest;
  // The size is passed along, so zero bytes inside the text are digested as well.
  digest.update(text.data(), text.size());
  return digest.finalize().hexdigest();
}

void MD5::transform(const unsigned char block[64]) {
  uint32_t words[16];
  for (int i = 0; i < 16; ++i) {
    // Assembled byte by byte, so the result does not depend on the machine's byte order or on the
    // block's alignment: 01 02 03 04 becomes 0x04030201.
    words[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(block[i * 4 + 2]) << 16) | (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each group of 16 steps visits all 16 words in its own order: this one starts with words 1,
      // 6, 11, the next with 5, 8, 11 and the last with 0, 7, 14.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The sums are meant to wrap at 32 bits, which unsigned arithmetic guarantees.
    const uint32_t rotated = b + rotateLeft(a + f + kSines[i] + words[g], kShifts[i]);
    a = d;
    d = c;
    c = b;
    b = rotated;
  }
  // Added to the old state, not assigned, so that each block's result depends on all blocks before
  // it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}
