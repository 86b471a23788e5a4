// `TF_Solicita_Alteracao_Limite_Credito`: the list of credit-limit requests
// ("Solicitação de Limite de Crédito") over ORVEK_FIN.LIMITE_SOLICITACAO, with a period and a
// client filter. In order entry it is never shown: the order editor's "Solicitar &Crédito"
// creates it, files one request through its editor (`DadosCliente`) and releases it.
#pragma once
#include <string>

#include "framework/C_EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

class TF_Solicita_Alteracao_Limite_Credito_Detalhe;

namespace limite_credito_sql {
extern const char* const MainTable;
extern const char* const UPD_MainTable_Insert;
extern const char* const UPD_MainTable_Modify;
extern const char* const UPD_MainTable_Delete;
extern const char* const Q_ValidaUsuario;
extern const char* const Q_Situacao_Cliente;
extern const char* const Q_Cliente;
extern const char* const PesquisaCliente;
}  // namespace limite_credito_sql

class TF_Solicita_Alteracao_Limite_Credito : public TF_EntryGrid5 {
public:
    explicit TF_Solicita_Alteracao_Limite_Credito(ui::Component* owner);
    ~TF_Solicita_Alteracao_Limite_Credito() override;
    std::string ClassName() const override { return "TF_Solicita_Alteracao_Limite_Credito"; }

    db::Query Q_ValidaUsuario{"Data_Base"};
    ui::Label* lblPeriodo;
    ui::DateEdit* edtDataInicial;
    ui::DateEdit* edtDataFinal;
    ui::Edit* edtCliente;
    ui::SpeedButton* B_ClienteSolicitaLimite;
    ui::Label* lblCliente;
    ui::Grid* gridManutencaoCredito;

    void FormCreate();
    void FormShow();
    void MainTableAfterInsert();
    void MainTableAfterOpen();
    void B_LocalizaClick();
    void B_NovoClick();
    void edtClienteExit();
    void B_ClienteSolicitaLimiteClick();
    // False (after telling the user and closing the form) when the company's switch is off, the
    // user has no permission row, or the user may not ask for credit.
    bool ValidaPermissaoSolicitacao();

private:
    void AbreComFiltros();
    void AtribuiFiltros();
};

extern TF_Solicita_Alteracao_Limite_Credito* F_Solicita_Alteracao_Limite_Credito;

// The order editor's "Solicitar &Crédito": a request from an order ('PD') for the client
// `codigoCliente` (CODIGO_CLIENTE), filed in the editor run modally. Returns when it closed.
// The list belongs to the library's application object (to `dono` before the library started).
void SolicitaLimiteCreditoPedido(double codigoCliente, ui::Component* dono = nullptr);
