// TF_ExpedicaoNovoConsultaClienteSefaz ("Consulta Cliente Sefaz"): the registry check of a load
// list's customers before shipping. It shows one line per order in a coloured text table,
// records each lookup as a customer occurrence, blocks customers whose registration is not
// active and tells its caller, through its public fields, whether shipping must be refused
// (`bloqueado`, with the customers in `sMsg`) or some orders could not be checked
// (`qtdeNaoConsultado`, which leads to validarPedidosSemConsulta). A lookup without a definite
// answer (9) marks the order 'N' and counts it; it never passes as a success. The check runs
// once per showing of the form.
#pragma once
#include <string>

#include "frame/C_Form5.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_SEFAZ;

class TF_ExpedicaoNovoConsultaClienteSefaz : public TF_Single_Form5 {
public:
    TF_ExpedicaoNovoConsultaClienteSefaz(ui::Component* owner, std::string name = "F_ExpedicaoNovoConsultaClienteSefaz");
    std::string ClassName() const override { return "TF_ExpedicaoNovoConsultaClienteSefaz"; }

    ui::Panel* pnlTop;
    ui::Panel* pnlCenter;
    ui::Label* lblConsultandoRomaneio;
    ui::ProgressBar* barraProgressoConsulta;
    ui::RichEdit* redtResultado;

    bool bloqueado = false;
    double romaneioConsulta = 0;
    double qtdeNaoConsultado = 0;
    std::string sMsg;

    void gerenciaConsultaClienteSefaz(double romaneio);
    // True when the user may release the load list anyway and proves it in the shipping login;
    // a user without the right is told so and the caller's operation stops (silent abort).
    bool validarPedidosSemConsulta();

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void FormActivate();

    TF_SEFAZ* Sefaz() const { return F_SEFAZ_; }

private:
    void executaConsultaSefaz();
    void consultaClientesRomaneio(double romaneio);
    bool exigeConsultaSefaz(double romaneio);
    std::string situacaoBloqueioCliente(double cliente);
    void adicionaLinhaResultado(const std::string& texto, const QColor& cor, ui::FontStyle estilo = ui::FontStyle::Plain);
    void limpaResultado();

    TF_SEFAZ* F_SEFAZ_ = nullptr;
    bool consultou_ = false;
};
