#pragma once

#include <QJsonObject>
#include <QString>

namespace pivra {

// The reply of operations that only report an outcome.
struct ServerResponse
{
    bool result = false;
    QString message = QStringLiteral("Something went wrong");

    static ServerResponse fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

} // namespace pivra
