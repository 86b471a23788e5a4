#include "frame/U_ProcessarContabilizacaoInconsistencia.h"

#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/print/Printing.h"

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

    Q_Relatorio = std::make_unique<report::DataSetRowSource>(*Q_Inconsistencia);
    MontaRelatorio();

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    B_Imprime->OnClick = [this] { B_ImprimeClick(); };
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // The grid reads the data source and the query while it goes; owned components are freed
    // by the base, after these members, so the grid goes first here.
    cxGrid1->Free();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = RetornaNomeEmpresa(RetornaEmpresa().toDouble());
    const std::string hoje = core::DateToStr(RetornaDataServidor());
    sPeriodoContabil = hoje + " a " + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

void TF_ProcessarContabilizacaoInconsistencia::MontaRelatorio() {
    Relatorio.title = "Relação Inconsistências Contabilização";
    Relatorio.page.orientation = report::Orientation::Landscape;
    Relatorio.setRowSource(Q_Relatorio.get());
    Relatorio.beforePrint = [this](report::Report&) { RelatorioBeforePrint(); };

    report::Font titulo{"Arial", 12, true};
    report::Font negrito{"Arial", 8, true};
    report::Band& cabecalho = Relatorio.pageHeader();
    cabecalho.height = 26;
    cabecalho.addLabel("ppLabelTitulo", {0, 0, 277, 7}, "Relação Inconsistências Contabilização").font = titulo;
    cabecalho.addLabel("ppLabelEmpresa", {0, 9, 18, 5}, "Empresa:").font = negrito;
    pplbEmpresa = &cabecalho.addLabel("pplbEmpresa", {18, 9, 150, 5}, "");
    cabecalho.addLabel("ppLabelPeriodo", {0, 14, 18, 5}, "Período:").font = negrito;
    pplbPeriodo = &cabecalho.addLabel("pplbPeriodo", {18, 14, 150, 5}, "");
    struct Coluna {
        const char* titulo;
        const char* campo;
        double largura;
    };
    static constexpr Coluna kColunas[] = {
        {"Empresa", "CODIGO_EMPRESA", 18}, {"Data", "DATA", 22},           {"Chave", "CHAVE", 40},
        {"Espécie", "ESPECIE", 22},        {"Documento", "DOCUMENTO", 30}, {"Descrição", "DESCRICAO_ERRO", 145},
    };
    report::Band& detalhe = Relatorio.detail();
    detalhe.height = 5;
    double x = 0;
    for (const auto& c : kColunas) {
        cabecalho.addLabel(std::string("ppLabel") + c.campo, {x, 20, c.largura, 5}, c.titulo).font = negrito;
        auto& campo = detalhe.addDataText(std::string("ppDB") + c.campo, {x, 0, c.largura, 5}, c.campo);
        campo.wordWrap = std::string(c.campo) == "DESCRICAO_ERRO";
        x += c.largura;
    }
    report::Band& rodape = Relatorio.pageFooter();
    rodape.height = 6;
    rodape.addSysData("ppSystemVariableData", {0, 1, 80, 5}, report::SysVar::Date).text = "Emissão: ";
    rodape.addSysData("ppSystemVariablePagina", {237, 1, 40, 5}, report::SysVar::PageNumber).text = "Pag.: ";
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->text = sEmpresaContabil;
    pplbPeriodo->text = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    const report::Document documento = Relatorio.prepare();
    // The print dialog, then the queue's check: a refused job is an error the user is shown, as
    // for every listing.
    print::PrintDocument(documento, print::PrintSettings{});
}
