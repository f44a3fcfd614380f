#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// RFC 1321 MD5 digest. Cached pictures are named by the digest of their URL,
// so the output must match every other MD5 bit for bit.
class MD5 {
 public:
  MD5();

  void update(const unsigned char* bytes, size_t length);
  void update(const char* bytes, size_t length);
  // Appends the padding and the bit length; later calls change nothing.
  MD5& finalize();
  // 32 lower-case hex digits once finalised, "" before.
  std::string hexdigest() const;

  // Digest of the text's bytes exactly as given.
  static std::string md5(std::string text);

 private:
  void transform(const unsigned char block[64]);

  uint32_t state_[4];
  uint64_t bitCount_ = 0;
  unsigned char buffer_[64];
  unsigned char digest_[16];
  bool finalized_ = false;
};
