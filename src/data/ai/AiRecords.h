#pragma once

#include "data/api/BasePaginationResponse.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pivra {

// One AI delivery service of a project: guests scan its QR code, register a selfie and receive
// the photos that show them.
struct AiServiceData
{
    std::optional<QString> id;    // used in every further path and in the registration link
    std::optional<QString> event; // the project's id
    std::optional<QString> eventTitle;
    std::optional<QString> businessName;
    std::optional<QString> qrImageUrl;
    std::optional<QString> createdAt;        // as received
    QJsonValue expiredAt = QJsonValue::Null; // any value, held as received
    std::optional<bool> isActive;
    std::optional<double> faceCount;
    std::optional<double> totalSearches;
    std::optional<double> registrationCount;
    std::optional<bool> isExpired;

    static AiServiceData fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// The answer of the availability check of a project.
struct AiServiceInfo
{
    bool available = false; // reported by the service; the client does not act on it
    bool serviceExists = false;
    qint64 limit = 0; // the account's remaining allowance; negative means unlimited
    double used = 0;
    std::optional<AiServiceData> service;

    static AiServiceInfo fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// The figures of a service. The service also sends active registrations, deliveries and the
// delivery rate, which nothing shows.
struct AiServiceSummary
{
    std::optional<double> registrationCount;
    std::optional<double> faceCount;
    std::optional<double> totalImages;
    std::optional<double> qrScanCount;

    static AiServiceSummary fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One guest who registered for the delivery.
struct AiRegistration
{
    std::optional<QString> name;
    std::optional<QString> countryCode;
    std::optional<QString> mobileNumber;
    std::optional<QString> registeredAt; // ISO 8601 date-time, or any text the service sent
    std::optional<double> matchCount;    // images matched to the guest

    static AiRegistration fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    static BasePaginationResponse<AiRegistration> fromPagination(const QJsonObject &json);
};

} // namespace pivra
