/*
 * Runs a local HTTP service with JSON replies on top of a SQLite database and a media folder.
 * start() prepares folders, schema, secret, port, demo data and the picture worker, and has to
 * succeed before run() serves requests. A request passes the pre-routing checks, then the wrapper
 * built by route(), which applies injected faults, authenticates and turns exceptions into error
 * replies. Handlers read input through Ctx and the req/opt helpers and build replies with the
 * ...Json methods. Request threads and the worker share the database mutex, which is taken again
 * by nested calls, while separate mutexes guard picture making and faults.
 */
#include "service.h"

#include "imaging.h"
#include "security.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pivra {

// ---------------------------------------------------------------------------------------------
// Small helpers

void fail(int status, const std::string &message, const std::string &code)
{
    // Throwing ends the handler at once, so callers use a value right after their check without an
    // else branch. The wrapper in route() catches the ApiError and sends its status, message and
    // code as the reply.
    throw ApiError{status, message, code};
}
void badRequest(const std::string &message, const std::string &code)
{
    fail(400, message, code);
}
void notFound(const std::string &what)
{
    fail(404, what + " not found.", "not_found");
}

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Milliseconds are cut off, not rounded: 1999 becomes one second past the epoch. The result is UTC
// with a fixed field order and width, so for four-digit years comparing two such texts also
// compares their times. aiServiceJson depends on that.
std::string isoFromMs(int64_t ms)
{
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // gmtime_r writes into the local tm, whereas gmtime would share one static buffer between the
    // request threads.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string isoNow()
{
    return isoFromMs(nowMs());
}

// The success shape mirrors the one sendError builds: the same four keys, with error_code null
// here and data null there, so a client can read both replies in the same way.
json envelope(const json &data, const std::string &message)
{
    return json{{"result", true}, {"message", message}, {"error_code", nullptr}, {"data", data}};
}

json serverResponse(bool result, const std::string &message)
{
    return json{{"result", result}, {"message", message}};
}

void sendJson(httplib::Response &res, int status, const json &body)
{
    res.status = status;
    // The replace handler swaps invalid UTF-8 for the replacement character. With the default
    // handler dump would throw on such text, and sendError also comes through here from inside the
    // catch blocks of route(), where nothing further would turn that exception into a reply.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

namespace {

void sendError(httplib::Response &res, int status, const std::string &message,
               const std::string &code)
{
    sendJson(
        res, status,
        json{{"result", false}, {"message", message}, {"error_code", code}, {"data", nullptr}});
}

// Gives the wording for the "Expected ... but got ..." messages, article included. Whatever
// matches none of the tests is reported as null.
std::string typeName(const json &v)
{
    if (v.is_string())
        return "text";
    if (v.is_boolean())
        return "a boolean";
    if (v.is_number())
        return "a number";
    if (v.is_array())
        return "a list";
    if (v.is_object())
        return "an object";
    return "null";
}

// Declared ahead because the logger set in start() calls it, while the definition stands further
// down in another unnamed namespace block.
void shutdownRequestSocket(const httplib::Request &req, int how);

// Any body but the storage upload's.
constexpr size_t kMaxBodyBytes = 30 * 1024 * 1024;

// Reads the body into a copy of the request, at most kMaxBodyBytes however it is framed
// (Content-Length, chunked, or until the peer closes): a larger one is refused as soon as it
// passes the limit, never held whole. On refusal the reply is set and the connection closes.
std::optional<httplib::Request> readBoundedBody(const httplib::Request &req, httplib::Response &res,
                                                const httplib::ContentReader &reader)
{
    httplib::Request full = req;
    size_t total = 0;
    bool tooLarge = false;
    // Counts the chunk before it is stored, so the one that crosses the limit is not appended. The
    // total runs over all parts of a multipart body: two parts of 16 MiB fail together at the 30
    // MiB limit although neither reaches it alone.
    auto fits = [&](size_t len) {
        total += len;
        tooLarge = total > kMaxBodyBytes;
        return !tooLarge;
    };
    bool read = false;
    if (req.is_multipart_form_data()) {
        // Points to the part whose content is arriving. The first callback moves it to a newly
        // added part and the second appends to it; data that comes before any part finds the end
        // iterator and stops the read.
        auto current = full.files.end();
        read = reader(
            [&](const httplib::MultipartFormData &part) {
                // The files container accepts repeated names, so two parts with the same field
                // name stay two entries, and current refers to the newer one.
                current = full.files.emplace(part.name, part);
                return true;
            },
            [&](const char *data, size_t len) {
                if (!fits(len) || current == full.files.end())
                    return false;
                current->second.content.append(data, len);
                return true;
            });
    } else {
        read = reader([&](const char *data, size_t len) {
            if (!fits(len))
                return false;
            full.body.append(data, len);
            return true;
        });
    }
    // Both conditions are needed to tell the outcomes apart: a callback that returns false also
    // makes the read fail, so tooLarge is what separates a 413 from a body that broke off or was
    // malformed, which gets a 400.
    if (read && !tooLarge)
        return full;
    if (tooLarge)
        sendError(res, 413, "The request body is too large.", "payload_too_large");
    else
        sendError(res, 400, "The request body could not be read.", "validation_error");
    // Part of the refused body may still be unread on the socket. This header is also what the
    // logger in start() looks for when it shuts down the reading side after the reply.
    res.set_header("Connection", "close");
    return std::nullopt;
}

// A DNS name that an attacker's page points at 127.0.0.1 still arrives with the attacker's
// host name: only requests addressed to this machine by a loopback name are answered.
bool isLoopbackHost(const std::string &host, int port)
{
    std::string name, rest;
    // An IPv6 address contains colons itself, so it has to come in brackets: "[::1]:8080" gives
    // the name "::1" and the rest ":8080". Without brackets "::1" is cut at its first colon,
    // leaves an empty name and is refused, as is a missing Host header.
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string::npos)
            return false;
        name = host.substr(1, close - 1);
        rest = host.substr(close + 1);
    } else {
        const auto colon = host.find(':');
        name = host.substr(0, colon);
        rest = colon == std::string::npos ? "" : host.substr(colon);
    }
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (name != "127.0.0.1" && name != "localhost" && name != "::1")
        return false;
    // A port may be left out, but if present it must be the one this service listens on. With port
    // 8080, "localhost" and "localhost:8080" pass and "localhost:9090" does not.
    return rest.empty() || rest == ":" + std::to_string(port);
}

} // namespace

// Returns the request's JSON object or throws. Size is tested first, then content type, then
// syntax, then the top-level kind, so a handler that gets a value back can look up keys directly.
// The 1 MiB limit here is tighter than the 30 MiB that readBoundedBody lets through.
json Ctx::body() const
{
    if (req.body.size() > 1024 * 1024)
        fail(413, "The request body is too large.", "payload_too_large");
    // A form a web page posts cannot claim this type without the browser asking first.
    std::string type = req.get_header_value("Content-Type");
    // Parameters are cut off before the comparison: "Application/JSON ; charset=utf-8" becomes
    // "Application/JSON ", then loses the trailing blank and is lowered to "application/json".
    type = type.substr(0, type.find(';'));
    // If the text is empty or all blanks, find_last_not_of returns npos; adding 1 wraps to 0 and
    // the whole string is erased, which then fails the type test.
    type.erase(type.find_last_not_of(" \t") + 1);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (type != "application/json")
        fail(415, "The request body must be sent as application/json.", "unsupported_media_type");
    // With exceptions turned off, a syntax error yields a discarded value, so the reply can carry
    // the code invalid_json in place of the general validation_error that route() gives for JSON
    // exceptions.
    json j = json::parse(req.body, nullptr, false);
    if (j.is_discarded())
        badRequest("The request body is not valid JSON.", "invalid_json");
    if (!j.is_object())
        badRequest("The request body must be a JSON object.", "invalid_json");
    return j;
}

