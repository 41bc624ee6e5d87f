/*
 * Clamps the upload cap to zero or more when it is read, saved or applied, so a negative value
 * such as -5 counts as 0, meaning off.
 */
#include "services/uploads/UploadSpeedLimit.h"

#include "data/api/UploadPace.h"

#include <QSettings>

namespace pivra::UploadSpeedLimit {
namespace {

const QString key = QStringLiteral("uploads/limitMbps");

} // namespace

double stored()
{
    return qMax(0.0, QSettings().value(key, 0.0).toDouble());
}

void store(double mbps)
{
    QSettings().setValue(key, qMax(0.0, mbps));
    apply(mbps);
}

void apply(double mbps)
{
    UploadPace::instance()->setBytesPerSecond(UploadPace::bytesPerSecondOfMbps(qMax(0.0, mbps)));
}

} // namespace pivra::UploadSpeedLimit
