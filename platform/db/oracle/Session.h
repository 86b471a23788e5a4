// What one embedded-database session carries besides its connection: the Oracle user, the
// current company (PKG_ORVEK), the national-language settings, the server clock and the
// sequence values it has drawn (CURRVAL).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include "platform/core/Clock.h"
#include "platform/core/Variant.h"

namespace db::oracle {

class SequenceStore;

struct Nls {
    std::string dateFormat = "DD/MM/RRRR";  // NLS_DATE_FORMAT
    char decimal = ',';                     // NLS_NUMERIC_CHARACTERS, first character
    char group = '.';                       // and second
    std::string currency = "R$";            // NLS_CURRENCY
    std::string language = "BRAZILIAN PORTUGUESE";
    std::string territory = "BRAZIL";
};

struct Session {
    std::string user = "ORVEK";     // what USER returns, upper case
    std::int64_t uid = 0;           // what UID returns
    double company = 1;             // ORVEK.PKG_ORVEK.GET_EMPRESA
    Nls nls;
    bool replication = false;       // ORVEK.PKG_RPL mode
    bool roleEnabled = false;       // SET ROLE ORVEK_USER done
    std::shared_ptr<core::Clock> clock;  // the server clock; null: the process clock
    std::map<std::string, std::int64_t> currval;  // sequence -> last NEXTVAL of this session
    std::map<std::string, core::Variant> attributes;
    // How long a writer waits for another session's lock before ORA-00054 (the connection's
    // "LOCK WAIT" parameter, in seconds).
    int lockWaitMs = 5000;
    // Where NEXTVAL draws (null: in ORA_SEQUENCE, for a database without a file).
    std::shared_ptr<SequenceStore> sequences;  // anything a server package keeps per session

    // SYSDATE: the clock's time to the whole second, as Oracle's DATE holds it.
    core::DateTime sysdate() const;
};

}  // namespace db::oracle