// The two bounds act differently: a value below min is refused with a 400, while one above max is
// lowered to max. With min 1 and max 100, 0 is an error and 500 gives 100. An absent parameter
// returns def without any range check.
int64_t Ctx::queryInt(const std::string &key, int64_t def, int64_t min, int64_t max) const
{
    if (!req.has_param(key))
        return def;
    const std::string v = req.get_param_value(key);
    // Twelve characters at most keep the number far inside 64 bits, so stoll cannot overflow.
    if (v.empty() || v.size() > 12 || v.find_first_not_of("0123456789-") != std::string::npos)
        badRequest(key + ": A valid integer is required.");
    int64_t n = 0;
    // A text such as "-" passes the character test but holds no number; stoll then throws, and
    // that becomes the same 400.
    try {
        n = std::stoll(v);
    } catch (...) {
        badRequest(key + ": A valid integer is required.");
    }
    if (n < min)
        badRequest(key + ": Ensure this value is greater than or equal to " + std::to_string(min) +
                   ".");
    return std::min(n, max);
}

// An absent parameter and one sent empty both give an empty string, so a caller cannot tell them
// apart through this method.
std::string Ctx::query(const std::string &key) const
{
    return req.has_param(key) ? req.get_param_value(key) : "";
}

// A missing key and an explicit null are treated alike, as not supplied. The blank test looks at
// spaces, tabs and line breaks, but the text is returned untrimmed, so surrounding blanks reach
// the caller.
std::string reqString(const json &o, const std::string &key, size_t maxLen, bool allowEmpty)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        badRequest(key + ": This field is required.");
    if (!it->is_string())
        badRequest(key + ": Expected text but got " + typeName(*it) + ".");
    std::string s = it->get<std::string>();
    if (!allowEmpty && s.find_first_not_of(" \t\r\n") == std::string::npos)
        badRequest(key + ": This field may not be blank.");
    // size() counts bytes of the UTF-8 text, so an accented letter such as é takes two of maxLen.
    if (s.size() > maxLen)
        badRequest(key + ": Ensure this field has no more than " + std::to_string(maxLen) +
                   " characters.");
    return s;
}

// Returns nullopt for a missing key as well as for null, so a caller that must tell "leave
// unchanged" from "clear" has to look at the object itself. An empty string is a value and is
// returned as such.
std::optional<std::string> optString(const json &o, const std::string &key, size_t maxLen)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        badRequest(key + ": Expected text but got " + typeName(*it) + ".");
    std::string s = it->get<std::string>();
    if (s.size() > maxLen)
        badRequest(key + ": Ensure this field has no more than " + std::to_string(maxLen) +
                   " characters.");
    return s;
}

bool reqBool(const json &o, const std::string &key)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        badRequest(key + ": This field is required.");
    if (!it->is_boolean())
        badRequest(key + ": Expected a boolean but got " + typeName(*it) + ".");
    return it->get<bool>();
}

// Just JSON integers are accepted: 5 passes, whereas 5.0 is stored as a floating-point number and
// is refused, as is the text "5". optIntOrDigits is the one that also takes digits in a string.
int64_t reqInt(const json &o, const std::string &key)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        badRequest(key + ": This field is required.");
    if (!it->is_number_integer())
        badRequest(key + ": A valid integer is required.");
    return it->get<int64_t>();
}

// Accepts 42 as well as "42". The text form allows digits without a sign and at most nine of them,
// so "999999999" is the largest; a JSON number has no such limit here and may be negative. An
// empty string is an error, not an absent value.
std::optional<int64_t> optIntOrDigits(const json &o, const std::string &key)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<int64_t>();
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        if (!s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos)
            return std::stoll(s);
    }
    // Reached for the remaining kinds of value, such as a boolean, a list or a text that is not
    // plain digits. It throws, so the function does not run off its end.
    badRequest(key + ": A valid integer is required.");
}

// ---------------------------------------------------------------------------------------------
// Start-up

Service::Service(Options options)
    : m_opt(std::move(options))
{}

Service::~Service()
{
    stop();
}

// Can be called repeatedly: the server is stopped if it is running and the worker joined if it is
// joinable, so the destructor may follow an earlier stop(). The join matters because the worker
// uses m_db and other members that are destroyed after the destructor body.
void Service::stop()
{
    // The flag has to be set before the wake-up, because the woken worker tests it to decide
    // whether to leave its loop or go back to waiting.
    m_stopping = true;
    m_wake.notify_all();
    if (m_http.is_running())
        m_http.stop();
    if (m_worker.joinable())
        m_worker.join();
}

// Goes further than stop(): it also wakes those who wait for a picture, and it finishes by taking
// the database lock.
void Service::shutdown()
{
    m_stopping = true;
    m_wake.notify_all();
    if (m_http.is_running())
        m_http.stop();
    {
        std::lock_guard gen(m_genMutex);
        m_genDone.notify_all();
    }
    if (m_worker.joinable())
        m_worker.join();
    // Taken with no matching unlock, so this waits for work that holds the mutex to finish, and
    // other threads that ask for it later block and start no further database work. The calling
    // thread therefore must not wait for such a thread afterwards.
    if (m_db)
        m_db->mutex().lock();
}

