#pragma once

// What the benchmarks against the stand-in service share besides the output helpers: a fresh
// gallery in the demo wedding.

#include "BenchOutput.h"
#include "support/ServiceProcess.h"

#include <QJsonObject>
#include <QString>

namespace pivra::bench {

// A new gallery in the seeded wedding project; its id, or empty text when the service refused.
inline QString createGallery(const test::ServiceProcess &service, const QString &access,
                             const QString &name)
{
    const QString project = service.dev("GET", QStringLiteral("state"))
                                .json.object()
                                .value(QStringLiteral("wedding_project_id"))
                                .toString();
    const auto created = service.request(
        "POST", service.baseUrl().resolved(QUrl(QStringLiteral("events/galleries/"))),
        {{QStringLiteral("event"), project},
         {QStringLiteral("name"), name},
         {QStringLiteral("type"), QStringLiteral("1")}},
        access.toUtf8());
    QJsonObject object = created.json.object();
    if (object.value(QStringLiteral("data")).isObject())
        object = object.value(QStringLiteral("data")).toObject();
    return object.value(QStringLiteral("id")).toString();
}

} // namespace pivra::bench
