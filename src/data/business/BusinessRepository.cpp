/*
 * Reads and changes of the business run through a few free coroutines that pair a provider call
 * with one cache action. cachedRead() answers from a valid entry, or asks and stores the answer;
 * businessChange() and teamChange() await a call their caller has already made, then drop entries.
 * The read and change methods of the repository just pick the provider call, the key and the drop
 * rule. A read and the changes that affect it must build the same key, or a stale list stays in
 * the cache.
 */
#include "data/business/BusinessRepository.h"

#include "core/InMemoryCacheService.h"
#include "core/Registry.h"

namespace pivra {

// The repository may go with its screen while a request is on its way: after a suspension the
// coroutines below touch only their own copies (the cache is a service and outlives them).

namespace {

// Returns null both without a cache and for an entry that is no longer valid, so the caller has a
// single test for "ask the service". T must be the type that storeSuccess() used under this key.
template <class T>
std::shared_ptr<const ApiResponse<T>> validEntry(InMemoryCacheService *cache, const QString &key)
{
    if (!cache || !cache->isCacheValid(key))
        return nullptr;
    return cache->getCache<ApiResponse<T>>(key);
}

// A failed answer is not stored and does not touch what is there: after a forced refresh that
// fails, the older entry stays.
template <class T>
void storeSuccess(InMemoryCacheService *cache, const QString &key, const ApiResponse<T> &response)
{
    if (cache && response.success)
        cache->setCache<ApiResponse<T>>(key, std::make_shared<const ApiResponse<T>>(response));
}

// A business change can make every list stale (member counts, names), of any business.
void clearBusinessCache(InMemoryCacheService *cache)
{
    if (!cache)
        return;
    // The current business has one fixed key, while the lists have one key per business, such as
    // "business_members_7" and "business_members_8"; clearing by prefix reaches them without
    // knowing the ids.
    cache->clearCache(BusinessRepository::currentBusinessKey);
    cache->clearCacheByPrefix(BusinessRepository::membersKeyPrefix);
    cache->clearCacheByPrefix(BusinessRepository::invitationsKeyPrefix);
}

// The parameters are taken by value or as plain pointers, so they live in the coroutine's frame
// and no repository member is needed after the wait. A forced refresh skips only the lookup; its
// successful answer still replaces the stored one.
template <class T>
QCoro::Task<ApiResponse<T>> cachedRead(InMemoryCacheService *cache, QString key, bool forceRefresh,
                                       QCoro::Task<ApiResponse<T>> (*ask)(ApiBusinessProvider *,
                                                                          QString),
                                       ApiBusinessProvider *provider, QString argument)
{
    if (!forceRefresh) {
        // The shared entry is const and is copied into the result, so a caller that alters its
        // answer leaves the cache as it was.
        if (auto stored = validEntry<T>(cache, key))
            co_return *stored;
    }
    // If this throws, nothing is stored and the exception reaches whoever awaits the read.
    auto response = co_await ask(provider, argument);
    storeSuccess(cache, key, response);
    co_return response;
}

// Adapters that give three provider methods the one signature cachedRead() takes as a function
// pointer. This one ignores the string, as the current business needs no id.
QCoro::Task<ApiResponse<Business>> askBusiness(ApiBusinessProvider *provider, QString)
{
    return provider->getCurrentBusiness();
}
QCoro::Task<ApiResponse<QList<BusinessMember>>> askMembers(ApiBusinessProvider *provider,
                                                           QString businessId)
{
    return provider->getBusinessMembers(businessId);
}
QCoro::Task<ApiResponse<QList<BusinessInvitation>>> askInvitations(ApiBusinessProvider *provider,
                                                                   QString businessId)
{
    return provider->getBusinessInvitations(businessId);
}

// A business change: drops every business entry on success, or whatever the outcome.
QCoro::Task<ApiResponse<Business>> businessChange(InMemoryCacheService *cache,
                                                  QCoro::Task<ApiResponse<Business>> call,
                                                  bool evenOnFailure)
{
    auto response = co_await std::move(call);
    if (response.success || evenOnFailure)
        clearBusinessCache(cache);
    co_return response;
}

// A team change: drops the one list it changed, on success.
QCoro::Task<ApiResponse<bool>> teamChange(InMemoryCacheService *cache,
                                          QCoro::Task<ApiResponse<bool>> call, QString staleKey)
{
    // The key was built before the wait and is held by value, so it still names the right list
    // when the answer comes.
    auto response = co_await std::move(call);
    if (cache && response.success)
        cache->clearCache(staleKey);
    co_return response;
}

} // namespace

// m_ownProvider stays empty here, so the provider must outlive the repository's calls.
BusinessRepository::BusinessRepository(ApiBusinessProvider *provider, InMemoryCacheService *cache)
    : m_provider(provider)
    , m_cache(cache)
{}

// m_ownProvider is declared before m_provider and so is initialised first; the pointer has to come
// from it, since the moved-from parameter is already null.
BusinessRepository::BusinessRepository(std::unique_ptr<ApiBusinessProvider> provider,
                                       InMemoryCacheService *cache)
    : m_ownProvider(std::move(provider))
    , m_provider(m_ownProvider.get())
    , m_cache(cache)
{}

BusinessRepository *BusinessRepository::to()
{
    return ServiceRegistry::instance().findOrPut<BusinessRepository>([] {
        auto &registry = ServiceRegistry::instance();
        // The cache is looked up only when registered; otherwise the repository gets null, which
        // the helpers above treat as "no caching".
        InMemoryCacheService *cache = registry.isRegistered<InMemoryCacheService>()
                                          ? registry.find<InMemoryCacheService>()
                                          : nullptr;
        return std::make_unique<BusinessRepository>(ApiBusinessProvider::to(), cache);
    });
}

// The caller must not delete the result, because the helper object below does. The owner must not
// be null: a helper without a parent would never be destroyed, and the repository would stay.
BusinessRepository *BusinessRepository::boundTo(QObject *owner) const
{
    auto *bound = new BusinessRepository(
        std::make_unique<ApiBusinessProvider>(m_provider->client(), owner), m_cache);
    // A child goes after the owner's destroyed() signal, which is what aborts the requests.
    QObject::connect(new QObject(owner), &QObject::destroyed, [bound] { delete bound; });
    return bound;
}

QCoro::Task<ApiResponse<Business>> BusinessRepository::getCurrentBusiness(bool forceRefresh)
{
    return cachedRead<Business>(m_cache, currentBusinessKey, forceRefresh, &askBusiness, m_provider,
                                QString());
}

QCoro::Task<ApiResponse<Business>>
BusinessRepository::updateBusinessDetails(QString name, QString description, QString website,
                                          QString email, QString phone, QString address)
{
    // All six fields are sent on each call, empty ones included, so a caller that changes one must
    // pass the present text of the others.
    QList<MultipartBody::Field> fields{
        {QStringLiteral("name"), name},       {QStringLiteral("description"), description},
        {QStringLiteral("website"), website}, {QStringLiteral("email"), email},
        {QStringLiteral("phone"), phone},     {QStringLiteral("address"), address}};
    return businessChange(m_cache, m_provider->updateBusiness(std::move(fields)), false);
}

QCoro::Task<ApiResponse<Business>> BusinessRepository::updateBusinessLogo(QString filePath)
{
    return businessChange(m_cache, m_provider->updateBusiness({}, filePath), true);
}

QCoro::Task<ApiResponse<Business>> BusinessRepository::updateBusinessWatermark(QString filePath)
{
    // The empty list means no text fields, and std::nullopt fills the logo's place so that the
    // path lands in the watermark's.
    return businessChange(m_cache, m_provider->updateBusiness({}, std::nullopt, filePath), true);
}

QCoro::Task<ApiResponse<Business>> BusinessRepository::deleteLogo()
{
    return businessChange(m_cache, m_provider->deleteLogo(), true);
}

QCoro::Task<ApiResponse<Business>> BusinessRepository::deleteWatermark()
{
    return businessChange(m_cache, m_provider->deleteWatermark(), true);
}

QCoro::Task<ApiResponse<Business>> BusinessRepository::updateWatermarkPosition(QString position)
{
    // Sent as the only field, so the name and contact details are not part of this request.
    QList<MultipartBody::Field> fields{{QStringLiteral("watermark_position"), position}};
    return businessChange(m_cache, m_provider->updateBusiness(std::move(fields)), false);
}

QCoro::Task<ApiResponse<QList<BusinessMember>>>
BusinessRepository::getBusinessMembers(QString businessId)
{
    // This read has no refresh switch; to get a fresh list, call clearTeamCache() first.
    return cachedRead<QList<BusinessMember>>(m_cache, membersKeyPrefix + businessId, false,
                                             &askMembers, m_provider, businessId);
}

QCoro::Task<ApiResponse<QList<BusinessInvitation>>>
BusinessRepository::getBusinessInvitations(QString businessId)
{
    return cachedRead<QList<BusinessInvitation>>(m_cache, invitationsKeyPrefix + businessId, false,
                                                 &askInvitations, m_provider, businessId);
}

QCoro::Task<ApiResponse<bool>> BusinessRepository::inviteMember(QString businessId, QString email,
                                                                QString role)
{
    // An invitation changes the invitation list only: for business 7 this drops
    // "business_invitations_7" and keeps "business_members_7".
    return teamChange(m_cache, m_provider->inviteMember(businessId, email, role),
                      invitationsKeyPrefix + businessId);
}

QCoro::Task<ApiResponse<bool>> BusinessRepository::updateMemberRole(QString businessId,
                                                                    QString memberId, QString role)
{
    return teamChange(m_cache, m_provider->updateMemberRole(businessId, memberId, role),
                      membersKeyPrefix + businessId);
}

QCoro::Task<ApiResponse<bool>> BusinessRepository::removeMember(QString businessId,
                                                                QString memberId)
{
    return teamChange(m_cache, m_provider->removeMember(businessId, memberId),
                      membersKeyPrefix + businessId);
}

QCoro::Task<ApiResponse<bool>> BusinessRepository::cancelInvitation(QString businessId,
                                                                    QString invitationId)
{
    return teamChange(m_cache, m_provider->cancelInvitation(businessId, invitationId),
                      invitationsKeyPrefix + businessId);
}

void BusinessRepository::clearTeamCache(const QString &businessId)
{
    if (!m_cache)
        return;
    // Exact keys are cleared rather than prefixes, since the prefix "business_members_1" would
    // also match the list of business 12.
    m_cache->clearCache(membersKeyPrefix + businessId);
    m_cache->clearCache(invitationsKeyPrefix + businessId);
}

} // namespace pivra
