// The second connection of the login confirmations: the main database's parameters with the
// typed user and password. The password is in the parameters only for the attempt and is never
// written anywhere else; every failure reads as "not connected".
#pragma once
#include <string>

#include "platform/db/Database.h"

namespace framework {

// Disconnects `login`, gives it the parameters (and driver) of "Data_Base" with USER NAME and
// PASSWORD set, and connects. True when connected.
bool TryLogin(db::Database& login, const std::string& user, const std::string& password);

// The user id of the session open on `login`.
std::int64_t LoginUserId(db::Database& login);

}  // namespace framework