// Returns false after printing the reason, and then run() must not be called. The order of steps
// carries dependencies: folders before the database and the media mount, the secret before
// seeding, routes before the port is served, and the port before m_origin, which links and QR
// codes contain.
bool Service::start()
{
    std::error_code ec;
    fs::create_directories(m_opt.dataDir, ec);
    m_mediaDir = (fs::path(m_opt.dataDir) / "media").string();
    m_uploadDir = (fs::path(m_opt.dataDir) / "uploads").string();
    fs::create_directories(m_mediaDir, ec);
    fs::create_directories(m_uploadDir, ec);
    if (ec) {
        std::cerr << "pivra-service: cannot create the data folder " << m_opt.dataDir << ": "
                  << ec.message() << "\n";
        return false;
    }
    try {
        m_db =
            std::make_unique<Database>((fs::path(m_opt.dataDir) / "pivra-service.sqlite").string());
        // SQLite reports user_version 0 for a database that has never set it, so a new data folder
        // passes this test. A schema number above 1 is refused before createSchema touches
        // anything.
        const auto version = m_db->scalarInt("PRAGMA user_version").value_or(0);
        if (version > 1) {
            std::cerr << "pivra-service: the data folder was written by a newer version (schema "
                      << version << ")\n";
            return false;
        }
        createSchema();
        std::lock_guard lock(m_db->mutex());
        // The secret is made once and then read back at later starts. seedToken derives folder
        // names from it, so replacing the stored value would make the same labels give different
        // tokens.
        auto secret = m_db->scalarText("SELECT value FROM settings WHERE key='signing_secret'");
        if (!secret) {
            secret = security::randomHex(32);
            m_db->exec("INSERT INTO settings(key, value) VALUES('signing_secret', ?)", *secret);
        }
        m_secret = *secret;
        // Uploads that never arrived completely are worthless after a restart.
        m_db->exec("UPDATE uploads SET state='failed' WHERE state IN ('receiving','processing')");
    } catch (const std::exception &e) {
        std::cerr << "pivra-service: " << e.what() << "\n";
        return false;
    }
    // The folder is emptied only after the rows still in progress were marked failed, so no upload
    // is left in the receiving or processing state with its data gone.
    for (auto &entry : fs::directory_iterator(m_uploadDir, ec))
        fs::remove(entry.path(), ec);

    // This server-wide limit is the one for storage uploads. Other bodies are held to
    // kMaxBodyBytes by the pre-routing handler and by readBoundedBody.
    m_http.set_payload_max_length(static_cast<size_t>(m_opt.maxUploadBytes));
    m_http.set_read_timeout(30, 0);
    m_http.set_write_timeout(30, 0);
    m_http.set_keep_alive_timeout(5);
    // A reply that says "Connection: close" ends the connection once it is written (the server
    // would otherwise read on): what is left of a refused body is never read as a request.
    m_http.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        // If the client asked for the close itself, nothing needs to be done here. Just the
        // reading side is shut down, so the reply that was written can still reach the client.
        if (res.get_header_value("Connection") == "close" &&
            req.get_header_value("Connection") != "close")
            shutdownRequestSocket(req, SHUT_RD);
    });
    // The server takes ownership of the pool returned here. With 16 threads at most 16 connections
    // are worked on at once, and a request that sleeps for latency or an injected delay occupies
    // one of them.
    m_http.new_task_queue = [] {
        return new httplib::ThreadPool(16);
    };
    registerRoutes();

    m_port = m_opt.port == 0 ? m_http.bind_to_any_port("127.0.0.1")
                             : (m_http.bind_to_port("127.0.0.1", m_opt.port) ? m_opt.port : -1);
    if (m_port <= 0) {
        std::cerr << "pivra-service: cannot listen on 127.0.0.1:" << m_opt.port << "\n";
        return false;
    }
    m_origin = "http://127.0.0.1:" + std::to_string(m_port);

    try {
        // Seeding is limited to an empty database, so existing records are not mixed with demo
        // ones. hashSeedPasswords runs before the database lock is taken, and the records go in
        // under one transaction that is committed once seedDemo has returned.
        if (m_opt.seedDemo && isEmpty()) {
            hashSeedPasswords();
            std::lock_guard lock(m_db->mutex());
            Transaction tx(*m_db);
            seedDemo();
            tx.commit();
        }
    } catch (const std::exception &e) {
        std::cerr << "pivra-service: seeding failed: " << e.what() << "\n";
        return false;
    }
    // QR codes hold the registration link, whose address changes with the port.
    try {
        // The rows are copied out first, so the lock is free while the pictures are written. A
        // failure is printed but does not stop the start, unlike the steps above.
        std::vector<std::pair<std::string, std::string>> qrs;
        {
            std::lock_guard lock(m_db->mutex());
            Stmt s(m_db->handle(),
                   "SELECT id, qr_image FROM ai_services WHERE qr_image IS NOT NULL");
            while (s.step())
                qrs.emplace_back(s.text(0), s.text(1));
        }
        for (const auto &[id, relative] : qrs) {
            // The leading slash is dropped because joining a path with an absolute one discards
            // the left side: "/media/x/qr.png" must become "media/x/qr.png" to land below the data
            // folder.
            const fs::path file = fs::path(m_opt.dataDir) / relative.substr(1);
            // Just paths below /media/ without ".." are written, so a stored value cannot direct
            // the write outside the media folder.
            if (relative.rfind("/media/", 0) == 0 && relative.find("..") == std::string::npos)
                imaging::writeQrPng(file.string(), m_origin + "/site/ai/register/" + id + "/");
        }
    } catch (const std::exception &e) {
        std::cerr << "pivra-service: QR codes not renewed: " << e.what() << "\n";
    }
    // Started last, since the worker immediately relies on the open database and the media folder.
    m_worker = std::thread([this] { backgroundImageWorker(); });
    {
        std::lock_guard l(m_wakeMutex);
        // Setting the flag under the mutex makes the first pass certain: if the worker is not
        // waiting yet when the notification goes out, it finds the flag set and does not wait.
        m_workPending = true;
    }
    m_wake.notify_all();
    return true;
}

// Blocks the calling thread until the server is stopped, and needs the port that start() has
// bound.
void Service::run()
{
    m_http.listen_after_bind();
}

// ---------------------------------------------------------------------------------------------
// Routing, faults, authentication

void Service::route(const std::string &method, const std::string &pattern, Access access, Handler h)
{
    auto serve = [this, access, h](const httplib::Request &req, httplib::Response &res) {
        // Faults come before authentication, so an injected reply is also given to a caller
        // without a valid token.
        if (applyFault(req, res))
            return;
        Ctx ctx{req, res, std::nullopt};
        try {
            // The address is tested before the key, so a remote caller gets 403 whether or not its
            // key is right.
            if (access == Access::Dev && req.remote_addr != "127.0.0.1" && req.remote_addr != "::1")
                fail(403, "Developer endpoints answer only on this machine.", "permission_denied");
            if (access == Access::Dev &&
                !security::equalConstantTime(req.get_header_value("X-Dev-Token"), m_devToken))
                fail(401, "Developer endpoints need the key printed at start (X-Dev-Token).",
                     "dev_token_required");
            // caller is filled in for Access::User routes only. Handlers registered with another
            // access level find it empty and must not read it.
            if (access == Access::User)
                ctx.caller = authenticate(req);
            h(ctx);
        } catch (const ApiError &e) {
            // The order of the catch clauses matters: json::exception derives from std::exception
            // and has to come first, or a value of the wrong type in a request would be reported
            // as a 500 and not as a 400.
            sendError(res, e.status, e.message, e.code);
        } catch (const json::exception &e) {
            sendError(res, 400, std::string("Invalid value in the request: ") + e.what(),
                      "validation_error");
        } catch (const std::exception &e) {
            std::cerr << "pivra-service: " << req.method << " " << req.path
                      << " failed: " << e.what() << "\n";
            // The details go to the error stream; the client is told just that the request failed.
            sendError(res, 500, "Internal server error.", "server_error");
        }
    };
    // Without the dev option the route is not registered at all, so its address answers like an
    // unknown one.
    if (access == Access::Dev && !m_opt.dev)
        return;
    if (method == "GET") {
        m_http.Get(pattern, serve);
        return;
    }
    // Bodies are read by the route itself, so that their size is bounded whatever the framing.
    auto withBody = [serve](const httplib::Request &req, httplib::Response &res,
                            const httplib::ContentReader &reader) {
        if (auto full = readBoundedBody(req, res, reader))
            serve(*full, res);
    };
    if (method == "POST")
        m_http.Post(pattern, withBody);
    else if (method == "PUT")
        m_http.Put(pattern, withBody);
    else if (method == "PATCH")
        m_http.Patch(pattern, withBody);
    else if (method == "DELETE")
        m_http.Delete(pattern, withBody);
}

// Returns true when the reply is settled and the request must go no further, and false when it is
// to be handled normally. route() calls it for its handlers and the pre-routing handler calls it
// for /media/, whose files are served from a mount and never reach route().
bool Service::applyFault(const httplib::Request &req, httplib::Response &res)
{
    // Paths under /dev/ are exempt and do not use up a fault's count either.
    if (req.path.rfind("/dev/", 0) == 0)
        return false;
    Fault hit;
    {
        std::lock_guard lock(m_faultMutex);
        // The first fault in list order wins, so a broad pattern placed early hides later ones. An
        // empty method matches any method, and regex_search accepts a match anywhere in the path
        // unless the pattern is anchored.
        auto it = std::find_if(m_faults.begin(), m_faults.end(), [&](const Fault &f) {
            return (f.method.empty() || f.method == req.method) &&
                   std::regex_search(req.path, f.pattern);
        });
        if (it == m_faults.end())
            return false;
        // Copied because the entry may be erased on the next line and because the lock is released
        // before the delay; sleeping under it would hold up the other requests.
        hit = *it;
        // A fault with remaining 2 applies twice: the first hit leaves 1, the second reaches 0 and
        // removes it. A stored count of 0 or less still applies once.
        if (--it->remaining <= 0)
            m_faults.erase(it);
    }
    if (hit.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(hit.delayMs));
    // A drop takes precedence over a status or body set in the same fault, and comes after the
    // delay.
    if (hit.drop) {
        dropConnection(req);
        res.status = 500;
        return true;
    }
    // Either one is enough: a status alone gets the standard injected body, and a body alone is
    // sent with status 500.
    if (hit.status || hit.body) {
        const int status = hit.status.value_or(500);
        json body = hit.body.value_or(
            json{{"message", "Injected fault."}, {"error_code", "injected_fault"}});
        sendJson(res, status, body);
        res.set_header("Connection", "close");
        return true;
    }
    return false; // a delay only
}

