/*
 * Checks the MD5 class against known digests, both through the one-call md5 and through update,
 * finalize and hexdigest. Input may arrive in pieces of any tested size; the digest can be read
 * only after finalize, which also closes the object to further input.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/MD5.h"

namespace {

struct DigestCase {
  const char* text;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
constexpr DigestCase kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5Test, MatchesTheRfcSuite) {
  for (const DigestCase& c : kRfcSuite) EXPECT_EQ(MD5::md5(c.text), c.digest) << '"' << c.text << '"';
}

TEST(MD5Test, PiecewiseUpdatesAcrossBlockEdgesGiveTheSameDigest) {
  const std::string text = kRfcSuite[6].text;  // 80 bytes: crosses the first block edge
  // The splits sit around the 64-byte block: 63 leaves it one byte short for the second piece to
  // complete, 64 leaves nothing buffered, and 65 leaves one byte over.
  for (size_t split : {1u, 55u, 56u, 63u, 64u, 65u}) {
    MD5 digest;
    digest.update(text.data(), split);
    digest.update(text.data() + split, text.size() - split);
    EXPECT_EQ(digest.finalize().hexdigest(), kRfcSuite[6].digest) << split;
  }
}

TEST(MD5Test, HexdigestIsEmptyBeforeFinalizeAndASecondFinalizeChangesNothing) {
  MD5 digest;
  digest.update("abc", 3);
  EXPECT_EQ(digest.hexdigest(), "");
  digest.finalize();
  digest.finalize();
  // Input after finalize is ignored, so the digest stays that of "abc".
  digest.update("more", 4);
  EXPECT_EQ(digest.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, BytesAreTakenExactlyAsGiven) {
  // Case, a trailing blank and an embedded NUL each name a different picture.
  const std::string url = "http://h/attachment?id=7&size=60x60";
  EXPECT_NE(MD5::md5(url), MD5::md5("HTTP://h/attachment?id=7&size=60x60"));
  EXPECT_NE(MD5::md5(url), MD5::md5(url + " "));
  // The explicit length keeps the bytes after the NUL; built from a plain C string, the text would
  // end at "a" and match the digest below.
  EXPECT_EQ(MD5::md5(std::string("a\0b", 3)).size(), 32u);
  EXPECT_NE(MD5::md5(std::string("a\0b", 3)), MD5::md5("a"));
}

}  // namespace
