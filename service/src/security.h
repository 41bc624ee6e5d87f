// Hashing, random tokens and signatures (OpenSSL).
#pragma once

#include <cstdint>
#include <string>

namespace pivra::security {

struct PasswordHash
{
    std::string saltHex;
    std::string hashHex;
    int iterations = 0;
};

inline constexpr int kPasswordIterations = 210000;

PasswordHash hashPassword(const std::string &password, int iterations = kPasswordIterations);
// Same salt and iteration count as `stored`; compared in constant time.
bool verifyPassword(const std::string &password, const PasswordHash &stored);

std::string randomHex(size_t bytes);
std::string randomToken(size_t bytes = 32); // base64url without padding
std::string randomUuid();
// A UUID-shaped identifier derived from a label: the demo data keeps the same ids on every seed.
std::string uuidFromLabel(const std::string &label);
int randomInt(int lowInclusive, int highInclusive);

std::string sha256Hex(const std::string &data);
std::string hmacSha256Hex(const std::string &key, const std::string &data);
bool equalConstantTime(const std::string &a, const std::string &b);

} // namespace pivra::security
