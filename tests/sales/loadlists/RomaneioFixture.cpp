#include "RomaneioFixture.h"

#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "sales/loadlists/U_DigitacaoPedidoSelecionaRomaneio.h"
#include "platform/core/DateTime.h"
#include "platform/db/oracle/EmbeddedDriver.h"

namespace romaneiotest {

void RomaneioTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    // 2026-03-18 10:30; the demo's waiting orders are of February.
    clock = std::make_unique<core::ScopedClock>(std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 18, 10, 30, 0)));
    server::DatabaseOptions options;
    options.path = dir.filePath("orvek.db").toStdString();
    server = server::Database::Create(options);
    database = std::make_unique<db::Database>("Data_Base");
    database->DriverName = "embedded";
    for (const auto& [name, value] : server->params("VENDAS01")) database->Params.add(name + "=" + value);
    database->Open();
    app.OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
    script = std::make_unique<testsupport::DialogScript>();
    servico = std::make_unique<ui::ScopedDialogService>(*script);
    exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 0");
    F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    lista = ui::CreateForm<TF_DigitacaoPedido>(&app);
    F_DigitacaoPedido = lista;
    lista->Show();
}

void RomaneioTest::TearDown() {
    if (tela) tela->Free();
    tela = nullptr;
    if (lista) lista->Free();
    lista = nullptr;
    F_DigitacaoPedido = nullptr;
    if (F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
    F_PesquisaGlobal5 = nullptr;
    servico.reset();
    script.reset();
    database.reset();
    server.reset();
    clock.reset();
}

core::Variant RomaneioTest::scalar(const std::string& sql) {
    db::Query q("Data_Base");
    q.SQL().add(sql);
    q.Open();
    return q.IsEmpty() ? core::Variant() : q.Fields(0).Value();
}

std::string RomaneioTest::linhas(const std::string& sql) {
    db::Query q("Data_Base");
    q.SQL().add(sql);
    q.Open();
    std::string out;
    for (; !q.Eof(); q.Next()) {
        std::string linha;
        for (int i = 0; i < q.FieldCount(); ++i) linha += (i ? " " : "") + q.Fields(i).AsString();
        out += (out.empty() ? "" : ",") + linha;
    }
    return out;
}

void RomaneioTest::ListaMesPassado() {
    lista->ComboCampo->SetItemIndex(0);
    lista->Word_Search->SetText("");
    // A chosen period: the builder with loading order reads the list's two date edits.
    lista->ComboPeriodo->SetItemIndex(6);
    lista->ComboPeriodoCloseUp();
    lista->Data->SetText("01/02/2026");
    lista->DataFinal->SetText("28/02/2026");
    lista->B_Localiza->Click();
}

TF_AdicionaPedidoRomaneio* RomaneioTest::AbreMontagem(bool comOrdem) {
    ListaMesPassado();
    LimpaClausulaIn(2);
    if (comOrdem) {
        F_AdicionaPedidoRomaneioCarregamento = ui::CreateForm<TF_AdicionaPedidoRomaneioCarregamento>(lista);
        tela = F_AdicionaPedidoRomaneioCarregamento;
    } else {
        F_AdicionaPedidoRomaneio = ui::CreateForm<TF_AdicionaPedidoRomaneio>(lista);
        tela = F_AdicionaPedidoRomaneio;
    }
    tela->vFiltro_digitacao_pedido = lista->vFiltro_digitacao_pedido;
    tela->Show();
    return tela;
}

void RomaneioTest::Seleciona(ui::Grid* grid, const std::vector<double>& chaves) {
    grid->ClearSelection();
    bool primeira = true;
    for (double chave : chaves)
        for (int r = 0; r < grid->RowCount(); ++r)
            if (grid->Value(r, "SEQUENCIAL_PEDIDO").toDouble() == chave) {
                if (primeira) grid->SetFocusedRow(r);
                primeira = false;
                grid->SelectRow(r);
            }
}

std::vector<std::string> RomaneioTest::Candidatos() {
    std::vector<std::string> out;
    if (!tela->Q_Pedidos.Active()) return out;
    for (int r = 0; r < tela->grid_Pedidos->RowCount(); ++r) out.push_back(tela->grid_Pedidos->Value(r, "NUMERO_PEDIDO").toString());
    return out;
}

std::vector<std::string> RomaneioTest::NoRomaneio() {
    std::vector<std::string> out;
    if (!tela->Q_Pedido_Romaneio.Active()) return out;
    for (int r = 0; r < tela->grid_Romaneio->RowCount(); ++r)
        out.push_back(tela->grid_Romaneio->Value(r, "NUMERO_PEDIDO").toString() + ":" + tela->grid_Romaneio->Value(r, "ORDEM_CARREGAMENTO").toString());
    return out;
}

void RomaneioTest::OutraSessao(const std::string& sql) {
    auto outra = server->connect("ORVEK");
    db::oracle::Binds b;
    outra->engine().run(sql, b);
}

void RomaneioTest::EscolheNoPicker(int romaneio) {
    script->Modal("F_PesquisaGlobal5", [romaneio](ui::Form& f) {
        auto& p = dynamic_cast<TF_PesquisaGlobal5&>(f);
        p.Query.Locate("Romaneio", core::Variant(romaneio));
        p.B_OK->Click();
        return ui::mrNone;
    });
}

void RomaneioTest::EscolheRomaneioExistente(int romaneio) {
    script->Modal("F_DigitacaoPedidoSelecionaRomaneio", [romaneio](ui::Form& f) {
        auto& seletor = dynamic_cast<TF_DigitacaoPedidoSelecionaRomaneio&>(f);
        seletor.NumEdit1->SetValue(romaneio);
        seletor.B_Sair->Click();
        return ui::mrNone;
    });
}

}  // namespace romaneiotest