namespace {

// Shuts down the socket that `req` arrived on (`how` as for shutdown(2)), found among the
// process's descriptors by its two ports.
void shutdownRequestSocket(const httplib::Request &req, int how)
{
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        // Leaves out names that are not entirely a number, such as "." and "..".
        if (!end || *end)
            continue;
        // The word struct is required here, because stat is also the name of a function.
        struct stat st
        {
        };
        if (fstat(static_cast<int>(fd), &st) || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        // A listening socket has no peer, so getpeername fails for it and it is passed over.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&local), &ll) ||
            getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&peer), &pl))
            continue;
        // The service listens on an IPv4 address, so other families cannot be the connection
        // sought. The test also makes the casts to sockaddr_in below valid.
        if (local.ss_family != AF_INET || peer.ss_family != AF_INET)
            continue;
        auto lp = ntohs(reinterpret_cast<sockaddr_in *>(&local)->sin_port);
        auto pp = ntohs(reinterpret_cast<sockaddr_in *>(&peer)->sin_port);
        // The local port alone is shared by all connections to this server; the peer's port tells
        // them apart. Both are converted from network byte order before the comparison.
        if (lp == req.local_port && pp == req.remote_port) {
            ::shutdown(static_cast<int>(fd), how);
            break;
        }
    }
    closedir(d);
}

} // namespace

void Service::dropConnection(const httplib::Request &req)
{
    // The client sees the connection close without a reply.
    shutdownRequestSocket(req, SHUT_RDWR);
}

// Turns the bearer token into the user and business ids that later limit what the caller can
// reach. The lookup goes by hash, since the token itself is not stored, and asks for kind
// 'access', so a refresh token cannot be used here.
Caller Service::authenticate(const httplib::Request &req)
{
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // A header of exactly "Bearer " holds no token and is refused too. The prefix is compared with
    // its case, so "bearer" is not accepted.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        fail(401, "Authentication credentials were not provided.", "not_authenticated");
    const std::string token = header.substr(prefix.size());
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(), "SELECT t.user_id, u.business_id, t.expires_at FROM tokens t JOIN users "
                           "u ON u.id = t.user_id "
                           "WHERE t.token_hash = ? AND t.kind = 'access'");
    s.bindAll(security::sha256Hex(token));
    if (!s.step())
        fail(401, "Given token not valid for any token type.", "token_not_valid");
    // A token whose expiry equals the current millisecond already counts as expired.
    if (s.integer(2) <= nowMs())
        fail(401, "Token is expired.", "token_not_valid");
    return Caller{s.text(0), s.text(1)};
}

// The reply is the one place where the two tokens appear in plain form; the table receives their
// hashes. The lock stays held while profileJson takes it again, so the database mutex must allow
// the same thread to lock it more than once.
json Service::issueTokens(const std::string &userId)
{
    const std::string access = security::randomToken(), refresh = security::randomToken();
    const int64_t now = nowMs();
    std::lock_guard lock(m_db->mutex());
    // Tokens are kept only as hashes; dead ones are cleared on the way.
    m_db->exec("DELETE FROM tokens WHERE expires_at < ? OR (kind = 'refresh' AND used = 1 AND "
               "expires_at < ?)",
               now - 86400000, now);
    m_db->exec(
        "INSERT INTO tokens(token_hash, kind, user_id, expires_at) VALUES(?, 'access', ?, ?)",
        security::sha256Hex(access), userId, now + m_opt.accessTtlMs);
    m_db->exec(
        "INSERT INTO tokens(token_hash, kind, user_id, expires_at) VALUES(?, 'refresh', ?, ?)",
        security::sha256Hex(refresh), userId, now + m_opt.refreshTtlMs);
    return json{{"refresh", refresh}, {"access", access}, {"user", profileJson(userId)}};
}

// ---------------------------------------------------------------------------------------------
// Media files

std::string Service::mediaUrl(const std::optional<std::string> &relative) const
{
    if (!relative || relative->empty())
        return "";
    return m_origin + *relative;
}

// Returns the folder's path and hands the token back through the parameter. The token is both the
// folder name and the part of the address that the media pattern matches. Failure to create the
// folder throws, unlike in removeMediaDir.
std::string Service::newMediaDir(std::string &token)
{
    token = security::randomHex(16);
    const fs::path dir = fs::path(m_mediaDir) / token;
    fs::create_directories(dir);
    return dir.string();
}

void Service::removeMediaDir(const std::string &token)
{
    // Nothing is deleted unless the token has the exact form of a folder name, 32 lower-case hex
    // digits. Otherwise an empty token would name the media folder itself and one with ".." could
    // lead out of it.
    if (token.size() != 32 || token.find_first_not_of("0123456789abcdef") != std::string::npos)
        return;
    std::error_code ec;
    fs::remove_all(fs::path(m_mediaDir) / token, ec);
}

// Call it after the rows that used the tokens have been deleted, as those rows would still count
// as use. The lock covers the check together with the removal, so another thread that takes it
// cannot add a reference in between.
void Service::releaseMedia(const std::vector<std::string> &tokens)
{
    std::lock_guard lock(m_db->mutex());
    for (const auto &token : tokens) {
        // SQLite's substr counts from 1 and "/media/" has 7 characters, so position 8 is where the
        // 32-character token starts in a stored path. A new column that holds media paths has to
        // be added here, or its files may be removed while still in use.
        const bool inUse =
            m_db->scalarInt(
                    "SELECT EXISTS(SELECT 1 FROM gallery_images WHERE media_token = ?1) "
                    "OR EXISTS(SELECT 1 FROM projects WHERE substr(cover_image, 8, 32) = ?1) "
                    "OR EXISTS(SELECT 1 FROM businesses WHERE substr(logo, 8, 32) = ?1 "
                    "OR substr(watermark, 8, 32) = ?1) "
                    "OR EXISTS(SELECT 1 FROM ai_services WHERE substr(qr_image, 8, 32) = ?1)",
                    token)
                .value_or(0) != 0;
        if (!inUse)
            removeMediaDir(token);
    }
}

// The same label gives the same token as long as m_secret is unchanged. An HMAC-SHA256 in hex has
// 64 digits; the first 32 give the form that removeMediaDir and the media pattern expect.
std::string Service::seedToken(const std::string &label) const
{
    return security::hmacSha256Hex(m_secret, "seed-media:" + label).substr(0, 32);
}

