// TDataModule_Library: what every screen of the library shares: the database "Data_Base"
// (Database1, bound to the host's session by DBSync), the translation dispatcher whose active
// language the framework dialogs follow, the grid localizer and the grid style sheets.
#pragma once
#include <QColor>
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/ui/Component.h"
#include "platform/ui/GridLocalizer.h"
#include "platform/ui/Translation.h"

namespace ui {
class Grid;
}

// One cell style of the grids.
struct TcxStyle {
    std::string fonte;
    int tamanho = 8;
    QColor fundo;
    QColor texto;
    bool negrito = false;
};

// A grid style sheet: the styles a table or banded view takes as a whole.
struct TcxStyleSheet {
    std::string Caption;
    TcxStyle Content, ContentEven, ContentOdd, Header, Group, GroupByBox, Footer, Selection,
        Inactive, Indicator, Preview, Background;
};

// The style repository with its two built-in sheets, both captioned "Windows Standard":
// Default for table views and Default2 for banded views.
class TcxStyleRepository : public ui::Component {
public:
    TcxStyleRepository(ui::Component* owner, std::string name);
    std::string ClassName() const override { return "TcxStyleRepository"; }
    TcxStyleSheet Default;
    TcxStyleSheet Default2;
};

// A grid takes the library's "Windows Standard" sheet: Default2 for a banded view, Default for
// the others. Without the library's data module the grid keeps its own colours.
void AplicaEstiloWindowsStandard(ui::Grid& grade, bool bandada);

class TDataModule_Library : public ui::Component {
public:
    explicit TDataModule_Library(ui::Component* owner, std::string name = "DataModule_Library");
    ~TDataModule_Library() override;
    std::string ClassName() const override { return "TDataModule_Library"; }

    ui::LangDispatcher* siLangDispatcher_Main;
    std::unique_ptr<db::Database> Database1;
    ui::GridLocalizer* cxLocalizer;
    TcxStyleRepository* Main_StyleRepository;

    // Loads "traducaodevexpress.ini" beside the host's executable when it exists.
    void DataModuleCreate();
    void DataModuleCreate(const std::string& pasta);
    // Runs only when Database1 connects by itself (never when it adopts the host's handle).
    void Database1AfterConnect();
    // Makes the code the session's current company. No screen calls it: the company is the host's.
    void SetEmpresa(double empresa);
};

extern TDataModule_Library* DataModule_Library;

// The folder of the host's executable, with its trailing separator.
std::string PastaExecutavelHost();

// The password of the database role ORVEK_USER: a setting of the installation (the file
// corvanta.conf under the user's configuration folder, key banco/senha_papel), never shown.
std::string SenhaPapelOrvekUser();
