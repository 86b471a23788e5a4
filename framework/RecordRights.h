// The record rights of the session as the server package gives them: insert, update and delete,
// each forbidden when its flag is 1. The list and record editor bases read them when they open.
#pragma once

namespace framework {

struct RecordRights {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// One query on "Data_Base", freed at once; a failing query raises.
RecordRights ReadRecordRights();

// The list screens' wording of a refused right ("ATENÇÃO! Usuário sem permissão para ...").
void ShowRightRefused(const char* action);

}  // namespace framework
