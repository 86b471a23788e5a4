#include "sales/credit/U_Solicita_Alteracao_Limite_Credito_Detalhe.h"

#include <QString>

#include "frame/Rotinas.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/DateTime.h"
#include "platform/core/Number.h"
#include "sales/credit/U_Solicita_Alteracao_Limite_Credito.h"

TF_Solicita_Alteracao_Limite_Credito_Detalhe* F_Solicita_Alteracao_Limite_Credito_Detalhe = nullptr;

namespace {

constexpr const char* kValores = "#,###,###,##0.00";
// The rows of the situation group: caption, "Cliente" value, "Rede" value.
constexpr const char* kSituacao[6][3] = {
    {"Limite Crédito", "VALOR_CREDITO_TOTAL", "VALOR_CREDITO_TOTAL"},
    {"Tolerância Categ.", "VALOR_TOLERANCIA_CTG", "VALOR_TOLERANCIA_CTG"},
    {"Débito", "VALOR_DEBITO_FINANCEIRO", "VALOR_DEBITO_FINANCEIRO"},
    {"Pedidos Pendentes", "VALOR_DEBITO_PED_EXIBICAO", "VALOR_DEBITO_PED_EXIBICAO"},
    {"Saldo", "VALOR_DISPONIVEL_EXIBICAO", "VALOR_DISPONIVEL_EXIBICAO"},
    {"Limite p/ Pedido", "VALOR_LIMITE_PEDIDO", "VALOR_LIMITE_PEDIDO_REDE"},
};

bool Editando(db::DataSet& d) { return d.State() == db::DataSetState::Edit || d.State() == db::DataSetState::Insert; }

}  // namespace