// Makes the files of one demo picture and marks its row ready. Requests and the background worker
// may ask for the same picture together: the first makes it, while the others wait, then find
// ready no longer 0 and return. If something fails the row stays at ready = 0, so a later call
// tries again.
void Service::ensureSeedImage(const std::string &imageId)
{
    // One maker per picture; others who need the same picture wait for it.
    {
        std::unique_lock gen(m_genMutex);
        m_genDone.wait(gen, [&] { return !m_generating.count(imageId); });
        m_generating.insert(imageId);
    }
    // Clears the claim on each way out, including early returns and exceptions; a claim left
    // behind would make later callers wait for good. It is destroyed after the lock_guard declared
    // at the end of the method, so the two mutexes are not held together here.
    struct Release
    {
        Service *s;
        const std::string &id;
        ~Release()
        {
            {
                std::lock_guard gen(s->m_genMutex);
                s->m_generating.erase(id);
            }
            s->m_genDone.notify_all();
        }
    } release{this, imageId};

    std::string token;
    int64_t index = 0;
    {
        // The lock covers just the read. The picture is made without it, so other requests can use
        // the database meanwhile.
        std::lock_guard lock(m_db->mutex());
        Stmt s(m_db->handle(),
               "SELECT media_token, seed_index FROM gallery_images WHERE id = ? AND ready = 0");
        s.bindAll(imageId);
        if (!s.step())
            return;
        token = s.text(0);
        index = s.integer(1);
    }
    const fs::path dir = fs::path(m_mediaDir) / token;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path raw = dir / "original.jpg", small = dir / "small.jpg";
    // Files left by an earlier attempt are used again if all four exist; then the row is all that
    // remains to be updated.
    auto present = [&] {
        for (const char *n : {"original.jpg", "small.jpg", "medium.jpg", "large.jpg"})
            if (!fs::exists(dir / n, ec))
                return false;
        return true;
    };
    if (!present()) {
        // Demo pictures are small: the medium and large sizes are the picture itself.
        const bool portrait = index % 5 == 3;
        if (!imaging::writeDemoJpeg(raw.string(), static_cast<int>(index), portrait ? 534 : 800,
                                    portrait ? 800 : 534, small.string()))
            return;
        for (const char *n : {"medium.jpg", "large.jpg"}) {
            // Any older file has to go first, because a hard link cannot be created under a name
            // that exists. Where the file system refuses links, the picture is copied instead.
            fs::remove(dir / n, ec);
            fs::create_hard_link(raw, dir / n, ec);
            if (ec)
                fs::copy_file(raw, dir / n, fs::copy_options::overwrite_existing, ec);
        }
    }
    auto d = [&](const char *n) {
        return imaging::describe((dir / n).string());
    };
    auto sSmall = d("small.jpg"), sMedium = d("medium.jpg"), sLarge = d("large.jpg"),
         sRaw = d("original.jpg");
    if (!sSmall || !sMedium || !sLarge || !sRaw)
        return;
    auto sizeJson = [&](const imaging::ImageFile &f) {
        return json{{"file", f.fileName},
                    {"width", f.width},
                    {"height", f.height},
                    {"size", f.size},
                    {"mime_type", "image/jpeg"}};
    };
    json all{{"small", sizeJson(*sSmall)},
             {"medium", sizeJson(*sMedium)},
             {"large", sizeJson(*sLarge)},
             {"raw_image", sizeJson(*sRaw)}};
    // Each size counts in full, even where several names are links to the same data, so the total
    // may exceed the disk space used.
    const int64_t total = sSmall->size + sMedium->size + sLarge->size + sRaw->size;
    std::lock_guard lock(m_db->mutex());
    // ready is set in the same statement as the sizes and after the files were checked, so a row
    // marked here has both. If the row was deleted meanwhile, the update matches nothing.
    m_db->exec("UPDATE gallery_images SET sizes_json = ?, total_size = ?, ready = 1 WHERE id = ?",
               all.dump(), total, imageId);
}

// Makes one smaller size of an uploaded picture when its address is first requested. It returns
// quietly if there is nothing to make or the making fails; the file server then finds no file.
void Service::ensureUploadedSize(const std::string &token, const std::string &fileName)
{
    const fs::path dir = fs::path(m_mediaDir) / token;
    std::error_code ec;
    if (fs::exists(dir / fileName, ec))
        return;
    std::string imageId, rawFile;
    {
        std::lock_guard lock(m_db->mutex());
        Stmt s(m_db->handle(), "SELECT id, sizes_json FROM gallery_images WHERE media_token = ?");
        s.bindAll(token);
        if (!s.step() || s.isNull(1))
            return;
        imageId = s.text(0);
        const json sizes = json::parse(s.text(1), nullptr, false);
        bool planned = false;
        // The name must be recorded for this picture and still marked pending, so a request cannot
        // cause files with invented names to be made. contains comes first because reading a
        // missing key of a const JSON object with [] is not allowed.
        for (const char *key : {"small", "medium", "large"})
            planned = planned || (sizes.contains(key) && sizes[key].value("file", "") == fileName &&
                                  sizes[key].value("pending", false));
        if (!planned || !sizes.contains("raw_image"))
            return;
        rawFile = sizes["raw_image"].value("file", "");
    }
    std::string why;
    // Runs without the database lock, as scaling can take long and the other requests need the
    // database.
    const auto made = imaging::makeSize((dir / rawFile).string(), dir.string(), fileName, &why);
    if (!made) {
        std::cerr << "pivra-service: cannot make " << fileName << ": " << why << "\n";
        return;
    }
    // The listing reports what was made from now on.
    std::lock_guard lock(m_db->mutex());
    Transaction tx(*m_db);
    // The record is read again because another thread may have stored a different size since the
    // first read; writing back the earlier copy would undo that.
    const auto text =
        m_db->scalarText("SELECT sizes_json FROM gallery_images WHERE id = ?", imageId);
    if (!text)
        return; // deleted meanwhile
    json sizes = json::parse(*text, nullptr, false);
    int64_t total = 0;
    for (const char *key : {"small", "medium", "large", "raw_image"}) {
        if (!sizes.contains(key))
            continue;
        json &f = sizes[key];
        if (f.value("file", "") == fileName)
            f = json{{"file", fileName},
                     {"width", made->width},
                     {"height", made->height},
                     {"size", made->size},
                     {"mime_type", made->mimeType}};
        // The sum is built anew from the recorded sizes, so repeating it cannot count one twice.
        // If raw_image has 5000000 bytes, small was just made with 40000 and the other two have no
        // size yet, the total is 5040000.
        total += f.value("size", int64_t(0));
    }
    m_db->exec("UPDATE gallery_images SET sizes_json = ?, total_size = ? WHERE id = ?",
               sizes.dump(), total, imageId);
    tx.commit();
}

// Ids that are unknown or already ready are passed over. Returning does not promise success: a
// picture that could not be made keeps ready = 0 and is listed with null sizes.
void Service::ensureImagesReady(const std::vector<std::string> &imageIds)
{
    std::vector<std::string> pending;
    {
        std::lock_guard lock(m_db->mutex());
        for (const auto &id : imageIds)
            if (m_db->scalarInt("SELECT 1 FROM gallery_images WHERE id = ? AND ready = 0", id))
                pending.push_back(id);
    }
    // Done after the lock is released. ensureSeedImage may wait for another thread that needs the
    // database to finish the same picture, so waiting with the lock held would block both.
    for (const auto &id : pending)
        ensureSeedImage(id);
}

