#pragma once

#include <QString>

#include <optional>

namespace pivra {

// The shared field checks of the forms. Each gives the error text to show under the field, or
// nothing when the value is acceptable.
class Validators
{
public:
    static std::optional<QString> validateEmail(const QString &value);
    static std::optional<QString> validatePassword(const QString &value,
                                                   bool skipLengthCheck = false);
    static std::optional<QString> validateEmpty(const QString &value);

    // The whole value must look like an e-mail address (case-sensitive pattern).
    static bool isEmailAddress(const QString &value);

    static constexpr int minimumPasswordLength = 8;
};

} // namespace pivra
