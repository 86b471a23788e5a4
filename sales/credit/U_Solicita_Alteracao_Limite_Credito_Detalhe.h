// `TF_Solicita_Alteracao_Limite_Credito_Detalhe`: the editor of one credit-limit request
// ("Detalhes Solicitação de Limite de Crédito") on the current row of the request list, with
// the client's credit situation beside it. An approved request is shown read-only.
#pragma once
#include <string>

#include "framework/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Solicita_Alteracao_Limite_Credito;

class TF_Solicita_Alteracao_Limite_Credito_Detalhe : public TF_DetailGrid5 {
public:
    TF_Solicita_Alteracao_Limite_Credito_Detalhe(ui::Component* owner, TF_Solicita_Alteracao_Limite_Credito& lista);
    std::string ClassName() const override { return "TF_Solicita_Alteracao_Limite_Credito_Detalhe"; }

    db::Query Q_Situacao_Cliente{"Data_Base"};

    ui::DBEdit* DBE_Codigo;
    ui::SpeedButton* B_ProcuraCliente;
    ui::Label* lblDocumento;
    ui::DBEdit* DBE_CGC;
    ui::Label* lblRazaoSocial;
    ui::DBEdit* DBE_RazaoSocial;
    ui::DBEdit* DBE_NomeFantasia;
    ui::Edit* edtValorSolicitado;  // "Limite Solicitado", shown "###,###,##0.00"
    ui::Memo* mmoMotivo;           // "Motivo", 128 characters
    ui::GroupBox* gbSolicitacao;   // "Esta Solicitação"
    ui::Label* txtSituacao;
    ui::Label* txtSolicitadoPor;
    ui::Label* txtAprovadoPor;
    ui::Label* txtOrigem;
    ui::GroupBox* gbSituacaoCliente;  // "Situação do Cliente"
    ui::Label* txtDescricaoSituacao;
    // The six values per column: "Cliente" and "Rede", in the order of the rows.
    ui::Label* valoresCliente[6];
    ui::Label* valoresRede[6];
    ui::Label* lblRede;

    // The document edit's mask ("999.999.999-99;0;_" or "99.999.999/9999-99;0;_").
    std::string MascaraCGC = "99.999.999/9999-99;0;_";

    // The order editor's entry: a new request of origin `origem` for the client.
    void DadosCliente(const std::string& origem, double codigoCliente);

    void FormShow();
    void FormClose(ui::CloseAction& action);
    void DBE_CodigoExit();
    void B_ProcuraClienteClick();
    void B_GravaClick();
    void Q_Situacao_ClienteAfterOpen();
    void ConfiguraMascaraValorSolicitado();
    void ExibeValoresRede();
    void ConfiguraTipoPessoa(const std::string& tipoPessoa);
    void AjustaRotulosDocumento(const std::string& documento, const std::string& nome, const std::string& mascara);

private:
    db::Query& Linha();
    void LeCamposDaLinha();
    void GravaCamposNaLinha(bool recusaTextoInvalido = true);
    void HabilitaEdicao(bool habilitado);

    TF_Solicita_Alteracao_Limite_Credito& lista_;
    // The request DadosCliente asked for, filled in when the editor shows.
    bool pendente_ = false;
    std::string origemPendente_;
    double clientePendente_ = 0;
};

extern TF_Solicita_Alteracao_Limite_Credito_Detalhe* F_Solicita_Alteracao_Limite_Credito_Detalhe;
