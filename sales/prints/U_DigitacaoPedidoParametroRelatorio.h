// `TF_DigitacaoPedidoParametroRelatorio`: the order print ("Impressão de Pedidos"): the orders the
// order list put under key 2 of ORVEK.CLAUSULA_IN, one block per order with its items, as the
// banded reports "Venda", "Distribuição" and the company's model B, or as the row-and-column
// text print "Venda (Matricial)" for dot-matrix printers.
//
// Files: U_DigitacaoPedidoParametroRelatorio.cpp (screen and print run),
// U_DigitacaoPedidoParametroRelatorio_Relatorios.cpp (the three banded reports),
// U_DigitacaoPedidoParametroRelatorio_Matricial.cpp (the text print),
// U_DigitacaoPedidoParametroRelatorio_Sql.cpp (statements).
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "framework/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/print/Printing.h"
#include "platform/print/RowColumnPrinter.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/ui/StdCtrls.h"

namespace pedido_impressao_sql {
extern const std::string Q_Pedidos;
extern const char* const Q_ItemPedido;
extern const char* const Q_Pedido_Impresso;
}  // namespace pedido_impressao_sql

class TF_DigitacaoPedidoParametroRelatorio : public TF_Print_Form5 {
public:
    explicit TF_DigitacaoPedidoParametroRelatorio(ui::Component* owner);
    std::string ClassName() const override { return "TF_DigitacaoPedidoParametroRelatorio"; }

    // Layouts and page formats, in the radio groups' order.
    enum Layout { kVenda = 0, kVendaMatricial = 1, kDistribuicao = 2 };
    enum Formato { kContinuo = 0, kUmPorPagina = 1, kDoisPorPagina = 2 };

    db::Query Q_Pedidos{"Data_Base"};
    db::Query Q_ItemPedido{"Data_Base"};
    db::Query Q_Pedido_Impresso{"Data_Base"};

    ui::Label* lblEmpresa;
    ui::Label* txtEmpresa;
    ui::RadioGroup* RadioGroup1;  // "Layout"
    ui::RadioGroup* RadioGroup2;  // "Formato Página"
    ui::CheckBox* CheckBox2;      // "Somente Pedidos não Impressos"

    report::Report Report1;     // Venda
    report::Report Report2;     // Distribuição
    report::Report RepModeloB;  // model B
    print::RowColumnPrinter RDprint1{"RDprint1"};

    // What the order list gives: its company line (RAZAO_SOCIAL of its Q_Empresa), its company
    // code, and the print model its company imposes ("B" or empty).
    std::string EmpresaRazaoSocial;
    double CodigoEmpresa = 0;
    std::string ModeloImpressaoPedido;

    int vQtdePedidos = 0;

    // The pages of the last banded run (printed or previewed); the text print's job stays in
    // RDprint1.Trabalho().
    std::shared_ptr<const report::Document> UltimoDocumento;

    void FormShow();
    void B_ImprimeClick(ui::Component* sender);
    void RadioGroup1Click();
    void RadioGroup2Click();

    // The text print of the orders of Q_Pedidos (row-and-column job in RDprint1).
    void ImprimeMatricial();
    // The block of the current order of Q_Pedidos at start row `s`.
    void ImprimeBlocoPedido(int s);

private:
    void MontaRelatorioVenda(report::Report& r, bool modeloB);
    void MontaRelatorioDistribuicao();
    void PreparaRelatorio(report::Report& r);
    void AbreItens(const core::Variant& pedido);
    bool PedidoTemDivergencia();
    // Runs the report to its pages and sends them on; its orders are marked printed only once
    // the pages went out: after the printer or the file took them, or when the preview's own
    // print button printed them. A failed or cancelled output marks nothing.
    void Executa(report::Report& r, bool visualizar);
    void MarcaImpressos();
    // The preview; with `marcaAoImprimir` its print button marks the run's orders once printed.
    void Mostra(std::shared_ptr<const report::Document> documento, bool marcaAoImprimir = false);
    // Sends the pages where the print dialog said; throws, nothing printed, when they did not go.
    void Imprime(const report::Document& documento);
    print::PrintSettings Ajuste() const;

    report::DataSetRowSource pedidos_{Q_Pedidos};
    report::DataSetRowSource itens_{Q_ItemPedido};
    std::set<double> impressos_;     // orders whose block a banded run laid out
    bool logoCarregado_ = false;
    bool filtroImpressos_ = false;   // "Somente Pedidos não Impressos" used once: keeps filtering
    std::optional<print::PrintChoice> escolha_;  // the print dialog's answer for the print running
};

extern TF_DigitacaoPedidoParametroRelatorio* F_DigitacaoPedidoParametroRelatorio;