TF_Solicita_Alteracao_Limite_Credito_Detalhe::TF_Solicita_Alteracao_Limite_Credito_Detalhe(ui::Component* owner,
                                                                                           TF_Solicita_Alteracao_Limite_Credito& lista)
    : TF_DetailGrid5(owner, "F_Solicita_Alteracao_Limite_Credito_Detalhe"), lista_(lista) {
    SetCaption("Detalhes Solicitação de Limite de Crédito");
    SetClientSize(640, 470);
    Q_Situacao_Cliente.Name = "Q_Situacao_Cliente";
    Q_Situacao_Cliente.SQL().setText(limite_credito_sql::Q_Situacao_Cliente);
    ui::DataSource* ds = lista.DS_MainTable;

    auto rotulo = [this](const char* nome, const std::string& texto, int x, int y, int w = 110) {
        auto* l = new ui::Label(this, this, nome, texto);
        l->SetBounds(x, y, w, 18);
        return l;
    };
    auto campo = [this, ds](const char* nome, const char* coluna, int x, int y, int w) {
        auto* e = new ui::DBEdit(this, this, nome);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        e->SetBounds(x, y, w, 22);
        return e;
    };
    rotulo("lblCliente", "Cliente", 8, 52);
    DBE_Codigo = campo("DBE_Codigo", "CODIGO_CLIENTE", 120, 48, 90);
    B_ProcuraCliente = new ui::SpeedButton(this, this, "B_ProcuraCliente", "...");
    B_ProcuraCliente->SetBounds(212, 48, 24, 22);
    lblDocumento = rotulo("lblDocumento", "CNPJ ", 8, 78);
    DBE_CGC = campo("DBE_CGC", "CGC", 120, 74, 160);
    DBE_CGC->SetReadOnly(true);
    lblRazaoSocial = rotulo("lblRazaoSocial", "Razão Social ", 8, 104);
    DBE_RazaoSocial = campo("DBE_RazaoSocial", "RAZAO_SOCIAL", 120, 100, 500);
    DBE_RazaoSocial->SetReadOnly(true);
    rotulo("lblNomeFantasia", "Nome Fantasia", 8, 130);
    DBE_NomeFantasia = campo("DBE_NomeFantasia", "NOME_FANTAZIA", 120, 126, 500);
    DBE_NomeFantasia->SetReadOnly(true);
    rotulo("lblValorSolicitado", "Limite Solicitado", 8, 156);
    edtValorSolicitado = new ui::Edit(this, this, "edtValorSolicitado");
    edtValorSolicitado->SetBounds(120, 152, 140, 22);
    edtValorSolicitado->SetAlignment(ui::Alignment::Right);
    rotulo("lblMotivo", "Motivo", 8, 182);
    mmoMotivo = new ui::Memo(this, this, "mmoMotivo");
    mmoMotivo->SetBounds(120, 178, 500, 50);

    gbSolicitacao = new ui::GroupBox(this, this, "gbSolicitacao", "Esta Solicitação");
    gbSolicitacao->SetBounds(8, 236, 300, 120);
    const char* titulos[] = {"Situação", "Solicitado Por", "Aprovado Por", "Origem"};
    ui::Label** valores[] = {&txtSituacao, &txtSolicitadoPor, &txtAprovadoPor, &txtOrigem};
    const char* nomes[] = {"txtSituacao", "txtSolicitadoPor", "txtAprovadoPor", "txtOrigem"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new ui::Label(this, gbSolicitacao, std::string("lbl") + (nomes[i] + 3), titulos[i]);
        l->SetBounds(8, 22 + i * 22, 90, 18);
        *valores[i] = new ui::Label(this, gbSolicitacao, nomes[i]);
        (*valores[i])->SetBounds(100, 22 + i * 22, 190, 18);
    }

    gbSituacaoCliente = new ui::GroupBox(this, this, "gbSituacaoCliente", "Situação do Cliente");
    gbSituacaoCliente->SetBounds(316, 236, 316, 226);
    txtDescricaoSituacao = new ui::Label(this, gbSituacaoCliente, "txtDescricaoSituacao");
    txtDescricaoSituacao->SetBounds(8, 20, 300, 18);
    txtDescricaoSituacao->SetFontBold(true);
    (new ui::Label(this, gbSituacaoCliente, "lblColunaCliente", "Cliente"))->SetBounds(120, 42, 90, 18);
    lblRede = new ui::Label(this, gbSituacaoCliente, "lblColunaRede", "Rede");
    lblRede->SetBounds(216, 42, 90, 18);
    for (int i = 0; i < 6; ++i) {
        (new ui::Label(this, gbSituacaoCliente, std::string("lblSituacao") + std::to_string(i), kSituacao[i][0]))->SetBounds(8, 64 + i * 24, 110, 18);
        valoresCliente[i] = new ui::Label(this, gbSituacaoCliente, std::string("txtCliente") + std::to_string(i));
        valoresCliente[i]->SetBounds(120, 64 + i * 24, 90, 18);
        valoresCliente[i]->SetAlignment(ui::Alignment::Right);
        valoresRede[i] = new ui::Label(this, gbSituacaoCliente, std::string("txtRede") + std::to_string(i));
        valoresRede[i]->SetBounds(216, 64 + i * 24, 90, 18);
        valoresRede[i]->SetAlignment(ui::Alignment::Right);
    }

    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    auto baseClose = OnClose;
    OnClose = [this, baseClose](ui::CloseAction& action) {
        GravaCamposNaLinha();
        if (baseClose) baseClose(action);
        if (action != ui::CloseAction::None) FormClose(action);
    };
    B_Grava->OnClick = [this] { B_GravaClick(); };
    B_ProcuraCliente->OnClick = [this] { B_ProcuraClienteClick(); };
    DBE_Codigo->OnExit = [this] { DBE_CodigoExit(); };
    // Leaving the edit keeps a text that is no number for the user to mend; saving refuses it.
    edtValorSolicitado->OnExit = [this] { GravaCamposNaLinha(false); };
    Q_Situacao_Cliente.AfterOpen = [this](db::DataSet&) { Q_Situacao_ClienteAfterOpen(); };
}

