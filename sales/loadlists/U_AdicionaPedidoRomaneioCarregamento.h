// `TF_AdicionaPedidoRomaneioCarregamento`: the load-list builder with loading order. The same
// screen as `TF_AdicionaPedidoRomaneio`; here every order's category must carry the load list's
// cost object, each include writes the loading order with the load list, a mixed Marchant
// selection is refused whole, sending keeps the sequence as built, and the screen cannot be
// closed while its load list holds orders.
#pragma once
#include "sales/loadlists/U_AdicionaPedidoRomaneio.h"

class TF_AdicionaPedidoRomaneioCarregamento : public TF_AdicionaPedidoRomaneio {
public:
    TF_AdicionaPedidoRomaneioCarregamento(ui::Component* owner, std::string name = "F_AdicionaPedidoRomaneioCarregamento");
    ~TF_AdicionaPedidoRomaneioCarregamento() override;
    std::string ClassName() const override { return "TF_AdicionaPedidoRomaneioCarregamento"; }

    // Refuses (message and false) when an order of the list has another cost object than the
    // load list.
    bool ValidaObjetoCusto(const std::vector<double>& pedidos, const std::string& romaneio);
    // Here "&Sair" also follows the load list: disabled while it holds orders.
    void Q_Pedido_RomaneioAfterOpen() override;

protected:
    const char* Tag() const override { return "/*PRG# 6544*/"; }
    std::string ModeloPedidos(bool porRegiao, bool filtroData) const override;
    std::string SqlPedidoRomaneio() const override;
    bool UsaMeusPedidos() const override { return false; }
    bool TestaFiltroPedidos() const override { return false; }
    std::pair<core::DateTime, core::DateTime> PeriodoLista() const override;
    void AdicionaSelecionados(const std::vector<double>& selecionados, const std::vector<double>& marchant, double focado) override;
    void AdicionaTodos() override;
    void IncluiPedidosRomaneio(int quantidade, int ordemCarregamento) override;
    void PassosEnvio() override;
    void FechaTela(ui::CloseAction& action) override;
    std::string PesoRomaneio() override;
    void AposAbrirRomaneio() override { existe_romaneio = true; }
    bool RecusaRemoverFaturado() const override { return false; }
};

extern TF_AdicionaPedidoRomaneioCarregamento* F_AdicionaPedidoRomaneioCarregamento;
