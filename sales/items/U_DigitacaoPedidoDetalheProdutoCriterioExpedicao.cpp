#include "sales/items/U_DigitacaoPedidoDetalheProdutoCriterioExpedicao.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao* F_DigitacaoPedidoDetalheProdutoCriterioExpedicao = nullptr;

namespace {

// A date edit holding nothing but blanks or separators.
bool DataVazia(const std::string& s) { return s.find_first_not_of(" \t\r\n/_") == std::string::npos; }

bool Branco(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

void Informa(const std::string& texto, ui::Control* foco) {
    ui::MessageDlg(texto, ui::MsgDlgType::Information, ui::mbOK);
    if (foco->CanFocus()) foco->SetFocus();
    throw core::Abort();
}

}  // namespace

TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao::TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao(
    ui::Component* owner, db::DataSource* fonte, std::function<bool()> criterioPorData)
    : TF_DetailGrid5(owner, "F_DigitacaoPedidoDetalheProdutoCriterioExpedicao"), criterioPorData_(std::move(criterioPorData)) {
    SetCaption("Detalhes Critério Expedição");
    SetClientSize(380, 170);
    auto edit = [this, fonte](ui::Control* pai, const char* nome, const char* campo, int x, int largura) {
        auto* e = new ui::DBEdit(this, pai, nome);
        e->SetBounds(x, 4, largura, 22);
        e->SetDataSource(fonte);
        e->SetDataField(campo);
        return e;
    };
    // Stacked from the top; a hidden panel gives its place to the next.
    pnlData = new ui::Panel(this, this, "pnlData");
    pnlData->SetAlign(ui::Align::Top);
    pnlData->SetBounds(0, 44, 380, 30);
    (new ui::Label(this, pnlData, "lblDataInicial", "Data Inicial"))->SetBounds(8, 8, 100, 18);
    AdrockDBDateTimeEdit1 = edit(pnlData, "AdrockDBDateTimeEdit1", "DATA_INICIAL", 110, 100);
    (new ui::Label(this, pnlData, "lblAte", "a"))->SetBounds(216, 8, 12, 18);
    AdrockDBDateTimeEdit2 = edit(pnlData, "AdrockDBDateTimeEdit2", "DATA_FINAL", 232, 100);
    pnlNumeroLote = new ui::Panel(this, this, "pnlNumeroLote");
    pnlNumeroLote->SetAlign(ui::Align::Top);
    pnlNumeroLote->SetBounds(0, 74, 380, 30);
    (new ui::Label(this, pnlNumeroLote, "lblNumeroLote", "Número Lote"))->SetBounds(8, 8, 100, 18);
    DBEdit1 = edit(pnlNumeroLote, "DBEdit1", "NUMERO_LOTE", 110, 160);
    pnlQuantidade = new ui::Panel(this, this, "pnlQuantidade");
    pnlQuantidade->SetAlign(ui::Align::Top);
    pnlQuantidade->SetBounds(0, 104, 380, 30);
    (new ui::Label(this, pnlQuantidade, "lblQuantidade", "Quantidade"))->SetBounds(8, 8, 100, 18);
    DBEdit4 = edit(pnlQuantidade, "DBEdit4", "QUANTIDADE", 110, 120);

    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    B_Grava->OnClick = [this] { B_GravaClick(); };
}

void TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao::FormShow() {
    if (MainTable && MainTable->State() == db::DataSetState::Insert && pnlData->isVisibleTo(this)) {
        const core::DateTime hoje = core::Date();
        MainTable->FieldByName("DATA_INICIAL") = core::Variant(hoje);
        MainTable->FieldByName("DATA_FINAL") = core::Variant(hoje);
    }
    pnlData->SetVisible(criterioPorData_ && criterioPorData_());
}

void TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao::TransfereDatas() {
    if (!MainTable || (MainTable->State() != db::DataSetState::Insert && MainTable->State() != db::DataSetState::Edit))
        return;
    AdrockDBDateTimeEdit1->UpdateRecord();
    AdrockDBDateTimeEdit2->UpdateRecord();
}

void TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao::B_GravaClick() {
    // What the user typed is what the checks and the save see.
    if (MainTable && (MainTable->State() == db::DataSetState::Insert || MainTable->State() == db::DataSetState::Edit)) {
        DBEdit1->UpdateRecord();
        DBEdit4->UpdateRecord();
    }
    if (pnlData->isVisibleTo(this)) {
        if (DataVazia(AdrockDBDateTimeEdit1->Text())) Informa("Data Inicial Deve Ser Preenchida.", AdrockDBDateTimeEdit1);
        if (DataVazia(AdrockDBDateTimeEdit2->Text())) Informa("Data Final Deve Ser Preenchida.", AdrockDBDateTimeEdit2);
        TransfereDatas();
        if (MainTable->FieldByName("DATA_FINAL").AsDateTime() < MainTable->FieldByName("DATA_INICIAL").AsDateTime())
            Informa("Data Inicial Deve Ser Menor Que a Data Final", AdrockDBDateTimeEdit1);
    } else if (pnlNumeroLote->isVisibleTo(this) && Branco(DBEdit1->Text())) {
        Informa("Número do Lote dev ser Preenchido.", DBEdit1);
    }
    TF_DetailGrid5::B_GravaClick();
}
