/*
 * Starts a service process, signs in, and points the process-wide registry, settings and navigator
 * at it, so that the code under test talks to that process. start() has to succeed before
 * registerClient(), which reads the service's addresses. The helpers below them send requests
 * through ServiceProcess rather than the registered ApiClient, so a test can prepare data or
 * faults without using the code it checks.
 */
#pragma once

// A running stand-in service, a signed-in client registered the way the program registers it,
// the request log of the client, and helpers that change the service directly.

#include "app/kit/AppDialogs.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "app/routes/AppPages.h"
#include "core/AppSettings.h"
#include "core/InMemoryCacheService.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/api/TokenSource.h"
#include "support/ServiceProcess.h"

#include <QJsonArray>
#include <QPointer>
#include <QTest>
#include <QUrlQuery>

namespace pivra::test {

// Hands out the one token that start() stores in access; until then it is empty.
class FixedTokens : public TokenSource
{
public:
    QString access;
    QString accessToken() const override { return access; }
    // Finishes at once and reports that no new token was obtained, so the sign-in token stays in
    // use for the whole run.
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

class ProjectServiceFixture
{
public:
    ServiceProcess service;
    // The client keeps a pointer to this member, so the fixture must outlive the client and stay
    // where it is in memory.
    FixedTokens tokens;
    // A snapshot taken once in start(); later changes on the service do not show in it.
    QJsonObject state;

    // Returns false if the process does not start, after logging its error text, or if signing in
    // gives an empty token.
    bool start()
    {
        if (!service.start()) {
            qWarning().noquote() << service.errorText();
            return false;
        }
        tokens.access = service.signIn().first;
        state = service.dev("GET", QStringLiteral("state")).json.object();
        return !tokens.access.isEmpty();
    }

    // The program's registrations that the project screens rely on, and its route table with a
    // plain page underneath to return to.
    void registerClient()
    {
        auto &registry = ServiceRegistry::instance();
        registry.put<UserNotifier>(std::make_unique<Notifier>(Notifier::Durations{60000, 60000}), {}, true);
        // The registry takes ownership, and the returned pointer is used only to attach the token
        // source.
        auto *client = registry.put<ApiClient>(std::make_unique<ApiClient>(service.baseUrl()), {}, true);
        client->setTokenSource(&tokens);
        registry.put<InMemoryCacheService>(std::make_unique<InMemoryCacheService>());
        // Everything but the two service addresses keeps its default value.
        AppSettings settings = AppSettings::defaults();
        settings.apiBaseUrl = service.baseUrl();
        settings.gallerySiteUrl = service.gallerySiteUrl();
        AppSettings::setCurrent(settings);
        // The screens the workspace opens belong to other areas: plain stand-ins here.
        QList<RouteDefinition> routes;
        // The two names skipped here are added again below with nothing but a name, so each
        // appears once in the table.
        for (const RouteDefinition &route : AppPages::routes())
            if (route.name != QStringLiteral("/project/manage-gallery") && route.name != QStringLiteral("/ai-delivery"))
                routes.append(route);
        routes.append({.name = QStringLiteral("/base")});
        routes.append({.name = QStringLiteral("/project/manage-gallery")});
        routes.append({.name = QStringLiteral("/ai-delivery")});
        Navigator::instance()->setRoutes(routes);
        // The route table has to be set first, because "/base" is looked up by name.
        Navigator::instance()->offAllNamed(QStringLiteral("/base"));
    }

    // Gives an empty string when the key is missing or its value is not a string.
    QString seeded(const char *key) const { return state.value(QString::fromLatin1(key)).toString(); }

    // The path is relative to the base address, as in "events/"; one with a leading slash would
    // replace the base address's own path.
    QUrl api(const QString &path, const QUrlQuery &query = {}) const
    {
        QUrl url = service.baseUrl().resolved(QUrl(path));
        url.setQuery(query);
        return url;
    }
    // Sends the same access token as the registered client, so both act as the same signed-in
    // user.
    ServiceProcess::Reply call(const QByteArray &method, const QString &path, const QJsonObject &body = {}) const
    {
        return service.request(method, api(path), body, tokens.access.toUtf8());
    }
    // The record of a reply, with or without the envelope.
    static QJsonObject record(const ServiceProcess::Reply &reply)
    {
        // {"data": {"id": "7"}} gives {"id": "7"}, while {"id": "7"} is returned as it is. The
        // envelope is removed only if data is an object; a reply that is no JSON object gives an
        // empty record.
        QJsonObject object = reply.json.object();
        if (object.value(QStringLiteral("data")).isObject())
            object = object.value(QStringLiteral("data")).toObject();
        return object;
    }

    // The id of the event type with that name.
    qint64 eventTypeId(const QString &name) const
    {
        const auto types = call("GET", QStringLiteral("events/types/?offset=0&limit=100")).json.object();
        for (const QJsonValue &type : types.value(QStringLiteral("results")).toArray())
            if (type[QStringLiteral("event_type_name")].toString() == name)
                return type[QStringLiteral("id")].toInteger();
        // Reached when no name matches exactly, including case, or when the reply has no results.
        return -1;
    }

    // A new project made directly on the service; its record.
    QJsonObject createProject(const QString &title) const
    {
        // The title is sent twice, as the project's title and as the event_name inside names.
        return record(call("POST", QStringLiteral("events/"),
                           {{"event_type", eventTypeId(QStringLiteral("Other"))},
                            {"title", title},
                            {"date", "2026-05-01"},
                            {"venue", "Hall"},
                            {"venue_address", "Road 1"},
                            {"note", ""},
                            {"names", QJsonObject{{"event_name", title}}}}));
    }
    // Returns the new folder's id, or an empty string if the reply has none. The type goes out as
    // text, so 2 is sent as "2".
    QString createFolder(const QString &projectId, const QString &name, int type) const
    {
        return record(call("POST", QStringLiteral("events/galleries/"),
                           {{"event", projectId}, {"name", name}, {"type", QString::number(type)}}))
            .value(QStringLiteral("id"))
            .toString();
    }

    // A rule names a path and what happens to requests for it, such as a status or a drop, with an
    // optional count. True means the service answered 201, so tests check it before relying on the
    // fault.
    bool fault(const QJsonObject &rule) const
    {
        return service.dev("POST", QStringLiteral("faults"), rule).status == 201;
    }
    void clearFaults() const { service.dev("DELETE", QStringLiteral("faults")); }
};

} // namespace pivra::test
