/*
 * Hashes a data password into a self-describing Argon2id string with libsodium, and checks typed
 * text against either such a string or a password stored in the clear; the "$argon2id$" prefix
 * tells the two apart. AskDataPassword gives the prompt a check closure that remembers the text it
 * accepted, so the caller gets back only a password that matched.
 */
#include "app/data_password.h"

#include <sodium.h>

#include <stdexcept>

#include "ui/qstr.h"

namespace kv {

namespace {
void InitSodium() {
    // libsodium is initialised once per process; a failed start is remembered, so every later call
    // throws again.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium cannot be initialised");
}
}  // namespace

bool IsPasswordHash(const std::string& stored) { return stored.rfind("$argon2id$", 0) == 0; }

std::string HashDataPassword(const std::string& password) {
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing the password");
    return out;
}

bool DataPasswordMatches(const std::string& stored, const std::string& entered) {
    if (IsPasswordHash(stored)) {
        InitSodium();
        return crypto_pwhash_str_verify(stored.c_str(), entered.data(), entered.size()) == 0;
    }
    // The old clear form: an exact, case-sensitive comparison.
    return stored.size() == entered.size() &&
           sodium_memcmp(stored.data(), entered.data(), stored.size()) == 0;
}

std::string AskDataPassword(const std::string& stored, const DataPasswordAsker& ask) {
    std::string accepted;
    // The prompt may run this check on several attempts; the last text that matched is kept in
    // accepted.
    const PasswordCheck check = [&](const QString& typed) {
        if (!DataPasswordMatches(stored, FromQ(typed))) return false;
        accepted = FromQ(typed);
        return true;
    };
    QString entered;
    // Only the text the check accepted counts, not whatever the prompt says.
    if (!ask(check, entered) || FromQ(entered) != accepted) return {};
    return accepted;
}

}  // namespace kv
