// The host's certificate forms as the print layouts of DiziviRador see them: the order-based
// `TF_CertificadoInspecao` ("Certificado de Inspeção") and the stand-alone
// `TF_CertificadoInspecaoAvulsa` ("Certificado Inspeção Avulsa"). Their components and public
// fields are the agreement between the host and the plug-in: the host builds and fills the
// form, prepares its datasets and opens the print job; a print export receives the address of
// the host's variable that holds the form and reads and writes it through that address.
//
// The host owns every string field; the plug-in assigns them (a copy into the host's string)
// and never keeps one beyond the call.
//
// The methods under "carried by the plug-in" are defined in DiziviRador's printing subsystem:
// the host never calls them, the layouts run them on the live form.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/NumEdit.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/print/RowColumnPrinter.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

class TF_CertificadoInspecao : public ui::Form {
public:
    // `databaseName`: the host's session database the datasets run on.
    TF_CertificadoInspecao(ui::Component* owner, const std::string& databaseName);
    ~TF_CertificadoInspecao() override;

    // ---- components ----
    db::Query* Q_Relatorio;               // item rows of the print, one per invoice line
    db::Query* Q_Empresa;                 // the chosen company: CIDADE, NOME_EMPRESA
    db::Query* Q_Verifica_Imprime_Dados;  // IMPRIME_DADOS_CERTIFICADO, SOMA_FRETE_NOTA
    db::Query* Q_SIF;                     // SIF numbers of the print's orders
    db::Query* Q_Pedidos;                 // orders of the print: SEQUENCIAL_PEDIDO, OBSERVACAO_CERTIFICADO
    db::DataSource* DS_Pedidos;
    ui::Grid* DBGrid2;                    // Q_Pedidos, multi-selection
    print::RowColumnPrinter* RDprint1;    // stored: 44 lines, 136 columns, 6 lpi, 17 cpi
    print::RowColumnPrinter* RDprint2;    // stored: 50 lines, 92 columns, 6 lpi, 10 cpi
    ui::RadioGroup* AdrockRadioGroup1;    // "Guia de Trânsito", "Certificado Sanitário", "Certificado Adicional"
    ui::Edit* edSerie;
    ui::Edit* edGrau1;
    ui::Edit* edGrau2;
    TNumEdit* edVias;
    TNumEdit* edNumeroDocumento;          // "Número Documento": the number the lots are stamped with
    ui::Edit* edit_notas;
    ui::Edit* edit_consignatario;
    ui::Edit* edit_destino;
    ui::Edit* edit_embarcador;
    ui::Edit* edit_remetente;
    ui::DateEdit* edit_data_emissao;      // its date is 0 while nothing was typed
    ui::TimeEdit* AdrockDateTimeEdit3;    // "Hora Lacre"
    ui::CheckBox* CheckBox1;              // "Imprime Data de Validade"
    ui::CheckBox* CheckBox2;              // "Com Desdobramento de Transferência"
    ui::Edit* edtPontoEmbarque;
    ui::Edit* edtMarca;
    ui::Edit* edtEstabelecimentoOrigem;
    ui::Edit* edtRemetente;
    ui::Edit* edtEmbarcador;
    ui::Edit* EdtSIF;
    ui::Memo* Memo1;                      // "Observações Corpo"
    ui::Edit* edObsGeral;                 // "Observação Geral"
    ui::Memo* DBMemo1;                    // OBSERVACAO_CERTIFICADO of the current order

    // ---- public fields, in their declared order ----
    int DeslocamentoColuna = 0;
    bool Diversos = false;
    bool DiversosVerificado = false;
    std::string ConsignatarioAnterior;
    std::string ConsignatarioAtual;
    std::string DestinoAnterior;
    std::string DestinoAtual;
    double QuantidadeRodape = 0;
    double PesoRodape = 0;
    std::string ConsignatarioSalvo;
    std::string DestinoSalvo;
    double QuantidadeAcumulada = 0;
    double PesoAcumulado = 0;
    int NumeroDocumento = 0;
    int QuantidadePedidos = 0;
    bool OpcaoModeloGuia = false;