// Makes the outstanding demo pictures in the order of seed_index, so that requests seldom have to.
// The outer loop sleeps until there is work or a stop; the inner one takes a picture at a time and
// checks for a stop between them.
void Service::backgroundImageWorker()
{
    while (!m_stopping) {
        {
            std::unique_lock l(m_wakeMutex);
            m_wake.wait(l, [&] { return m_workPending || m_stopping; });
            // Reset before the work starts, so a request for work that arrives during the pass is
            // kept and leads to another pass.
            m_workPending = false;
        }
        while (!m_stopping) {
            std::optional<std::string> next;
            try {
                std::lock_guard lock(m_db->mutex());
                // A database error leaves next empty, which ends this pass and returns to waiting;
                // an exception that escaped the thread would end the process.
                next = m_db->scalarText(
                    "SELECT id FROM gallery_images WHERE ready = 0 ORDER BY seed_index LIMIT 1");
            } catch (const std::exception &) {
            }
            if (!next)
                break;
            ensureSeedImage(*next);
            std::lock_guard lock(m_db->mutex());
            // The query would return the same failed picture again at once, so the pass ends here
            // rather than spin on it. A row deleted meanwhile gives no value, counts as 1, and the
            // loop goes on.
            if (m_db->scalarInt("SELECT ready FROM gallery_images WHERE id = ?", *next)
                    .value_or(1) == 0)
                break; // could not be made; leave it to the request that needs it
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Records

json Service::listPage(const std::vector<json> &results, int64_t count, int64_t limit,
                       int64_t offset)
{
    return json{{"count", count}, {"limit", limit}, {"offset", offset}, {"results", results}};
}

namespace {
// Keeps a database NULL apart from an empty text: the first becomes JSON null and the second "".
// Columns read with s.text directly do not make that distinction.
json optTextJson(const Stmt &s, int col)
{
    if (s.isNull(col))
        return nullptr;
    return s.text(col);
}
json optIntJson(const Stmt &s, int col)
{
    if (s.isNull(col))
        return nullptr;
    return s.integer(col);
}
} // namespace

// Builds the user together with a nested business taken from businessJson, so logo and watermark
// arrive as full addresses. The watermark is renamed to default_watermark here, and
// watermark_position is not passed on.
json Service::profileJson(const std::string &userId)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(), "SELECT id, name, email, country_code, phone_number, created_at, "
                           "updated_at, business_id FROM users "
                           "WHERE id = ?");
    s.bindAll(userId);
    if (!s.step())
        notFound("User");
    json p{{"id", s.text(0)},
           {"name", optTextJson(s, 1)},
           {"email", s.text(2)},
           {"country_code", optTextJson(s, 3)},
           {"phone_number", optTextJson(s, 4)},
           {"created_at", s.text(5)},
           {"updated_at", s.text(6)}};
    const std::string businessId = s.text(7);
    json b = businessJson(businessId);
    p["business"] = json{{"id", b["id"]},
                         {"name", b["name"]},
                         {"slug", b["slug"]},
                         {"description", b["description"]},
                         {"website", b["website"]},
                         {"email", b["email"]},
                         {"phone", b["phone"]},
                         {"logo", b["logo"]},
                         {"address", b["address"]},
                         {"default_watermark", b["watermark"]},
                         {"branding_color", nullptr},
                         {"timezone", b["timezone"]},
                         {"created_at", b["created_at"]},
                         {"updated_at", b["updated_at"]},
                         {"member_count", b["member_count"]}};
    return p;
}

json Service::businessJson(const std::string &id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(),
           "SELECT id, name, slug, description, website, email, phone, logo, address, watermark, "
           "watermark_position, timezone, created_at, updated_at, "
           "(SELECT COUNT(*) FROM members m WHERE m.business_id = b.id AND m.is_active = 1) "
           "FROM businesses b WHERE id = ?");
    s.bindAll(id);
    if (!s.step())
        notFound("Business");
    // The return type is written out because the two branches give different types, null and a
    // string; without it the lambda would not compile.
    auto url = [&](int col) -> json {
        if (s.isNull(col))
            return nullptr;
        return mediaUrl(s.text(col));
    };
    return json{{"id", s.text(0)},
                {"name", optTextJson(s, 1)},
                {"slug", optTextJson(s, 2)},
                {"description", optTextJson(s, 3)},
                {"website", optTextJson(s, 4)},
                {"email", optTextJson(s, 5)},
                {"phone", optTextJson(s, 6)},
                {"logo", url(7)},
                {"address", optTextJson(s, 8)},
                {"watermark", url(9)},
                {"watermark_position", optTextJson(s, 10)},
                {"timezone", optTextJson(s, 11)},
                {"created_at", s.text(12)},
                {"updated_at", s.text(13)},
                {"member_count", s.integer(14)}};
}

// The numbers passed to s follow the order of the SELECT list, so a column added in the middle
// shifts those after it. Event type and status are LEFT JOINs, so a project without them is still
// returned with null names, whereas the business has to exist.
json Service::projectJson(const std::string &id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(), "SELECT p.id, p.title, p.event_type_id, et.event_type_name, "
                           "p.business_id, b.name, p.status_id, st.name, p.date, "
                           "p.venue, p.venue_address, p.city, p.note, p.cover_image, "
                           "p.gallery_pin, p.photo_selection_pin, p.created_at, "
                           "p.updated_at, p.duration, p.names_json, "
                           "(SELECT COUNT(*) FROM gallery_images gi JOIN galleries g ON g.id = "
                           "gi.gallery_id WHERE g.project_id = p.id), "
                           "(SELECT COUNT(*) FROM galleries g WHERE g.project_id = p.id) "
                           "FROM projects p JOIN businesses b ON b.id = p.business_id LEFT JOIN "
                           "event_types et ON et.id = p.event_type_id "
                           "LEFT JOIN statuses st ON st.id = p.status_id WHERE p.id = ?");
    s.bindAll(id);
    if (!s.step())
        notFound("Project");
    // Text that is not valid JSON, or is valid but not an object, is answered as {}, so clients
    // get an object in names_data either way.
    json names = json::parse(s.text(19), nullptr, false);
    if (!names.is_object())
        names = json::object();
    return json{{"id", s.text(0)},
                {"title", optTextJson(s, 1)},
                {"event_type", optIntJson(s, 2)},
                {"event_type_name", optTextJson(s, 3)},
                {"business", s.text(4)},
                {"business_name", optTextJson(s, 5)},
                {"status", optIntJson(s, 6)},
                {"status_name", optTextJson(s, 7)},
                {"date", optTextJson(s, 8)},
                {"venue", optTextJson(s, 9)},
                {"venue_address", optTextJson(s, 10)},
                {"city", optTextJson(s, 11)},
                {"note", optTextJson(s, 12)},
                {"cover_image", s.isNull(13) ? json(nullptr) : json(mediaUrl(s.text(13)))},
                {"gallery_pin", optIntJson(s, 14)},
                {"photo_selection_pin", optIntJson(s, 15)},
                {"created_at", s.text(16)},
                {"updated_at", s.text(17)},
                {"duration", optIntJson(s, 18)},
                {"names_data", names},
                {"photo_count", s.integer(20)},
                {"gallery_count", s.integer(21)}};
}

// The flags are stored as integers and turned into booleans here, while type stays a number:
// subscriptionJson counts type 1 against the digital gallery limit and type 2 against the photo
// selection limit.
json Service::galleryJson(const std::string &id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(), "SELECT id, project_id, name, type, is_published, enable_watermark, "
                           "upload_original, created_at, "
                           "(SELECT COUNT(*) FROM gallery_images gi WHERE gi.gallery_id = g.id) "
                           "FROM galleries g WHERE id = ?");
    s.bindAll(id);
    if (!s.step())
        notFound("Gallery");
    return json{{"id", s.text(0)},
                {"event", s.text(1)},
                {"name", s.text(2)},
                {"type", s.integer(3)},
                {"is_published", s.integer(4) != 0},
                {"enable_watermark", s.integer(5) != 0},
                {"upload_original", s.integer(6) != 0},
                {"created_at", s.text(7)},
                {"image_count", s.integer(8)}};
}

// A picture that is not ready has no sizes yet and gets null for all four, so ensureImagesReady
// has to run first where the addresses are needed. For a pending size the address is given
// already; with lazy thumbnails on, requesting it makes the file.
json Service::galleryImageJson(const std::string &id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(
        m_db->handle(),
        "SELECT id, gallery_id, file_name, uploaded_time, total_size, media_token, sizes_json FROM "
        "gallery_images WHERE id = ?");
    s.bindAll(id);
    if (!s.step())
        notFound("Image");
    json out{{"id", s.text(0)},
             {"gallery", s.text(1)},
             {"file_name", s.text(2)},
             {"uploaded_time", s.text(3)},
             {"total_size", optIntJson(s, 4)}};
    const std::string token = s.text(5);
    json sizes = s.isNull(6) ? json(nullptr) : json::parse(s.text(6), nullptr, false);
    for (const char *key : {"small", "medium", "large", "raw_image"}) {
        if (!sizes.is_object() || !sizes.contains(key)) {
            out[key] = nullptr;
            continue;
        }
        const json &f = sizes[key];
        // A size that is made on first request has no file size yet.
        out[key] =
            json{{"url", m_origin + "/media/" + token + "/" + f.value("file", "")},
                 {"width", f.value("width", 0)},
                 {"height", f.value("height", 0)},
                 {"size", f.value("pending", false) ? json(nullptr) : json(f.value("size", 0))},
                 {"mime_type", f.value("mime_type", "image/jpeg")}};
    }
    return out;
}

