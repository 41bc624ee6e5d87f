/*
 * Wraps OpenSSL for password hashing, random identifiers, digests and signatures, and hands the
 * results back as text. Raw bytes come from one random source or a SHA-256 routine and leave
 * through a hex, UUID or 64-character encoding. A password check decodes the stored salt, repeats
 * the derivation with the stored iteration count and compares the two hex strings. Nothing here
 * keeps state between calls.
 */
#include "security.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace pivra::security {

namespace {

// Two lowercase digits per byte, high half first: 0xA7 gives 10 and 7, so "a7".
std::string toHex(const unsigned char *p, size_t n)
{
    static const char *digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 15]);
    }
    return out;
}

// Accepts both letter cases; "4f" becomes 4 * 16 + 15 = 79. One bad digit discards everything and
// returns an empty vector, which verifyPassword treats as no salt.
std::vector<unsigned char> fromHex(const std::string &hex)
{
    std::vector<unsigned char> out;
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // The i + 1 bound keeps hex[i + 1] in range, so a last unpaired digit is not read.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = val(hex[i]), lo = val(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return out;
}

void randomBytes(unsigned char *p, size_t n)
{
    if (RAND_bytes(p, static_cast<int>(n)) != 1)
        throw std::runtime_error("RAND_bytes failed");
}

// The same password, salt and count give the same 64 hex digits, which is what lets verifyPassword
// repeat the step.
std::string derive(const std::string &password, const std::vector<unsigned char> &salt,
                   int iterations)
{
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof out,
                          out) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return toHex(out, sizeof out);
}

std::string formatUuid(unsigned char b[16])
{
    // Sets the version digit to 4 and the top two bits of byte 8 to 10, changing the caller's
    // buffer: 0xAB becomes 0x4B, 0xFF becomes 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    std::string h = toHex(b, 16);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
           "-" + h.substr(20);
}

} // namespace

// The iteration count is returned with the hash, so hashes made with an older count still verify
// after the default changes.
PasswordHash hashPassword(const std::string &password, int iterations)
{
    std::vector<unsigned char> salt(16);
    randomBytes(salt.data(), salt.size());
    return {toHex(salt.data(), salt.size()), derive(password, salt, iterations), iterations};
}

bool verifyPassword(const std::string &password, const PasswordHash &stored)
{
    auto salt = fromHex(stored.saltHex);
    // A record without a usable salt or count is refused before the slow derivation.
    if (salt.empty() || stored.iterations <= 0)
        return false;
    return equalConstantTime(derive(password, salt, stored.iterations), stored.hashHex);
}

std::string randomHex(size_t bytes)
{
    std::vector<unsigned char> b(bytes);
    randomBytes(b.data(), b.size());
    return toHex(b.data(), b.size());
}

// Returns one character per byte, so the default gives 32 characters. The alphabet has exactly 64
// entries, matching the mask: byte 200 & 63 = 8, which is 'I'.
std::string randomToken(size_t bytes)
{
    static const char *alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<unsigned char> b(bytes);
    randomBytes(b.data(), b.size());
    std::string out;
    // 6 random bits per character: 32 bytes give a 192-bit token.
    for (unsigned char c : b)
        out.push_back(alphabet[c & 63]);
    return out;
}

std::string randomUuid()
{
    unsigned char b[16];
    randomBytes(b, sizeof b);
    return formatUuid(b);
}

std::string uuidFromLabel(const std::string &label)
{
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(label.data()), label.size(), d);
    // Uses the first 16 of the 32 digest bytes.
    return formatUuid(d);
}

int randomInt(int lo, int hi)
{
    uint32_t v;
    randomBytes(reinterpret_cast<unsigned char *>(&v), sizeof v);
    // Both ends are included, and hi must not be below lo. With lo 1, hi 6 and v 20: 20 % 6 = 2,
    // so the result is 3.
    return lo + static_cast<int>(v % static_cast<uint32_t>(hi - lo + 1));
}

std::string sha256Hex(const std::string &data)
{
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(data.data()), data.size(), d);
    return toHex(d, sizeof d);
}

std::string hmacSha256Hex(const std::string &key, const std::string &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char *>(data.data()), data.size(), out, &len);
    // HMAC sets len to the digest size, 32 for SHA-256, so only the filled part of the buffer is
    // encoded.
    return toHex(out, len);
}

bool equalConstantTime(const std::string &a, const std::string &b)
{
    // CRYPTO_memcmp reads the same length from both buffers, so unequal sizes must be turned away
    // first.
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace pivra::security
