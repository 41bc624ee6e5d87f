#pragma once

#include "data/auth/Storage.h"

namespace pivra {

// The platform's protected credential store through QtKeychain (the Secret Service on Linux,
// the Credential Manager on Windows). Never falls back to a plain file.
class KeychainBackend : public SecureStoreBackend
{
public:
    explicit KeychainBackend(QString service = QStringLiteral("PivraStudio"));

    QString name() const override { return QStringLiteral("keychain"); }
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, std::optional<QString> value) override;

private:
    QString m_service;
};

} // namespace pivra
