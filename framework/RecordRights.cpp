#include "framework/RecordRights.h"

#include <string>

#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

namespace framework {

namespace {

constexpr const char* Q_Direitos = R"(SELECT NVL(orvek.pkg_orvek.get_NO_INSERT,0) NO_INSERT, NVL(orvek.pkg_orvek.get_NO_UPDATE,0) NO_UPDATE, NVL(orvek.pkg_orvek.get_NO_DELETE,0) NO_DELETE from DUAL)";

}  // namespace

RecordRights ReadRecordRights() {
    db::Query q("Data_Base");
    q.SQL().add(Q_Direitos);
    q.Open();
    RecordRights r;
    r.NO_Insert = q.FieldByName("NO_INSERT").AsInteger() == 1;
    r.NO_Update = q.FieldByName("NO_UPDATE").AsInteger() == 1;
    r.NO_Delete = q.FieldByName("NO_DELETE").AsInteger() == 1;
    return r;
}

void ShowRightRefused(const char* action) {
    ui::MessageDlg(std::string("ATENÇÃO! Usuário sem permissão para ") + action +
                       "! Verifique as permissões do funcionário!",
                   ui::MsgDlgType::Warning, ui::mbOK);
}

}  // namespace framework
