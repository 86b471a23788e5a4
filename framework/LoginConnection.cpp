#include "framework/LoginConnection.h"

#include "platform/db/Query.h"

namespace framework {

namespace {

void RemovePassword(db::Lines& params) {
    for (int i = params.count() - 1; i >= 0; --i)
        if (params.nameAt(i) == "PASSWORD") params.remove(i);
}

}  // namespace

bool TryLogin(db::Database& login, const std::string& user, const std::string& password) {
    bool connected = false;
    try {
        login.Close();
        db::Database& main = login.GetSession().DatabaseByName("Data_Base");
        // The login goes to the same server by the same driver the main connection uses.
        login.DriverName = main.DriverName.empty() && main.Connected() ? main.Handle()->driverName() : main.DriverName;
        login.Params = main.Params;
        if (auto server = main.Params.value("SERVER NAME")) login.Params.setValue("SERVER NAME", *server);
        login.Params.setValue("USER NAME", user);
        login.Params.setValue("PASSWORD", password);
        login.Open();
        connected = login.Connected();
    } catch (const std::exception&) {
        // A wrong password, an unknown user, a locked account or the network: all the same to
        // the user, who gets one message.
        connected = false;
    }
    RemovePassword(login.Params);
    return connected;
}

std::int64_t LoginUserId(db::Database& login) {
    db::Query q(login.DatabaseName);
    q.SQL().add("select uid codigo_user from dual");
    q.Open();
    return q.FieldByName("CODIGO_USER").AsInteger();
}

}  // namespace framework
