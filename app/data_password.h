#pragma once
// The data password guard.  The data-file setting "PWD" holds the
// self-describing Argon2id string of crypto_pwhash_str; an older file may
// still hold the password in the clear, which is accepted and replaced by a
// hash in memory, so the next save stores no clear text.
#include <functional>
#include <string>

#include "dialogs/password_prompt.h"

namespace kv {

bool IsPasswordHash(const std::string& stored);
// password: Windows-1251 bytes, as every text of the data file.
std::string HashDataPassword(const std::string& password);
bool DataPasswordMatches(const std::string& stored, const std::string& entered);

// Shows the prompt: true with the typed text when `check` accepted it.
using DataPasswordAsker = std::function<bool(const PasswordCheck& check, QString& entered)>;
// Asks the password against the stored one: the accepted text, empty when
// the answer was wrong or the prompt cancelled.
std::string AskDataPassword(const std::string& stored, const DataPasswordAsker& ask);

}  // namespace kv
