#pragma once

// A running stand-in service with a signed-in studio, fresh galleries on demand, and the
// server-side views the upload tests assert on.

#include "support/ServiceProcess.h"

#include <QJsonArray>
#include <QMap>
#include <QTest>
#include <QUrlQuery>

namespace pivra::test {

class UploadServiceFixture
{
public:
    ServiceProcess service;
    QString access;
    QString refresh;
    QString projectId;

    bool start()
    {
        if (!service.start()) {
            qWarning().noquote() << service.errorText();
            return false;
        }
        std::tie(access, refresh) = service.signIn();
        projectId = service.dev("GET", QStringLiteral("state"))
                        .json.object()
                        .value(QStringLiteral("wedding_project_id"))
                        .toString();
        return !access.isEmpty() && !projectId.isEmpty();
    }

    QUrl api(const QString &path, const QUrlQuery &query = {}) const
    {
        QUrl url = service.baseUrl().resolved(QUrl(path));
        url.setQuery(query);
        return url;
    }

    // A new, empty digital gallery of the demo project; empty text on failure.
    QString createGallery(const QString &name, int type = 1) const
    {
        const auto reply = service.request("POST", api(QStringLiteral("events/galleries/")),
                                           {{QStringLiteral("event"), projectId},
                                            {QStringLiteral("name"), name},
                                            {QStringLiteral("type"), QString::number(type)}},
                                           access.toUtf8());
        QJsonObject object = reply.json.object();
        if (object.value(QStringLiteral("data")).isObject())
            object = object.value(QStringLiteral("data")).toObject();
        return object.value(QStringLiteral("id")).toString();
    }

    // The gallery's images as the API lists them.
    QJsonArray galleryImages(const QString &galleryId) const
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("gallery_id"), galleryId);
        query.addQueryItem(QStringLiteral("limit"), QStringLiteral("500"));
        const auto reply = service.request(
            "GET", api(QStringLiteral("events/gallery-images"), query), {}, access.toUtf8());
        return reply.json.object().value(QStringLiteral("results")).toArray();
    }

    // How often each file name occurs in the gallery.
    QMap<QString, int> galleryNameCounts(const QString &galleryId) const
    {
        QMap<QString, int> counts;
        for (const QJsonValue &image : galleryImages(galleryId))
            ++counts[image.toObject().value(QStringLiteral("file_name")).toString()];
        return counts;
    }

    // From the service's upload log: per file name, how many PUTs it received ("puts") or how
    // many uploads it confirmed ("verified").
    QMap<QString, int> uploadLog(const QString &galleryId, const QString &kind) const
    {
        const auto reply = service.dev("GET", QStringLiteral("uploads?gallery_id=") + galleryId);
        QMap<QString, int> counts;
        for (const QJsonValue &row : reply.json.object().value(kind).toArray())
            counts[row.toObject().value(QStringLiteral("file_name")).toString()] =
                row.toObject().value(QStringLiteral("count")).toInt();
        return counts;
    }

    // Injects a fault: {"path": regex, "method", "status", "body", "delay_ms", "drop", "count"}.
    bool fault(const QJsonObject &rule) const
    {
        return service.dev("POST", QStringLiteral("faults"), rule).status == 201;
    }
    void clearFaults() const { service.dev("DELETE", QStringLiteral("faults")); }
};

// Each name once.
inline QMap<QString, int> once(const QStringList &names)
{
    QMap<QString, int> counts;
    for (const QString &n : names)
        counts[n] = 1;
    return counts;
}

} // namespace pivra::test
