// A folder only its owner may use, for files no one else may plant or read (temporary slips,
// preferences): one level is created 0700 when missing, refused when it is a link or belongs to
// someone else, and has loose rights tightened.
#pragma once
#include <string>

namespace core {

void EnsurePrivateDir(const std::string& dir);
// The user's private preferences folder (<XDG_CACHE_HOME or ~/.cache>/corvanta/preferencias),
// made when missing; without a slash at the end. Throws core::Exception when there is no user
// folder or it cannot be made private.
std::string UserPreferencesDir();

}  // namespace core