json Service::eventTypeJson(int64_t id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(), "SELECT id, event_type_name, separation, names_count, description, "
                           "requires_names FROM event_types "
                           "WHERE id = ?");
    s.bindAll(id);
    if (!s.step())
        notFound("Event type");
    json t{{"id", s.integer(0)},
           {"event_type_name", s.text(1)},
           {"separation", optTextJson(s, 2)},
           {"names_count", optIntJson(s, 3)},
           {"description", optTextJson(s, 4)},
           {"requires_names", s.integer(5) != 0}};
    // Starts as an array so that an event type without fields gives [] and not null. The fields
    // come in order of id; position is passed on but does not sort them.
    json fields = json::array();
    Stmt f(m_db->handle(), "SELECT id, field_name, display_name, placeholder, position FROM "
                           "name_fields WHERE event_type_id = ? "
                           "ORDER BY id");
    f.bindAll(id);
    while (f.step())
        fields.push_back(json{{"id", f.integer(0)},
                              {"field_name", f.text(1)},
                              {"display_name", optTextJson(f, 2)},
                              {"placeholder", optTextJson(f, 3)},
                              {"position", optIntJson(f, 4)}});
    t["name_fields"] = fields;
    return t;
}

// A business without a subscription gives an empty object, where the other record builders throw a
// 404. Usage is counted at each call and not stored, so deleting a gallery or service lowers it
// straight away.
json Service::subscriptionJson(const std::string &businessId)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(), "SELECT b.id, b.name, s.id, p.name, p.id, s.status, s.start_date, "
                           "s.end_date, s.is_active, p.ai_photo_sharing_limit, "
                           "p.photo_selection_limit, p.digital_gallery_limit, "
                           "p.has_logo_watermark, p.has_unlimited_photos "
                           "FROM subscriptions s JOIN businesses b ON b.id = s.business_id JOIN "
                           "plans p ON p.id = s.plan_id "
                           "WHERE s.business_id = ?");
    s.bindAll(businessId);
    if (!s.step())
        return json::object();
    // Usage is counted from the business's own projects: one per project that uses the feature.
    const int64_t aiUsed =
        m_db->scalarInt("SELECT COUNT(*) FROM ai_services WHERE business_id = ?", businessId)
            .value_or(0);
    // DISTINCT counts projects and not galleries: three selection galleries in one project use up
    // one.
    const int64_t psUsed = m_db->scalarInt("SELECT COUNT(DISTINCT project_id) FROM galleries WHERE "
                                           "business_id = ? AND type = 2",
                                           businessId)
                               .value_or(0);
    const int64_t dgUsed = m_db->scalarInt("SELECT COUNT(DISTINCT project_id) FROM galleries WHERE "
                                           "business_id = ? AND type = 1",
                                           businessId)
                               .value_or(0);
    const int64_t aiLimit = s.integer(9), psLimit = s.integer(10), dgLimit = s.integer(11);
    // A negative limit means no limit. With a limit of 3, two used leaves the feature available
    // and three does not; a limit of 0 never allows it.
    auto available = [](int64_t limit, int64_t used) {
        return limit < 0 || used < limit;
    };
    return json{{"business_id", s.text(0)},
                {"business_name", s.text(1)},
                {"subscription_id", s.text(2)},
                {"plan_name", s.text(3)},
                {"plan_id", s.text(4)},
                {"status", s.text(5)},
                {"start_date", s.text(6)},
                {"end_date", s.text(7)},
                {"is_active", s.integer(8) != 0},
                {"ai_photo_sharing_limit", aiLimit},
                {"photo_selection_limit", psLimit},
                {"digital_gallery_limit", dgLimit},
                {"has_logo_watermark", s.integer(12) != 0},
                {"has_unlimited_photos", s.integer(13) != 0},
                {"ai_photo_sharing_used", aiUsed},
                {"photo_selection_used", psUsed},
                {"digital_gallery_used", dgUsed},
                {"ai_photo_sharing_available", available(aiLimit, aiUsed)},
                {"photo_selection_available", available(psLimit, psUsed)},
                {"digital_gallery_available", available(dgLimit, dgUsed)}};
}

// price is passed on as text, like the amount in transactionJson, so it does not go through
// floating point and keeps its decimals as stored.
json Service::planJson(const std::string &id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(), "SELECT id, name, description, price, billing_cycle, "
                           "ai_photo_sharing_limit, photo_selection_limit, "
                           "digital_gallery_limit, has_logo_watermark, has_unlimited_photos, "
                           "target_audience, is_active, "
                           "created_at, updated_at FROM plans WHERE id = ?");
    s.bindAll(id);
    if (!s.step())
        notFound("Plan");
    return json{{"id", s.text(0)},
                {"name", s.text(1)},
                {"description", s.text(2)},
                {"price", s.text(3)},
                {"billing_cycle", s.text(4)},
                {"ai_photo_sharing_limit", s.integer(5)},
                {"photo_selection_limit", s.integer(6)},
                {"digital_gallery_limit", s.integer(7)},
                {"has_logo_watermark", s.integer(8) != 0},
                {"has_unlimited_photos", s.integer(9) != 0},
                {"target_audience", s.text(10)},
                {"is_active", s.integer(11) != 0},
                {"created_at", s.text(12)},
                {"updated_at", s.text(13)}};
}

json Service::transactionJson(const std::string &id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(),
           "SELECT t.id, t.subscription_id, b.name, t.amount, t.type, t.status, t.payment_method, "
           "t.provider_transaction_id, t.invoice_number, t.description, t.transaction_date, "
           "t.created_at, "
           "t.updated_at FROM transactions t JOIN businesses b ON b.id = t.business_id WHERE t.id "
           "= ?");
    s.bindAll(id);
    if (!s.step())
        notFound("Transaction");
    return json{{"id", s.text(0)},
                {"subscription_id", s.text(1)},
                {"business_name", s.text(2)},
                {"amount", s.text(3)},
                {"type", s.text(4)},
                {"status", s.text(5)},
                {"payment_method", s.text(6)},
                {"provider_transaction_id", s.text(7)},
                {"invoice_number", s.text(8)},
                {"description", s.text(9)},
                {"transaction_date", s.text(10)},
                {"created_at", s.text(11)},
                {"updated_at", s.text(12)}};
}

// Name and email come from the member row itself, not from users, so they can be null and need not
// match the user's profile.
json Service::memberJson(const std::string &id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(), "SELECT id, user_id, user_name, email, role, joined_at, is_active FROM "
                           "members WHERE id = ?");
    s.bindAll(id);
    if (!s.step())
        notFound("Member");
    return json{{"id", s.text(0)},
                {"user_id", s.text(1)},
                {"user_name", optTextJson(s, 2)},
                {"email", optTextJson(s, 3)},
                {"role", s.text(4)},
                {"joined_at", s.text(5)},
                {"is_active", s.integer(6) != 0}};
}

// status is returned as stored; expires_at is passed along beside it and is not compared with the
// clock here, unlike in aiServiceJson.
json Service::invitationJson(const std::string &id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(
        m_db->handle(),
        "SELECT i.id, i.business_id, b.name, i.email, i.role, i.invited_at, i.expires_at, i.status "
        "FROM invitations i JOIN businesses b ON b.id = i.business_id WHERE i.id = ?");
    s.bindAll(id);
    if (!s.step())
        notFound("Invitation");
    return json{{"id", s.text(0)},         {"business_id", s.text(1)}, {"business_name", s.text(2)},
                {"email", s.text(3)},      {"role", s.text(4)},        {"invited_at", s.text(5)},
                {"expires_at", s.text(6)}, {"status", s.text(7)}};
}

