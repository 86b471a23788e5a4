#include "frame/U_ProcessarContabilizacaoInconsistencia.h"

#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

constexpr const char* Q_Inconsistencia_SQL = R"(SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO
  FROM ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO I
 ORDER BY I.DATA, I.ESPECIE)";

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner,
                                                                                   std::string name)
    : TF_Single_Form5(owner, std::move(name)) {
    SetCaption("Inconsistências Contábeis");
    SetClientSize(760, 420);

    q_ = std::make_unique<db::Query>("Data_Base");
    Q_Inconsistencia = q_.get();
    Q_Inconsistencia->Name = "Q_Inconsistencia";
    Q_Inconsistencia->SQL().setText(Q_Inconsistencia_SQL);
    ds_ = std::make_unique<db::DataSource>(Q_Inconsistencia);
    DS_Inconsistencia = ds_.get();

    cxGrid1 = new ui::Grid(this, this, "cxGrid1", ui::GridKind::TableView);
    cxGrid1->SetAlign(ui::Align::Client);
    cxGrid1->SetDataSource(DS_Inconsistencia);
    cxGrid1->AddColumn("cxGrid1DBTableView1CODIGO_EMPRESA", "CODIGO_EMPRESA", "Empresa", 60);
    cxGrid1->AddColumn("cxGrid1DBTableView1DATA", "DATA", "Data", 80);
    cxGrid1->AddColumn("cxGrid1DBTableView1CHAVE", "CHAVE", "Chave", 110);
    cxGrid1->AddColumn("cxGrid1DBTableView1ESPECIE", "ESPECIE", "Espécie", 60);
    cxGrid1->AddColumn("cxGrid1DBTableView1DOCUMENTO", "DOCUMENTO", "Documento", 90);
    cxGrid1->AddColumn("cxGrid1DBTableView1DESCRICAO", "DESCRICAO", "Descrição", 340);

    B_Imprime = AddToolBarButton("B_Imprime", "&Imprime");

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    B_Imprime->OnClick = [this] { B_ImprimeClick(); };
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = RetornaNomeEmpresa(RetornaEmpresa().toDouble());
    const std::string hoje = core::DateToStr(RetornaDataServidor());
    sPeriodoContabil = hoje + " a " + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {}
