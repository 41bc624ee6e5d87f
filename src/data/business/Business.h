#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pivra {

// The text a screen shows for a value the service may send as anything: text as it is, a
// number in decimal, nothing as "".
QString jsonValueText(const QJsonValue &value);

// The studio's own company record: contact details, logo, watermark and its position.
struct Business
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> slug;
    std::optional<QString> description;
    std::optional<QString> website;
    std::optional<QString> email;
    std::optional<QString> phone;
    QJsonValue logo; // kept as received; an image address when it is text
    std::optional<QString> address;
    QJsonValue watermark; // kept as received
    std::optional<QString> watermarkPosition;
    std::optional<QString> timezone;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<double> memberCount;

    QString logoText() const { return jsonValueText(logo); }
    QString watermarkText() const { return jsonValueText(watermark); }

    static Business fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One person of the business's team.
struct BusinessMember
{
    std::optional<QString> id; // the membership, as the role and removal calls name it
    std::optional<QString> userId;
    std::optional<QString> userName;
    std::optional<QString> email;
    std::optional<QString> role;
    std::optional<QString> joinedAt;
    std::optional<bool> isActive;

    static BusinessMember fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One invitation the business has sent, whatever became of it.
struct BusinessInvitation
{
    std::optional<QString> id;
    std::optional<QString> businessId;
    std::optional<QString> businessName;
    std::optional<QString> email;
    std::optional<QString> role;
    std::optional<QString> invitedAt;
    std::optional<QString> expiresAt;
    std::optional<QString> status;

    static BusinessInvitation fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

} // namespace pivra