json Service::aiServiceJson(const std::string &id)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(), "SELECT a.id, a.project_id, p.title, b.name, a.qr_image, a.created_at, "
                           "a.expired_at, a.is_active, "
                           "a.face_count, a.total_searches, (SELECT COUNT(*) FROM ai_registrations "
                           "r WHERE r.service_id = a.id) "
                           "FROM ai_services a JOIN projects p ON p.id = a.project_id JOIN "
                           "businesses b ON b.id = a.business_id "
                           "WHERE a.id = ?");
    s.bindAll(id);
    if (!s.step())
        notFound("AI service");
    // Compares texts, which works if the stored value has the form that isoNow produces. A service
    // without an end never expires.
    const bool expired = !s.isNull(6) && s.text(6) < isoNow();
    // is_active in the reply is the stored flag combined with the expiry, so a service that has
    // run out reads as inactive although its row still says 1.
    return json{{"id", s.text(0)},
                {"event", s.text(1)},
                {"event_title", optTextJson(s, 2)},
                {"business_name", optTextJson(s, 3)},
                {"qr_image_url", s.isNull(4) ? json(nullptr) : json(mediaUrl(s.text(4)))},
                {"created_at", s.text(5)},
                {"expired_at", optTextJson(s, 6)},
                {"is_active", s.integer(7) != 0 && !expired},
                {"face_count", s.integer(8)},
                {"total_searches", s.integer(9)},
                {"registration_count", s.integer(10)},
                {"is_expired", expired}};
}

json Service::photoSelectionJson(const std::string &galleryId)
{
    std::lock_guard lock(m_db->mutex());
    Stmt s(m_db->handle(),
           "SELECT gallery_id, max_selections, is_locked, auto_lock, created_at, updated_at, "
           "(SELECT COUNT(*) FROM selections x WHERE x.gallery_id = ps.gallery_id) FROM "
           "photo_selections ps "
           "WHERE gallery_id = ?");
    s.bindAll(galleryId);
    if (!s.step())
        notFound("Photo selection");
    // A gallery's selection is looked up by its gallery id, which therefore serves as both id and
    // gallery in the reply.
    return json{{"id", s.text(0)},
                {"gallery", s.text(0)},
                {"max_selections", s.integer(1)},
                {"selected_images_count", s.integer(6)},
                {"is_locked", s.integer(2) != 0},
                {"auto_lock", s.integer(3) != 0},
                {"created_at", s.text(4)},
                {"updated_at", s.text(5)}};
}

// Throws unless the project belongs to the caller's business. A project of another business gives
// the same 404 as one that does not exist, so the reply does not reveal that it does.
void Service::requireProject(const Caller &c, const std::string &projectId)
{
    std::lock_guard lock(m_db->mutex());
    if (!m_db->scalarInt("SELECT 1 FROM projects WHERE id = ? AND business_id = ?", projectId,
                         c.businessId))
        notFound("Project");
}

// Checks ownership as requireProject does and returns the gallery's type, so a caller can test the
// kind without a second query.
int Service::requireGallery(const Caller &c, const std::string &galleryId)
{
    std::lock_guard lock(m_db->mutex());
    auto type = m_db->scalarInt("SELECT type FROM galleries WHERE id = ? AND business_id = ?",
                                galleryId, c.businessId);
    if (!type)
        notFound("Gallery");
    return static_cast<int>(*type);
}

void Service::deleteImages(const std::vector<std::string> &ids, std::vector<std::string> &tokens)
{
    // Caller holds the transaction; files go after the commit, through releaseMedia, which
    // keeps those a project cover still shows.
    for (const auto &id : ids) {
        // The token is read before its row is deleted, as it could not be looked up afterwards.
        // New tokens are appended, so several calls can share one list for a single releaseMedia.
        if (auto t = m_db->scalarText("SELECT media_token FROM gallery_images WHERE id = ?", id))
            tokens.push_back(*t);
        m_db->exec("DELETE FROM selections WHERE image_id = ?", id);
        m_db->exec("DELETE FROM gallery_images WHERE id = ?", id);
    }
}

// Sets up the checks that run ahead of routing, the media mount, the routes themselves and the
// fallbacks. start() must have set m_mediaDir first; m_port may still be unset, because the
// handler reads it when a request arrives.
void Service::registerRoutes()
{
    m_http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        if (m_opt.latencyMs > 0 && req.path.rfind("/dev/", 0) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_opt.latencyMs));
        // Comes before the length check, the media work and the routes, so a request with a
        // foreign host name causes no file or database work.
        if (!isLoopbackHost(req.get_header_value("Host"), m_port)) {
            sendError(res, 403, "This service answers only requests addressed to this machine.",
                      "permission_denied");
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Bodies are bounded before they are read: only the storage upload takes large ones.
        if (req.path.rfind("/storage/", 0) != 0 && req.has_header("Content-Length")) {
            const std::string cl = req.get_header_value("Content-Length");
            // The limit is 31457280, an eight-digit number, so more than nine characters are
            // refused before parsing and stoll cannot overflow. The "0" in front lets an empty
            // header parse as 0. A body without this header is still bounded while it is read.
            if (cl.size() > 9 || std::stoll("0" + cl) > static_cast<long long>(kMaxBodyBytes)) {
                sendError(res, 413, "The request body is too large.", "payload_too_large");
                res.set_header("Connection", "close");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        if (req.path.rfind("/media/", 0) == 0) {
            if (applyFault(req, res))
                return httplib::Server::HandlerResponse::Handled;
            // A demo picture that was not made yet is made now.
            static const std::regex media(R"(^/media/([0-9a-f]{32})/[A-Za-z0-9._-]+$)");
            std::smatch m;
            if (req.path.size() < 200 && std::regex_match(req.path, m, media)) {
                std::optional<std::string> id;
                {
                    std::lock_guard lock(m_db->mutex());
                    id = m_db->scalarText(
                        "SELECT id FROM gallery_images WHERE media_token = ? AND ready = 0",
                        m[1].str());
                }
                // No id means that no unready demo picture has this token, so the file either
                // exists or may be an uploaded size still to be made.
                if (id)
                    ensureSeedImage(*id);
                else if (m_opt.lazyThumbnails)
                    ensureUploadedSize(m[1].str(), req.path.substr(req.path.rfind('/') + 1));
            }
        }
        // Unhandled lets the server continue with the mount and the routes, so a picture made just
        // above is served by this same request.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_http.set_mount_point("/media", m_mediaDir);
    m_http.set_file_extension_and_mimetype_mapping("jpg", "image/jpeg");

    route("GET", "/probe/?", Access::Public, [](Ctx &c) {
        sendJson(c.res, 200, json{{"status", "ok"}});
    });
    auto site = [](const std::string &title) {
        // title is captured by value because the returned handler is kept by the route long after
        // this call has ended.
        return [title](Ctx &c) {
            c.res.status = 200;
            c.res.set_content(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                    "</title></head><body><h1>" + title +
                    "</h1><p>This page stands in for the online site.</p></body></html>",
                "text/html; charset=utf-8");
        };
    };
    route("GET", "/site/gallery(/.*)?", Access::Public, site("Pivra gallery"));
    route("GET", "/site/ai(/.*)?", Access::Public, site("Pivra AI registration"));

    routesAuth();
    routesProjects();
    routesGalleries();
    routesUploadStorage();
    routesAi();
    routesBusiness();
    routesBilling();
    routesDev();
    // A body sent to an unknown address is bounded like any other before the 404.
    auto unknownWithBody = [](const httplib::Request &req, httplib::Response &res,
                              const httplib::ContentReader &reader) {
        if (readBoundedBody(req, res, reader))
            sendError(res, 404, "Not found.", "not_found");
    };
    // Handlers are tried in the order they were added, so these patterns, which match any path,
    // have to come after the real routes or they would hide them.
    m_http.Post(".*", unknownWithBody);
    m_http.Put(".*", unknownWithBody);
    m_http.Patch(".*", unknownWithBody);
    m_http.Delete(".*", unknownWithBody);

    m_http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // The server also calls this for error replies that handlers have built. Those have a body
        // and are left alone; only bare errors, such as the 404 for an unknown GET address,
        // receive the JSON shape here.
        if (res.body.empty()) {
            const int status = res.status;
            const std::string message = status == 404   ? "Not found."
                                        : status == 413 ? "The request body is too large."
                                                        : "Request failed.";
            sendError(res, status, message, status == 404 ? "not_found" : "http_error");
        }
    });
}

} // namespace pivra
