/*
 * Registers the routes for signing in, renewing tokens, reading and renaming the caller's profile
 * and changing the password. Handlers read their JSON body with reqString, hold the database mutex
 * only for short blocks and do the slow password hashing outside them. Login and refresh are
 * public and both end in issueTokens; the other routes need a signed-in user and take the user id
 * from c.who(), not from the request. Errors leave through fail or badRequest, and the code after
 * those calls relies on their not returning.
 */
#include "security.h"
#include "service.h"

namespace pivra {

namespace {
const std::string kApi = "/api/v5/";
}

// The paths are regular expressions: the final "/?" makes the closing slash optional.
void Service::routesAuth()
{
    route("POST", kApi + "user/login/?", Access::Public, [this](Ctx &c) {
        json b = c.body();
        const std::string email = reqString(b, "email", 254);
        const std::string password = reqString(b, "password", 1024, true);
        std::optional<std::string> userId;
        security::PasswordHash stored;
        {
            std::lock_guard lock(m_db->mutex());
            // Accounts without a password are filtered out here, so they take the same path as an
            // unknown address.
            Stmt s(m_db->handle(), "SELECT id, password_salt, password_hash, password_iterations "
                                   "FROM users WHERE email = ? "
                                   "AND password_hash IS NOT NULL");
            s.bindAll(email);
            if (s.step()) {
                userId = s.text(0);
                stored = {s.text(1), s.text(2), static_cast<int>(s.integer(3))};
            }
        }
        bool ok = false;
        if (userId) {
            // Verified after the lock is released, because the hash is slow on purpose and would
            // hold up the other requests that need the database.
            ok = security::verifyPassword(password, stored);
        } else {
            // The same work for an unknown address, so timing does not reveal which addresses
            // exist.
            security::verifyPassword(password, security::PasswordHash{std::string(32, 'a'),
                                                                      std::string(64, '0'),
                                                                      m_opt.passwordIterations});
        }
        // One answer for a wrong password and for an unknown address. ok can be true only when
        // userId is set, so the dereference below has a value.
        if (!ok)
            fail(400, "Invalid email or password.", "invalid_credentials");
        sendJson(c.res, 200, issueTokens(*userId));
    });

    route("POST", kApi + "user/token/refresh/?", Access::Public, [this](Ctx &c) {
        json b = c.body();
        const std::string refresh = reqString(b, "refresh", 512, true);
        std::optional<std::string> userId;
        {
            std::lock_guard lock(m_db->mutex());
            // The table holds the SHA-256 of a token and not the token itself, so the lookup goes
            // by hash.
            const std::string hash = security::sha256Hex(refresh);
            // A refresh token works once: claiming it and reading its owner happen under one lock.
            if (m_db->exec("UPDATE tokens SET used = 1 WHERE token_hash = ? AND kind = 'refresh' "
                           "AND used = 0 AND expires_at > ?",
                           hash, nowMs()) == 1)
                userId = m_db->scalarText("SELECT user_id FROM tokens WHERE token_hash = ?", hash);
        }
        // An unknown, expired or already used token, or one of another kind, changes no row above
        // and gets the same answer. Of two simultaneous requests with one token, the second finds
        // used = 1 and ends here.
        if (!userId)
            fail(401, "Token is invalid or expired.", "token_not_valid");
        sendJson(c.res, 200, issueTokens(*userId));
    });

    route("GET", kApi + "user/profile/?", Access::User, [this](Ctx &c) {
        sendJson(c.res, 200,
                 envelope(profileJson(c.who().userId), "Profile fetched successfully."));
    });

    route("PATCH", kApi + "user/profile/?", Access::User, [this](Ctx &c) {
        json b = c.body();
        const std::string name = reqString(b, "name", 150);
        {
            std::lock_guard lock(m_db->mutex());
            m_db->exec("UPDATE users SET name = ?, updated_at = ? WHERE id = ?", name, isoNow(),
                       c.who().userId);
            // The members table keeps its own copy of the name. Without this update the profile
            // and the team list would show different names.
            m_db->exec("UPDATE members SET user_name = ? WHERE user_id = ?", name, c.who().userId);
        }
        sendJson(c.res, 200,
                 envelope(profileJson(c.who().userId), "Profile updated successfully."));
    });

    route("POST", kApi + "user/password/change/?", Access::User, [this](Ctx &c) {
        json b = c.body();
        const std::string oldPassword = reqString(b, "old_password", 1024, true);
        const std::string newPassword = reqString(b, "new_password", 1024, true);
        // Checked before the current password is verified, so a new password that is too short
        // costs no hashing.
        if (newPassword.size() < 8)
            badRequest("new_password: Password must be at least 8 characters long.");
        security::PasswordHash stored;
        {
            std::lock_guard lock(m_db->mutex());
            Stmt s(
                m_db->handle(),
                "SELECT password_salt, password_hash, password_iterations FROM users WHERE id = ?");
            s.bindAll(c.who().userId);
            // Column 1 is the password hash. An account without one has nothing to verify against
            // and gets the same answer as a wrong password.
            if (!s.step() || s.isNull(1))
                fail(400, "Your current password is incorrect.", "invalid_password");
            stored = {s.text(0), s.text(1), static_cast<int>(s.integer(2))};
        }
        if (!security::verifyPassword(oldPassword, stored))
            fail(400, "Your current password is incorrect.", "invalid_password");
        // The iteration count is stored beside the salt and the hash, so hashes made earlier can
        // still be verified after --password-iterations changes.
        const auto fresh = security::hashPassword(newPassword, m_opt.passwordIterations);
        {
            std::lock_guard lock(m_db->mutex());
            m_db->exec("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations "
                       "= ?, updated_at = ? WHERE id = ?",
                       fresh.saltHex, fresh.hashHex, fresh.iterations, isoNow(), c.who().userId);
        }
        // The outcome record has its own "result", so it travels under "data".
        sendJson(c.res, 200,
                 envelope(serverResponse(true, "Password changed successfully."),
                          "Password changed successfully."));
    });
}

} // namespace pivra
