#pragma once

#include "services/transfers/FileLocator.h"

#include <QString>

namespace pivra {

// The find-and-copy options each user chose last, kept in the program's settings under the
// user's id, so that two people sharing one computer keep their own.
namespace FindCopyPreferences {

FindOptions load(const QString &userId);
void save(const QString &userId, const FindOptions &options);

} // namespace FindCopyPreferences
} // namespace pivra