    // ---- the host's side ----
    // Everything a print export expects: the orders under key 0 of ORVEK.CLAUSULA_IN (committed
    // unless the session holds a transaction), Q_Relatorio on its first row, Q_Empresa and
    // Q_Verifica_Imprime_Dados on `empresa`, Q_Pedidos on the orders (all selected in DBGrid2),
    // Q_SIF, the fields reset for a new print (DiversosVerificado False, the number), and both
    // print components sized wide enough for every layout.
    // `numeroDocumento` 0 leaves the number to the host's own proposal (ProximoNumeroDocumento).
    void PreparaImpressao(const std::vector<int>& pedidos, int empresa, int numeroDocumento = 0);
    // The next document number of the kind chosen in AdrockRadioGroup1: one past the highest
    // a lot was stamped with, so a new print never takes over an earlier one's marks.
    int ProximoNumeroDocumento() const;
    // Opens the job on the component the layout prints on (1 or 2).
    print::RowColumnPrinter& AbreImpressao(int componente);

    // A lot a layout stamped, with the document kind ("C" or "G") and number.
    struct Carimbo {
        double lote;
        std::string tipo;
        int numero;
    };
    // Set by the host: the layouts' stamps are only noted here (the lots they name read at that
    // moment), and the host writes them once the output exists, so nothing waits uncommitted
    // while the preview or the print dialog is on screen. Unset, a stamp is written at once.
    bool AdiaCarimbos = false;
    std::vector<Carimbo> Carimbos;

    // ---- carried by the plug-in ----
    void VerificaDiversos();
    std::string RetiraQuebraLinha(const std::string& Texto);
    void ImprimirRodapeCertificadoEskaro();
    // The transit guides' page frames: the lower block of one page; they start no page.
    void ImprimirRodapeGuiaHosmar();
    void ImprimirRodapeGuiaEskaro();
    void ImprimirRodapeGuiaSemFrete();
    void ImprimirRodapeGuiaGaltera();

private:
    std::vector<std::unique_ptr<db::Query>> queries_;
    std::unique_ptr<db::DataSource> dsPedidos_;
    std::unique_ptr<print::RowColumnPrinter> rdprint1_, rdprint2_;
    std::string database_;
};

class TF_CertificadoInspecaoAvulsa : public ui::Form {
public:
    struct ItemAvulso {
        std::string descricao;
        double peso = 0;
        double volume = 0;
        std::string natureza;
    };

    TF_CertificadoInspecaoAvulsa(ui::Component* owner, const std::string& databaseName);
    ~TF_CertificadoInspecaoAvulsa() override;

    db::Query* Q_Certificado_Avulsa;  // typed items: DESCRICAO, PESO, VOLUME, NATUREZA
    db::Query* Q_Empresa;             // DESCRICAO_CIDADE
    print::RowColumnPrinter* RDprint1;
    ui::Edit* Edit2;   // "Consignatário:"
    ui::Edit* Edit3;   // "Meio de Transporte:"
    ui::Edit* Edit4;   // "Destino:"
    ui::Edit* Edit5;   // "Hora de Lacração do veículo:"
    ui::Edit* Edit6;   // "Nº dop Lacre:"
    ui::Edit* Edit7;   // "Quantidade de via(s):"
    ui::Edit* Edit8;   // "Nota Fiscal Nº "
    ui::Edit* Edit9;   // "Série"
    ui::Edit* Edit10;  // "Graus" (number)
    ui::Edit* Edit11;  // "Graus" (word)
    ui::Edit* Edit12;  // "Ponto de Embarque:"
    ui::Edit* Edit13;  // "Remetente:"
    ui::Edit* Edit14;  // "Estabelecimento de Origem:"
    ui::Edit* Edit15;  // "Embarcador:"
    ui::Memo* Memo1;   // "Observação"

    // The host's side: the typed items into Q_Certificado_Avulsa (values bound, never spliced),
    // Q_Empresa on the company, RDprint1 sized for the layout.
    void PreparaImpressao(const std::vector<ItemAvulso>& itens, int empresa);
    print::RowColumnPrinter& AbreImpressao();

    // Carried by the plug-in.
    std::string RetiraQuebraLinha(const std::string& Texto);

private:
    std::vector<std::unique_ptr<db::Query>> queries_;
    std::unique_ptr<print::RowColumnPrinter> rdprint1_;
    std::string database_;
};
