#pragma once

#include <QJsonObject>
#include <QString>

namespace pivra {

// What the sign-in form sends.
struct LoginRequest
{
    QString email;
    QString password;

    QJsonObject toJson() const;
};

} // namespace pivra
