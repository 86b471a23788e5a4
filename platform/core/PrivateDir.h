// A folder only its owner may use, for files no one else may plant or read (temporary slips,
// preferences): one level is created 0700 when missing, refused when it is a link or belongs to
// someone else, and has loose rights tightened.
#pragma once
#include <string>

namespace core {

void EnsurePrivateDir(const std::string& dir);

}  // namespace core
