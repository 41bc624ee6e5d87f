#include "core/Validators.h"

#include <QRegularExpression>

namespace pivra {

bool Validators::isEmailAddress(const QString &value)
{
    // A local part of dot-separated runs (or a quoted text), "@", then a bracketed dotted
    // four-number address or dot-separated labels ending in at least two letters.
    // Anchored at the very end: a trailing line break does not pass.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(
            R"re((([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,})))re")),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(value).hasMatch();
}

std::optional<QString> Validators::validateEmail(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("Email can't be empty.");
    if (!isEmailAddress(value))
        return QStringLiteral("Please enter a valid email.");
    return std::nullopt;
}

std::optional<QString> Validators::validatePassword(const QString &value, bool skipLengthCheck)
{
    if (value.isEmpty())
        return QStringLiteral("Password can't be empty.");
    if (!skipLengthCheck && value.size() < minimumPasswordLength)
        return QStringLiteral("Password must be at least 8 characters long.");
    return std::nullopt;
}

std::optional<QString> Validators::validateEmpty(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("Field can't be empty.");
    return std::nullopt;
}

} // namespace pivra
