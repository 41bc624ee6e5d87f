#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pivra {

// The reduced business record that travels inside the user's profile.
struct ProfileBusiness
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> slug;
    std::optional<QString> description;
    std::optional<QString> website;
    std::optional<QString> email;
    std::optional<QString> phone;
    QJsonValue logo; // any value, as the service sends it
    std::optional<QString> address;
    QJsonValue defaultWatermark; // any value, as the service sends it
    std::optional<QString> brandingColor;
    std::optional<QString> timezone;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<double> memberCount;

    static ProfileBusiness fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// The signed-in user.
struct Profile
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> countryCode;
    std::optional<QString> phoneNumber;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<ProfileBusiness> business;

    static Profile fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

} // namespace pivra