db::Query& TF_Solicita_Alteracao_Limite_Credito_Detalhe::Linha() { return lista_.MainTable; }

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::DadosCliente(const std::string& origem, double codigoCliente) {
    db::Query& q = Linha();
    q.Close();
    // The order path binds no filter: the list opens empty.
    for (const char* p : {"codigo_cliente", "DATA_INICIO", "DATA_FINAL"}) q.ParamByName(p) = core::Variant();
    q.Open();
    pendente_ = true;
    origemPendente_ = origem;
    clientePendente_ = codigoCliente;
    NovoRegistro(q);
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::FormShow() {
    db::Query& q = Linha();
    if (pendente_) {
        // The new request of DadosCliente: the client and origin, the client's data, and the
        // client fixed for this request.
        pendente_ = false;
        q.FieldByName("CODIGO_CLIENTE").SetValue(core::Variant(clientePendente_));
        q.FieldByName("ORIGEM").SetValue(core::Variant(origemPendente_));
        q.FieldByName("ORIGEM_SOLICITACAO").SetValue(core::Variant(std::string(origemPendente_ == "PD" ? "Pedido Desktop" : "")));
        DBE_CodigoExit();
        B_Novo->SetEnabled(false);
        Novo1->SetEnabled(false);
        DBE_Codigo->SetEnabled(false);
        B_ProcuraCliente->SetEnabled(false);
    }
    Q_Situacao_Cliente.Close();
    ConfiguraTipoPessoa(q.FieldByName("TIPO_PESSOA").AsString());
    if (q.State() == db::DataSetState::Edit) {
        DBE_Codigo->SetEnabled(false);
        B_ProcuraCliente->SetEnabled(false);
        B_Novo->SetEnabled(false);
        Novo1->SetEnabled(false);
        // A decided request (approved or refused) is shown as it was decided.
        const std::string situacao = q.FieldByName("SITUACAO").AsString();
        if (situacao == "A" || situacao == "C") HabilitaEdicao(false);
    }
    Q_Situacao_Cliente.ParamByName("CODIGO_CLIENTE") = q.FieldByName("CODIGO_CLIENTE").Value();
    Q_Situacao_Cliente.ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO") = core::Variant();
    Q_Situacao_Cliente.Open();
    LeCamposDaLinha();
    txtSituacao->SetFontColor(q.FieldByName("INFO_SITUACAO").AsString() == "Pendente" ? QColor(Qt::red) : QColor(0, 0, 0x80));
    ExibeValoresRede();
    if (DBE_Codigo->Enabled() && DBE_Codigo->CanFocus()) DBE_Codigo->SetFocus();
    if (q.State() == db::DataSetState::Browse) DBE_CodigoExit();
    ConfiguraMascaraValorSolicitado();
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::FormClose(ui::CloseAction&) {
    DBE_Codigo->SetEnabled(true);
    B_ProcuraCliente->SetEnabled(true);
    B_ProcuraCliente->SetVisible(true);
    B_Novo->SetEnabled(true);
    Novo1->SetEnabled(true);
    HabilitaEdicao(true);
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::HabilitaEdicao(bool habilitado) {
    edtValorSolicitado->SetEnabled(habilitado);
    mmoMotivo->SetEnabled(habilitado);
    B_Grava->SetEnabled(habilitado);
    Grava1->SetEnabled(habilitado);
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::DBE_CodigoExit() {
    db::Query& q = Linha();
    if (!q.Active()) return;
    db::Query cliente("Data_Base");
    cliente.SQL().setText(limite_credito_sql::Q_Cliente);
    cliente.ParamByName("CODIGO_CLIENTE") = q.FieldByName("CODIGO_CLIENTE").Value();
    cliente.Open();
    if (q.State() == db::DataSetState::Browse) {
        q.Edit();
        LeCamposDaLinha();
    }
    const bool existe = !cliente.IsEmpty();
    for (const char* c : {"CGC", "RAZAO_SOCIAL", "NOME_FANTAZIA"})
        q.FieldByName(c).SetValue(existe ? cliente.FieldByName(c).Value() : core::Variant());
    q.FieldByName("TIPO_PESSOA").SetValue(existe ? cliente.FieldByName("TIPO_PESSOA").Value() : core::Variant());
    ConfiguraTipoPessoa(existe ? cliente.FieldByName("TIPO_PESSOA").AsString() : std::string());
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::B_ProcuraClienteClick() {
    if (DBE_Codigo->Enabled() && DBE_Codigo->CanFocus()) DBE_Codigo->SetFocus();
    core::Variant codigo;
    F_PesquisaGlobal5->Open(limite_credito_sql::PesquisaCliente, 1, codigo, "", pgWordSearch, 4, 2);
    if (codigo.isNullOrEmpty()) return;
    Linha().FieldByName("CODIGO_CLIENTE").SetValueByUser(codigo);
    DBE_CodigoExit();
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::B_GravaClick() {
    GravaCamposNaLinha();
    TF_DetailGrid5::B_GravaClick();
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::Q_Situacao_ClienteAfterOpen() {
    txtDescricaoSituacao->SetCaption(Q_Situacao_Cliente.IsEmpty() ? std::string() : Q_Situacao_Cliente.FieldByName("DESCRICAO_SITUACAO").AsString());
    for (int i = 0; i < 6; ++i) {
        const bool vazio = Q_Situacao_Cliente.IsEmpty();
        valoresCliente[i]->SetCaption(vazio ? std::string() : core::FormatFloat(kValores, Q_Situacao_Cliente.FieldByName(kSituacao[i][1]).AsFloat()));
        valoresRede[i]->SetCaption(vazio ? std::string() : core::FormatFloat(kValores, Q_Situacao_Cliente.FieldByName(kSituacao[i][2]).AsFloat()));
    }
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::ConfiguraMascaraValorSolicitado() {
    const db::Field& f = Linha().FieldByName("VALOR_SOLICITADO");
    edtValorSolicitado->SetText(f.IsNull() ? std::string() : core::FormatFloat("###,###,##0.00", f.AsFloat()));
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::ExibeValoresRede() {
    const bool rede = Q_Situacao_Cliente.Active() && !Q_Situacao_Cliente.IsEmpty() && !Q_Situacao_Cliente.FieldByName("CGC_MATRIZ").IsNull();
    lblRede->SetVisible(rede);
    for (ui::Label* l : valoresRede) l->SetVisible(rede);
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::ConfiguraTipoPessoa(const std::string& tipoPessoa) {
    if (tipoPessoa == "F") AjustaRotulosDocumento("CPF ", "Nome ", "999.999.999-99;0;_");
    if (tipoPessoa == "J") AjustaRotulosDocumento("CNPJ ", "Razão Social ", "99.999.999/9999-99;0;_");
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::AjustaRotulosDocumento(const std::string& documento, const std::string& nome,
                                                                          const std::string& mascara) {
    lblDocumento->SetCaption(documento);
    lblRazaoSocial->SetCaption(nome);
    MascaraCGC = mascara;
}

// The texts of the row into the editor's plain edits (the reason, the requested value and the
// request's situation).
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::LeCamposDaLinha() {
    db::Query& q = Linha();
    mmoMotivo->SetText(q.FieldByName("MOTIVO").AsString());
    ConfiguraMascaraValorSolicitado();
    txtSituacao->SetCaption(q.FieldByName("INFO_SITUACAO").AsString());
    const std::string quando = q.FieldByName("DATA_SITUACAO").IsNull()
                                   ? std::string()
                                   : " em " + core::FormatDateTime("dd/mm/yyyy", q.FieldByName("DATA_SITUACAO").AsDateTime());
    txtSolicitadoPor->SetCaption(q.FieldByName("USUARIO").AsString() + quando);
    txtAprovadoPor->SetCaption(q.FieldByName("USUARIO_APROVACAO").AsString());
    txtOrigem->SetCaption(q.FieldByName("ORIGEM_SOLICITACAO").AsString());
}

// What was typed goes into the row being edited (the user's change); the reason is kept to its 128 characters.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::GravaCamposNaLinha(bool recusaTextoInvalido) {
    db::Query& q = Linha();
    if (!q.Active() || !Editando(q) || !mmoMotivo->isEnabled()) return;
    const std::string motivo = QString::fromStdString(mmoMotivo->Text()).left(128).toStdString();
    if (motivo != q.FieldByName("MOTIVO").AsString()) q.FieldByName("MOTIVO").SetValueByUser(motivo.empty() ? core::Variant() : core::Variant(motivo));
    const std::string texto = TiraEspacos(edtValorSolicitado->Text());
    std::string semMilhar;
    for (char c : texto)
        if (c != '.') semMilhar += c;
    double valor = 0;
    if (texto.empty()) {
        if (!q.FieldByName("VALOR_SOLICITADO").IsNull()) q.FieldByName("VALOR_SOLICITADO").SetValueByUser(core::Variant());
    } else if (!core::TryStrToFloat(semMilhar, valor)) {
        if (!recusaTextoInvalido) return;
        // Keeping the old value would save a request the user did not make.
        ui::MessageDlg("O Limite Solicitado \"" + texto + "\" não é um valor válido. Informe um número, por exemplo 150.000,00.",
                       ui::MsgDlgType::Warning, ui::mbOK);
        if (edtValorSolicitado->CanFocus()) SetActiveControl(edtValorSolicitado);
        throw core::Abort();
    } else if (q.FieldByName("VALOR_SOLICITADO").IsNull() || q.FieldByName("VALOR_SOLICITADO").AsFloat() != valor) {
        q.FieldByName("VALOR_SOLICITADO").SetValueByUser(core::Variant(valor));
    }
    // A value taken reads as every value of the request does; a text refused above stays to be corrected.
    ConfiguraMascaraValorSolicitado();
}
