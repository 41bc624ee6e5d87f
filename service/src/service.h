// pivra-service: the local stand-in of the online service.
#pragma once

#include "db.h"
#include "security.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pivra {

using json = nlohmann::json;

struct Options
{
    int port = 0;
    std::string dataDir;
    bool seedDemo = false;
    bool dev = false;
    int64_t accessTtlMs = 15 * 60 * 1000;
    int64_t refreshTtlMs = 7LL * 24 * 3600 * 1000;
    int64_t uploadUrlTtlMs = 15 * 60 * 1000;
    int64_t maxUploadBytes = 200LL * 1024 * 1024;
    std::string demoPassword = "PivraDemo#2025";
    // The pace at which the storage address takes an upload's body; 0 = as fast as it comes.
    int64_t uploadBytesPerSecond = 0;
    // Every exchange but the developer endpoints answers this much later, as over a link with
    // this round trip; 0 = at once.
    int64_t latencyMs = 0;
    // Display sizes of an upload are made on first request instead of at confirmation.
    bool lazyThumbnails = false;
    // PBKDF2 rounds of new password hashes. Fewer only where tests time the answers tightly.
    int passwordIterations = security::kPasswordIterations;
};

// An answered failure: status, the text meant for the user, and a machine-readable code.
struct ApiError
{
    int status;
    std::string message;
    std::string code;
};

[[noreturn]] void fail(int status, const std::string &message, const std::string &code);
[[noreturn]] void badRequest(const std::string &message,
                             const std::string &code = "validation_error");
[[noreturn]] void notFound(const std::string &what);

struct Caller
{
    std::string userId;
    std::string businessId;
};

struct Ctx
{
    const httplib::Request &req;
    httplib::Response &res;
    std::optional<Caller> caller;

    std::string match(size_t i) const { return req.matches[i].str(); }
    const Caller &who() const { return *caller; }
    // The JSON object body; malformed or non-object bodies are refused.
    json body() const;
    // An integer query key with a default and bounds; other text is refused.
    int64_t queryInt(const std::string &key, int64_t def, int64_t min, int64_t max) const;
    std::string query(const std::string &key) const;
};

// Strict readers of request fields: a missing key or a value of the wrong JSON type is a 400.
std::string reqString(const json &o, const std::string &key, size_t maxLen = 1000,
                      bool allowEmpty = false);
std::optional<std::string> optString(const json &o, const std::string &key, size_t maxLen = 5000);
bool reqBool(const json &o, const std::string &key);
int64_t reqInt(const json &o, const std::string &key);
// An integer sent as a JSON number or as decimal text ("4").
std::optional<int64_t> optIntOrDigits(const json &o, const std::string &key);

struct Fault
{
    std::regex pattern;
    std::string patternText;
    std::string method;
    std::optional<int> status;
    std::optional<json> body;
    int delayMs = 0;
    bool drop = false;
    int remaining = 1;
};

class Service
{
public:
    explicit Service(Options options);
    ~Service();

    // Binds 127.0.0.1 and prepares the data; returns false on failure (with a message on stderr).
    bool start();
    void run();
    void stop();
    // Stops accepting, ends the background work and waits until no write is running; the
    // connection lock stays held, so nothing touches the data afterwards.
    void shutdown();
    int port() const { return m_port; }
    bool isListening() const { return m_http.is_running(); }
    std::string origin() const { return m_origin; }
    // The key every developer request must carry in the X-Dev-Token header (with --dev).
    std::string devToken() const { return m_devToken; }

    const Options &options() const { return m_opt; }
    std::string demoEmail() const { return "demo@pivra.test"; }
    std::string otherEmail() const { return "other@pivra.test"; }

private:
    using Handler = std::function<void(Ctx &)>;
    enum class Access
    {
        Public,
        User,
        Dev
    };

    void route(const std::string &method, const std::string &pattern, Access access, Handler h);
    void registerRoutes();
    void routesAuth();
    void routesProjects();
    void routesGalleries();
    void routesAi();
    void routesBusiness();
    void routesBilling();
    void routesDev();
    void routesUploadStorage();

    // Faults: true when the request was answered (or dropped) by an injected fault.
    bool applyFault(const httplib::Request &req, httplib::Response &res);
    void dropConnection(const httplib::Request &req);

    Caller authenticate(const httplib::Request &req);
    json issueTokens(const std::string &userId);

    // Schema, seed and reset.
    void createSchema();
    bool isEmpty();
    void seedDemo();
    void clearAll();
    void hashSeedPasswords();

    // Records as the client reads them.
    json profileJson(const std::string &userId);
    json projectJson(const std::string &projectId);
    json galleryJson(const std::string &galleryId);
    json galleryImageJson(const std::string &imageId);
    json eventTypeJson(int64_t id);
    json businessJson(const std::string &businessId);
    json subscriptionJson(const std::string &businessId);
    json aiServiceJson(const std::string &serviceId);
    json planJson(const std::string &planId);
    json transactionJson(const std::string &id);
    json memberJson(const std::string &id);
    json invitationJson(const std::string &id);
    json photoSelectionJson(const std::string &galleryId);

    // Ownership checks: 404 unless the record belongs to the caller's business.
    void requireProject(const Caller &c, const std::string &projectId);
    int requireGallery(const Caller &c, const std::string &galleryId); // returns the folder kind

    std::string mediaUrl(const std::optional<std::string> &relative) const;
    std::string newMediaDir(std::string &token);
    void removeMediaDir(const std::string &token);
    // Removes the media folders of `tokens` that no record points at any more: a cover may
    // share its file with a gallery picture, and copied projects share their covers.
    void releaseMedia(const std::vector<std::string> &tokens);
    std::string seedToken(const std::string &label) const;

    // Demo pictures are made on first need (a background worker, or the request that needs one).
    void ensureImagesReady(const std::vector<std::string> &imageIds);
    void ensureSeedImage(const std::string &imageId);
    // With lazy thumbnails: makes the display size `fileName` of the upload stored under
    // `token` when it was not made yet.
    void ensureUploadedSize(const std::string &token, const std::string &fileName);
    void backgroundImageWorker();

    json listPage(const std::vector<json> &results, int64_t count, int64_t limit, int64_t offset);
    void deleteImages(const std::vector<std::string> &ids, std::vector<std::string> &tokens);
    std::string composeTitle(int64_t eventTypeId, const json &names,
                             const std::optional<std::string> &date);

    Options m_opt;
    std::unique_ptr<Database> m_db;
    httplib::Server m_http;
    int m_port = 0;
    std::string m_origin;
    // Made at start: a web page the user happens to open cannot guess it.
    std::string m_devToken = security::randomHex(16);
    std::string m_secret;
    std::string m_mediaDir;
    std::string m_uploadDir;

    std::mutex m_faultMutex;
    std::vector<Fault> m_faults;

    std::mutex m_genMutex;
    std::condition_variable m_genDone;
    std::set<std::string> m_generating;
    std::thread m_worker;
    std::atomic<bool> m_stopping{false};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_workPending = false;

    std::mutex m_hashMutex;
    std::string m_seedSalt[2], m_seedHash[2];
    int m_seedIterations = 0;
};

json envelope(const json &data, const std::string &message);
json serverResponse(bool result, const std::string &message);
void sendJson(httplib::Response &res, int status, const json &body);
std::string isoNow();
std::string isoFromMs(int64_t ms);
int64_t nowMs();

} // namespace pivra
