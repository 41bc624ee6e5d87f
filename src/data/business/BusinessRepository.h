#pragma once

#include "data/business/ApiBusinessProvider.h"

#include <memory>

namespace pivra {

class InMemoryCacheService;

// Where the business and team screens read and change the business. The current business and
// each business's member and invitation lists are kept in the in-memory cache (successes only);
// a change drops what it makes stale: team changes their own list of their own business, business
// changes everything of every business. The image changes drop it even after a failure, since
// the service may have kept part of them.
class BusinessRepository
{
public:
    static inline const QString currentBusinessKey = QStringLiteral("current_business");
    static inline const QString membersKeyPrefix = QStringLiteral("business_members_");
    static inline const QString invitationsKeyPrefix = QStringLiteral("business_invitations_");

    // Over a provider that someone else owns (the registered one). Without a cache every read
    // asks the service.
    explicit BusinessRepository(ApiBusinessProvider *provider,
                                InMemoryCacheService *cache = nullptr);
    explicit BusinessRepository(std::unique_ptr<ApiBusinessProvider> provider,
                                InMemoryCacheService *cache = nullptr);

    // The registered repository, or a new one over ApiBusinessProvider::to() and the registered
    // cache service.
    static BusinessRepository *to();

    // A repository over the same client and cache whose requests belong to `owner`: destroying the
    // owner aborts what it still waits for, then deletes the repository.
    BusinessRepository *boundTo(QObject *owner) const;

    QCoro::Task<ApiResponse<Business>> getCurrentBusiness(bool forceRefresh = false);
    QCoro::Task<ApiResponse<Business>> updateBusinessDetails(QString name, QString description,
                                                             QString website, QString email,
                                                             QString phone, QString address);
    QCoro::Task<ApiResponse<Business>> updateBusinessLogo(QString filePath);
    QCoro::Task<ApiResponse<Business>> updateBusinessWatermark(QString filePath);
    QCoro::Task<ApiResponse<Business>> deleteLogo();
    QCoro::Task<ApiResponse<Business>> deleteWatermark();
    QCoro::Task<ApiResponse<Business>> updateWatermarkPosition(QString position);

    QCoro::Task<ApiResponse<QList<BusinessMember>>> getBusinessMembers(QString businessId);
    QCoro::Task<ApiResponse<QList<BusinessInvitation>>> getBusinessInvitations(QString businessId);
    QCoro::Task<ApiResponse<bool>> inviteMember(QString businessId, QString email, QString role);
    QCoro::Task<ApiResponse<bool>> updateMemberRole(QString businessId, QString memberId,
                                                    QString role);
    QCoro::Task<ApiResponse<bool>> removeMember(QString businessId, QString memberId);
    QCoro::Task<ApiResponse<bool>> cancelInvitation(QString businessId, QString invitationId);

    // Drops the stored member and invitation lists of one business, so the next reads ask the
    // service.
    void clearTeamCache(const QString &businessId);

private:
    std::unique_ptr<ApiBusinessProvider> m_ownProvider;
    ApiBusinessProvider *m_provider;
    InMemoryCacheService *m_cache = nullptr; // a service: outlives every caller
};

} // namespace pivra
