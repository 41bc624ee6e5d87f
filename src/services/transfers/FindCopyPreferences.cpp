/*
 * Stores and reads one user's three search switches through QSettings. Both functions derive the
 * group from the user id in the same way, so a saved set is found again. A switch that was never
 * stored loads as false, which gives the plain search.
 */
#include "services/transfers/FindCopyPreferences.h"

#include <QSettings>

namespace pivra::FindCopyPreferences {
namespace {

QString groupFor(const QString &userId)
{
    // The id comes from the service: keep it to characters that cannot change the key's path.
    QString safe;
    // The id "a/b" gives the group "findCopy/a_b"; an unreplaced slash would open a further level
    // below "a".
    for (const QChar c : userId)
        safe += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : u'_';
    return QStringLiteral("findCopy/") + (safe.isEmpty() ? QStringLiteral("_") : safe);
}

} // namespace

FindOptions load(const QString &userId)
{
    QSettings settings;
    settings.beginGroup(groupFor(userId));
    FindOptions options;
    options.searchSubfolders = settings.value(QStringLiteral("searchSubfolders"), false).toBool();
    options.matchWithoutExtension =
        settings.value(QStringLiteral("matchWithoutExtension"), false).toBool();
    options.includeCompanions = settings.value(QStringLiteral("includeCompanions"), false).toBool();
    return options;
}

void save(const QString &userId, const FindOptions &options)
{
    QSettings settings;
    settings.beginGroup(groupFor(userId));
    settings.setValue(QStringLiteral("searchSubfolders"), options.searchSubfolders);
    settings.setValue(QStringLiteral("matchWithoutExtension"), options.matchWithoutExtension);
    settings.setValue(QStringLiteral("includeCompanions"), options.includeCompanions);
}

} // namespace pivra::FindCopyPreferences
