// The stock inquiry through its screen on the demo database.
#include "EstoqueFixture.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/core/DateTime.h"
#include "platform/ui/ScriptedDialogs.h"
#include "stock/TcxGridStatus.h"
#include "stock/U_ConsultaPedidosDetalheCliente.h"

namespace {

using estoquefixture::Estoque;

TEST_F(Estoque, ShowingOpensThePhysicalBasisOnEveryWarehouseOfTheCompany) {
    TF_ConsultaEstoqueVendas& f = Abre();
    EXPECT_EQ(f.Caption(), "Consulta de Estoque");
    EXPECT_EQ(f.Memo1->Lines(), (std::vector<std::string>{"1", "2", "3", "5"}));
    EXPECT_EQ(f.RG_BaseEstoque->ItemIndex(), 0);
    EXPECT_DOUBLE_EQ(f.cxDataEntrega->Date().value, core::DateOf(core::Now()).value + 30);
    // Main products of the user's company with stock or reservations; the by-product (3007)
    // and the other plant's product (3008) are not listed.
    EXPECT_EQ(Produtos(), (std::vector<std::string>{"3003", "3004", "3001", "3002", "3005", "3006"}));
    EXPECT_EQ(BandasVisiveis(), (std::vector<bool>{true, true, true, true, true, false, true, false, false, false, false, true}));
    EXPECT_TRUE(f.B_Imprimir->Visible());
    EXPECT_TRUE(f.b_AtualizarEstoque->Visible()) << "ESTOQUE_AUTOMATICO = 1 on the physical basis";
    EXPECT_FALSE(f.Pn_Filtro->Visible());
    EXPECT_FALSE(f.Pnl_Campanha->Visible()) << "only the row \"Nenhuma\"";
    EXPECT_FALSE(f.DBTVConsultaDetalhe->Bands(3)->Visible()) << "company 1 cuts no orders automatically";
    EXPECT_EQ(f.lbl_ultimaAtualizacaoJob->Caption(), core::DateTimeToStr(core::DateOf(core::Now()) + 0.25));
    EXPECT_FALSE(f.B_DetalhePedido->Enabled());
}

TEST_F(Estoque, TheQuotaBasisShowsItsBandsAndIsKeptForTheUser) {
    TF_ConsultaEstoqueVendas& f = Abre();
    f.RG_BaseEstoque->SetItemIndex(1);
    EXPECT_EQ(value("SELECT BASE_ESTOQUE_COMERCIAL FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = 'VENDAS01'").toString(), "C");
    EXPECT_EQ(BandasVisiveis(), (std::vector<bool>{true, false, false, false, false, false, false, true, true, true, true, true}));
    EXPECT_FALSE(f.B_Imprimir->Visible());
    EXPECT_FALSE(f.PnlDataEntrega->Visible());
    EXPECT_TRUE(f.DBTVConsultaDetalhe->ColumnByFieldName("USUARIO_DIGITACAO")->Visible());
    EXPECT_EQ(Produtos(), (std::vector<std::string>{"3003", "3001", "3006"}));
    FocaProduto("3001");
    EXPECT_EQ(f.Q_Consulta.FieldByName("COTA_CAIXA").AsFloat(), 100);
    EXPECT_EQ(f.Q_Consulta.FieldByName("COTA_CAIXA_VENDA").AsFloat(), 50);
    EXPECT_EQ(f.Q_Consulta.FieldByName("COTA_CAIXA_DISPONIVEL").AsFloat(), 50);
    ASSERT_EQ(f.Q_ConsultaDetalhe.RecordCount(), 1) << "the item sold against the quota";
    EXPECT_EQ(f.Q_ConsultaDetalhe.FieldByName("NUMERO_PEDIDO").AsInteger(), 1003);

    // Reopening reads the basis back; switching back stores "F".
    f.Free();
    form_ = nullptr;
    TF_ConsultaEstoqueVendas& g = Abre();
    EXPECT_EQ(g.RG_BaseEstoque->ItemIndex(), 1);
    g.RG_BaseEstoque->SetItemIndex(0);
    EXPECT_EQ(value("SELECT BASE_ESTOQUE_COMERCIAL FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = 'VENDAS01'").toString(), "F");
    EXPECT_EQ(Produtos().size(), 6u);
}

TEST_F(Estoque, TheSearchListsTheChosenWarehousesOnce) {
    TF_ConsultaEstoqueVendas& f = Abre();
    struct Caso {
        std::vector<std::string> memo;
        std::vector<double> chave1;
        std::vector<std::string> produtos;
        const char* porque;
    } casos[] = {
        {{"3"}, {3}, {"3003", "3004", "3001", "3002", "3005"}, "reserved products show whatever the warehouse"},
        {{"1", " 1 ", "", "99"}, {1}, {"3003", "3004", "3001", "3002", "3005", "3006"}, "a repeated or unknown code goes in once or not at all"},
        {{}, {0}, {"3003", "3004", "3001", "3002", "3005"}, "an empty memo searches warehouse 0"},
    };
    for (const Caso& c : casos) {
        f.Memo1->SetLines(c.memo);
        f.B_Localiza->click();
        std::vector<double> chave;
        db::Query q("Data_Base");
        q.SQL().setText("SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
        q.Open();
        for (; !q.Eof(); q.Next()) chave.push_back(q.Fields(0).AsFloat());
        EXPECT_EQ(chave, c.chave1) << c.porque;
        EXPECT_EQ(Produtos(), c.produtos) << c.porque;
    }
    f.Memo1->SetLines({"1", "abc"});
    EXPECT_THROW(f.B_LocalizaClick(), std::exception) << "a line that is not a number stops the search";
}

TEST_F(Estoque, AWarehouseLineThatIsNoNumberIsToldInPortugueseNamingTheBox) {
    TF_ConsultaEstoqueVendas& f = Abre();
    for (const char* linha : {"abc", "1.5", "99999999999999999999"}) {
        f.Memo1->SetLines({"1", linha});
        try {
            f.B_LocalizaClick();
            ADD_FAILURE() << linha << ": no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Código Almoxarifado: '") + linha + "' não é um número inteiro válido.");
        }
        f.Memo1->SetLines({linha});
        try {
            f.b_AlmoxarifadoClick();
            ADD_FAILURE() << linha << ": no error from the lookup";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("Código Almoxarifado"), std::string::npos) << e.what();
        }
    }
}

TEST_F(Estoque, TypingAWarehouseClearsTodosForGood) {
    TF_ConsultaEstoqueVendas& f = Abre();
    f.LbAlmoxarifado->SetCaption("<Todos>");
    f.Memo1->SetText("0");
    EXPECT_EQ(f.LbAlmoxarifado->Caption(), "<Todos>");
    f.Memo1->SetText("2");
    EXPECT_EQ(f.LbAlmoxarifado->Caption(), "");
    f.Memo1->SetText("");
    EXPECT_EQ(f.LbAlmoxarifado->Caption(), "");
}

TEST_F(Estoque, TheOrderViewFollowsTheFocusedProduct) {
    TF_ConsultaEstoqueVendas& f = Abre();
    FocaProduto("3001");
    // Orders due by the delivery date: 1001 (in 3 days) and 1003 (today); 1006 is only
    // reserved and never counts.
    EXPECT_EQ(f.Q_ConsultaDetalhe.RecordCount(), 2);
    FocaProduto("3004");
    ASSERT_EQ(f.Q_ConsultaDetalhe.RecordCount(), 1);
    EXPECT_EQ(f.Q_ConsultaDetalhe.FieldByName("QUANTIDADE_PEDIDO_CAIXA").AsFloat(), 1) << "weight without volumes shows 1";
    EXPECT_TRUE(f.Q_ConsultaDetalhe.FieldByName("PESO_CORTE_NULO").IsNull()) << "no cut: an empty cell";
    FocaProduto("3003");
    ASSERT_EQ(f.Q_ConsultaDetalhe.RecordCount(), 1);
    EXPECT_EQ(f.Q_ConsultaDetalhe.FieldByName("PESO_CORTE_NULO").AsFloat(), 25);
    EXPECT_EQ(f.Q_ConsultaDetalhe.FieldByName("QTDE_CORTE_NULO").AsFloat(), 1);
    EXPECT_EQ(f.Q_ConsultaDetalhe.FieldByName("SITUACAO").AsString(), "Aprovado");
    EXPECT_EQ(f.DBTVConsultaDetalhe->CellText(0, f.DBTVConsultaDetalhe->ColumnByFieldName("DATA_ENTREGA")),
              core::FormatDateTime("dd/mm/yyyy", core::DateOf(core::Now()) + 3));

    f.cxDataEntrega->SetDate(core::DateOf(core::Now()) + 90);
    f.B_Localiza->click();
    FocaProduto("3001");
    EXPECT_EQ(f.Q_ConsultaDetalhe.RecordCount(), 2);
    EXPECT_EQ(f.Q_Consulta.FieldByName("PEDIDO_CAIXA").AsFloat(), 80);
}

TEST_F(Estoque, AKeyReleaseRefreshesTheRowWithItsOwnProductsFigures) {
    TF_ConsultaEstoqueVendas& f = Abre();
    const char* campos[] = {"ESTOQUE_PESO", "ESTOQUE_CAIXA", "PEDIDO_PESO", "DISPONIVEL_PESO"};
    FocaProduto("3001");
    ASSERT_FALSE(f.Q_ConsultaDetalhe.IsEmpty());
    std::vector<double> proprios;
    for (const char* c : campos) proprios.push_back(f.Q_Consulta.FieldByName(c).AsFloat());
    // A stale ordered figure makes the key release read the row's balances again.
    f.Q_Consulta.Edit();
    f.Q_Consulta.FieldByName("PEDIDO_CAIXA") = core::Variant(999);
    f.Q_Consulta.Post();
    f.DBTVConsultaKeyUp();
    for (std::size_t i = 0; i < std::size(campos); ++i)
        EXPECT_EQ(f.Q_Consulta.FieldByName(campos[i]).AsFloat(), proprios[i]) << campos[i] << " of product 3001 alone";
}

TEST_F(Estoque, BalancesAreColouredByTheirSign) {
    TF_ConsultaEstoqueVendas& f = Abre();
    struct Caso {
        const char* produto;
        const char* campo;
        QColor fonte;
        const char* porque;
    } casos[] = {
        {"3004", "DISPONIVEL_PESO_PRODUCAO", Qt::red, "a negative available shows in red"},
        {"3001", "DISPONIVEL_PESO_PRODUCAO", Qt::black, "a positive one in black"},
        {"3004", "PEDIDO_CAIXA", Qt::white, "a zero ordered shows no digits"},
        {"3001", "PEDIDO_CAIXA", Qt::black, "ordered volumes in black"},
    };
    for (const Caso& c : casos) {
        FocaProduto(c.produto);
        ui::GridCell cell;
        cell.row = f.Q_Consulta.RecNo() - 1;
        cell.column = f.DBTVConsulta->ColumnByFieldName(c.campo);
        cell.value = f.Q_Consulta.FieldByName(c.campo).Value();
        f.DBTVConsultaStylesGetContentStyle(cell);
        EXPECT_EQ(cell.fontColor, c.fonte) << c.porque;
        EXPECT_EQ(cell.background, QColor(196, 196, 255)) << c.porque;
    }
}

TEST_F(Estoque, TheGridStateIsKeptAcrossASearch) {
    TF_ConsultaEstoqueVendas& f = Abre();
    ui::Grid& g = *f.DBTVConsulta;
    FocaProduto("3002");
    const int focado = f.Q_Consulta.RecNo() - 1;
    g.ClearSelection();
    g.SelectRow(focado);
    // A new product arrives and moves the rows: the state follows the keys.
    run("INSERT INTO ORVEK_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO, PRINCIPAL, "
        "CODIGO_UNIDADE_PESO, PESO_LIQUIDO, SEQUENCIAL_LINHA) VALUES (109, 2999, 101, 'Cupim bovino', 1, 'KG', 10, 1)");
    run("INSERT INTO ORVEK_MAT.SALDO_ESTOQUE (CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, QUANTIDADE_ESTOQUE, PESO_ESTOQUE) VALUES (1, 109, 5, 50)");
    f.B_Localiza->click();
    ASSERT_EQ(Produtos().size(), 7u);
    EXPECT_EQ(f.Q_Consulta.FieldByName("CODIGO_PRODUTO").AsString(), "3002") << "focus kept";
    ASSERT_EQ(g.SelectedRows().size(), 1u);
    EXPECT_EQ(g.Value(g.SelectedRows()[0], "CODIGO_PRODUTO").toString(), "3002") << "selection kept";
    for (int i = 0; i < g.ViewRowCount(); ++i)
        if (g.ViewRow(i).kind == ui::GridRowKind::Group) { EXPECT_TRUE(g.ViewRow(i).expanded) << "the search ends fully expanded"; }
}

TEST_F(Estoque, TheStateKeeperRestoresCollapsedGroupsAndSkipsVanishedRows) {
    TF_ConsultaEstoqueVendas& f = Abre();
    ui::Grid& g = *f.DBTVConsulta;
    // Collapse the family "Miúdos".
    for (int i = 0; i < g.ViewRowCount(); ++i)
        if (g.ViewRow(i).kind == ui::GridRowKind::Group && g.ViewRow(i).level == 0 &&
            g.Value(g.ViewRow(i).record, "DESCRICAO_FAMILIA").toString() == "Miúdos")
            g.Collapse(i);
    FocaProduto("3005");
    TcxGridStatus estado(g);
    EXPECT_EQ(estado.SelStartItem, -1);
    run("DELETE FROM ORVEK_VEN.ESTOQUE_RESERVADO WHERE SEQUENCIAL_PRODUTO_PRINCIPAL = 105");
    run("DELETE FROM ORVEK_MAT.SALDO_ESTOQUE WHERE SEQUENCIAL_PRODUTO = 105");
    f.Q_Consulta.Close();
    f.Q_Consulta.Open();
    estado.Restore(g);
    const std::vector<std::string> produtos = Produtos();
    EXPECT_EQ(std::find(produtos.begin(), produtos.end(), "3005"), produtos.end());
    bool algumFechado = false;
    for (int i = 0; i < g.ViewRowCount(); ++i)
        if (g.ViewRow(i).kind == ui::GridRowKind::Group && !g.ViewRow(i).expanded) algumFechado = true;
    EXPECT_FALSE(algumFechado) << "the gone family is skipped; the others are open as saved";
}

TEST_F(Estoque, TheStockJobReportsSuccessAndFailure) {
    TF_ConsultaEstoqueVendas& f = Abre();
    run("UPDATE DBA_JOBS SET LAST_DATE = NULL");
    {
        testsupport::DialogScript script;
        script.Answer("Deseja executar o processo de atualização do estoque?", ui::mrYes)
            .Answer("Procedimento de atualização do Estoque concluído.", ui::mrOk);
        f.b_AtualizarEstoque->click();
        EXPECT_EQ(script.Last().title, ".:: Advertência ::.");
        EXPECT_EQ(script.Last().type, ui::MsgDlgType::Information);
    }
    EXPECT_FALSE(value("SELECT LAST_DATE FROM DBA_JOBS WHERE JOB = 41").isNull()) << "the job ran";
    EXPECT_NE(f.lbl_ultimaAtualizacaoJob->Caption(), "") << "the label shows the new run";
    struct Caso {
        const char* falha;
        const char* porque;
    } casos[] = {
        {"UPDATE DBA_JOBS SET BROKEN = 'Y'", "a failing job"},
        {"DELETE FROM DBA_JOBS", "a missing job"},
    };
    for (const Caso& c : casos) {
        run(c.falha);
        testsupport::DialogScript script;
        script.Answer(ui::mrYes).Answer("Ocorreu algum erro na atualização do Estoque.", ui::mrOk);
        f.b_AtualizarEstoque->click();
        EXPECT_EQ(script.Last().type, ui::MsgDlgType::Error) << c.porque;
        EXPECT_EQ(script.Shown().size(), 2u) << c.porque << ": never shown as concluded";
    }
    EXPECT_EQ(f.lbl_ultimaAtualizacaoJob->Caption(), "") << "no job, no date";
}

// Ticks the timer whenever a message box shows, as a timer would while the box waits.
class DialogoComTimer : public testsupport::DialogScript {
public:
    explicit DialogoComTimer(TF_ConsultaEstoqueVendas& f) : f_(f) {}
    int Message(const ui::MessageRequest& r) override {
        f_.TimerAtualiacaoAuto->Fire();
        return DialogScript::Message(r);
    }

private:
    TF_ConsultaEstoqueVendas& f_;
};

TEST_F(Estoque, TheTimerSearchesOnlyWhenNoHandlerRuns) {
    TF_ConsultaEstoqueVendas& f = Abre();
    int buscas = 0;
    f.Q_Consulta.BeforeOpen = [&](db::DataSet&) { ++buscas; };
    f.B_LigaTimer->SetChecked(true);
    EXPECT_TRUE(f.TimerAtualiacaoAuto->Enabled());
    EXPECT_EQ(f.TimerAtualiacaoAuto->Interval(), 45000);
    EXPECT_EQ(f.lblAtualizacaoAutomatica->Caption(), "Ativada de 1 em 1 minuto");
    {
        DialogoComTimer script(f);
        script.Answer("Deseja executar o processo de atualização do estoque?", ui::mrNo);
        f.b_AtualizarEstoque->click();
    }
    EXPECT_EQ(buscas, 0) << "a tick under the confirmation box waits";
    f.TimerAtualiacaoAuto->Fire();
    EXPECT_EQ(buscas, 1);
    f.Memo1->SetLines({"4"});  // another plant's warehouse: nothing to list
    run("DELETE FROM ORVEK_VEN.ESTOQUE_RESERVADO");
    f.B_Localiza->click();
    ASSERT_TRUE(f.Q_Consulta.IsEmpty());
    buscas = 0;
    f.TimerAtualiacaoAuto->Fire();
    EXPECT_EQ(buscas, 0) << "an empty result is not refreshed";
    f.B_LigaTimer->SetChecked(false);
    EXPECT_FALSE(f.TimerAtualiacaoAuto->Enabled());
    EXPECT_EQ(f.lblAtualizacaoAutomatica->Caption(), "Desativada");
}

TEST_F(Estoque, AClickOnTheCustomerShowsItsContactData) {
    TF_ConsultaEstoqueVendas& f = Abre();
    FocaProduto("3004");
    ASSERT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1002})));
    testsupport::DialogScript script;
    std::vector<std::string> campos;
    script.Modal("F_ConsultaPedidosDetalheCliente", [&](ui::Form& d) {
        EXPECT_EQ(d.Caption(), "Detalhes do Cliente");
        for (ui::DBEdit* e : static_cast<TF_ConsultaPedidosDetalheCliente&>(d).Campos) campos.push_back(e->Text());
        return ui::mrOk;
    });
    f.DBTVConsultaDetalheRAZAO_SOCIAL_CLIENTEPropertiesStartClick();
    EXPECT_EQ(campos, (std::vector<std::string>{"Jorge Nunes", "", "Rua Barão do Rio Branco 88", "Jundiaí", "Anápolis",
                                                "GO", "75000-000", "(62) 3324-1010", ""}));
}

}  // namespace

namespace {

using estoquefixture::Estoque;

TEST_F(Estoque, TheRegionOrSectorFilterFollowsTheCompanysSegmentation) {
    struct Caso {
        const char* segmentar;
        bool painel;
        const char* rotulo;
        double codigo;
        const char* descricao;
        const char* mensagem;
    } casos[] = {
        {"R", true, "Região Venda", 2, "Sudeste", nullptr},
        {"R", true, "Região Venda", 77, "", "Região de Venda Inválida !"},
        {"S", true, "Setor Venda", 1, "Capital", nullptr},
        {"S", true, "Setor Venda", 9, "", "Setor de Venda Inválido !"},
        {"S", true, "Setor Venda", 0, "< Todas >", nullptr},
        {"P", false, "Setor Venda", 0, "< Todas >", nullptr},
    };
    for (const Caso& c : casos) {
        run(std::string("UPDATE ORVEK_VEN.PARAMETROS SET COTA_ESTOQUE_SEGMENTAR = '") + c.segmentar + "' WHERE CODIGO_EMPRESA = 1");
        TF_ConsultaEstoqueVendas& f = Abre();
        f.RG_BaseEstoque->SetItemIndex(1);
        EXPECT_EQ(f.Pnl_Regiao->Visible(), c.painel) << c.segmentar;
        EXPECT_EQ(f.Pn_Filtro->Visible(), c.painel) << c.segmentar;
        EXPECT_EQ(f.Lbl_Regiao->Caption(), c.rotulo) << c.segmentar;
        f.NumEdit1->SetValue(c.codigo);
        {
            testsupport::DialogScript script;
            if (c.mensagem) script.Answer(c.mensagem, ui::mrOk);
            f.NumEdit1Exit();
        }
        EXPECT_EQ(f.l_DescVenda->Caption(), c.descricao) << c.segmentar << " " << c.codigo;
        f.Free();
        form_ = nullptr;
    }
}

TEST_F(Estoque, ACampaignShowsItsChoiceAndItsBand) {
    run("INSERT INTO ORVEK_VEN.CAMPANHA_FIFO (ID_CAMPANHA_FIFO, ID_FAIXA_FIFO, CODIGO_EMPRESA, DESCRICAO, DATA_VIGENCIA_INICIAL, "
        "DATA_VIGENCIA_FINAL) VALUES (7, 1, 1, 'Queima de costela', TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) + 1)");
    TF_ConsultaEstoqueVendas& f = Abre();
    EXPECT_EQ(f.QR_CampanhaFIFO.RecordCount(), 2);
    f.QR_CampanhaFIFO.Last();
    EXPECT_EQ(f.QR_CampanhaFIFO.FieldByName("DESCRICAO").AsString(), "(7) Queima de costela");
    EXPECT_TRUE(f.Pnl_Campanha->Visible());
    EXPECT_TRUE(f.DBTVConsulta->Bands(8)->Visible()) << "shown at opening whatever the basis";
    EXPECT_EQ(f.DBLkCB_Campanha->KeyValue().toInt64(), 0) << "\"Nenhuma\" chosen";
    f.RG_BaseEstoque->SetItemIndex(1);
    EXPECT_TRUE(f.Pn_Filtro->Visible());
    EXPECT_EQ(Produtos().size(), 3u) << "no campaign: the quota headers without one";
    f.DBLkCB_Campanha->SetKeyValue(core::Variant(std::int64_t{7}));
    f.B_Localiza->click();
    EXPECT_TRUE(Produtos().empty()) << "the campaign has no quota of its own";
}

TEST_F(Estoque, AUserWithoutEmployeeRowOrCompanyParametersStillSearches) {
    run("DELETE FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = 'VENDAS01'");
    run("DELETE FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    TF_ConsultaEstoqueVendas& f = Abre();
    EXPECT_EQ(f.RG_BaseEstoque->ItemIndex(), 0);
    EXPECT_FALSE(f.Pnl_Regiao->Visible());
    EXPECT_FALSE(f.DBTVConsultaDetalhe->Bands(3)->Visible());
    EXPECT_EQ(f.Memo1->Lines(), (std::vector<std::string>{"1", "2", "3", "5"}));
    f.RG_BaseEstoque->SetItemIndex(1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ORVEK_RH.FUNCIONARIO WHERE BASE_ESTOQUE_COMERCIAL = 'C'").toInt64(), 0);
}

TEST_F(Estoque, TheDefaultWarehouseAndAutomaticCutsComeFromTheCompany) {
    run("UPDATE ORVEK_VEN.PARAMETROS SET ALMOXARIFADO_PADRAO = 3, CORTE_AUTOMATICO_PEDIDO = 1 WHERE CODIGO_EMPRESA = 1");
    run("UPDATE ORVEK.CONFIG_ORVEK SET ESTOQUE_ON_LINE = 1");
    TF_ConsultaEstoqueVendas& f = Abre();
    EXPECT_EQ(f.Memo1->Lines(), (std::vector<std::string>{"3"}));
    EXPECT_TRUE(f.DBTVConsultaDetalhe->Bands(3)->Visible());
    EXPECT_FALSE(f.b_AtualizarEstoque->Visible()) << "stock kept on line: no job";
    EXPECT_FALSE(f.lbl_ultimaAtualizacaoJob->Visible());
    EXPECT_FALSE(f.Label1->Visible());
}

TEST_F(Estoque, PicturesOfTheScreenOnBothBases) {
    const char* pasta = std::getenv("CORVANTA_TELAS");
    if (!pasta) GTEST_SKIP() << "set CORVANTA_TELAS to a folder to write the pictures";
    TF_ConsultaEstoqueVendas& f = Abre();
    f.resize(1280, 800);
    FocaProduto("3001");
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QString::fromStdString(std::string(pasta) + "/estoque-fisico.png")));
    f.RG_BaseEstoque->SetItemIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QString::fromStdString(std::string(pasta) + "/estoque-cota.png")));
}

}  // namespace

namespace {

using estoquefixture::Estoque;

TEST_F(Estoque, CampaignStockInForceIsTakenOffTheQuotaWhenTheCompanyAsks) {
    run("INSERT INTO ORVEK_VEN.CAMPANHA_FIFO (ID_CAMPANHA_FIFO, ID_FAIXA_FIFO, CODIGO_EMPRESA, DESCRICAO, DATA_VIGENCIA_INICIAL, "
        "DATA_VIGENCIA_FINAL) VALUES (7, 1, 1, 'Queima de maminha', TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) + 1)");
    run("INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_ITEM (ID_CAMPANHA_FIFO, SEQUENCIAL_PRODUTO, QUANTIDADE_DISPONIVEL) VALUES (7, 101, 30)");
    struct Caso {
        int descontar;
        double campanha, pesoCampanha, saldo;
        const char* porque;
    } casos[] = {
        {0, 0, 0, 50, "the company does not take campaign stock off"},
        {1, 30, 540, 20, "30 boxes of 18 kg held by the campaign in force"},
    };
    for (const Caso& c : casos) {
        run("UPDATE ORVEK_VEN.PARAMETROS SET FIFO_DESCONTAR_QTD_RESERVADA = " + std::to_string(c.descontar) + " WHERE CODIGO_EMPRESA = 1");
        TF_ConsultaEstoqueVendas& f = Abre();
        f.RG_BaseEstoque->SetItemIndex(1);
        FocaProduto("3001");
        EXPECT_EQ(f.Q_Consulta.FieldByName("COTA_CAIXA_CAMPANHA").AsFloat(), c.campanha) << c.porque;
        EXPECT_EQ(f.Q_Consulta.FieldByName("COTA_PESO_CAMPANHA").AsFloat(), c.pesoCampanha) << c.porque;
        EXPECT_EQ(f.Q_Consulta.FieldByName("COTA_CAIXA_DISPONIVEL").AsFloat(), c.saldo) << c.porque;
        f.Free();
        form_ = nullptr;
    }
}

}  // namespace

namespace {

using estoquefixture::Estoque;

TEST_F(Estoque, WithARegionChosenTheQuotaCountsOnlyThatRegionsSales) {
    run("UPDATE ORVEK_VEN.PARAMETROS SET COTA_ESTOQUE_SEGMENTAR = 'R' WHERE CODIGO_EMPRESA = 1");
    run("INSERT INTO ORVEK_VEN.DISPONIBILIDADE_REGIAO (ID_DISPONIBILIDADE_REGIAO, ID_DISPONIBILIDADE_PRODUTO, SEQUENCIAL_REGIAO_VENDA, "
        "QUANTIDADE_INICIAL, QUANTIDADE_REALOCADA, VENDIDO) VALUES (901, 1, 1, 60, 0, 30)");
    run("INSERT INTO ORVEK_VEN.DISPONIBILIDADE_REGIAO (ID_DISPONIBILIDADE_REGIAO, ID_DISPONIBILIDADE_PRODUTO, SEQUENCIAL_REGIAO_VENDA, "
        "QUANTIDADE_INICIAL, QUANTIDADE_REALOCADA, VENDIDO) VALUES (902, 1, 2, 40, 0, 5)");
    struct Caso {
        double regiao, vendido, saldo;
    };
    for (const Caso& c : {Caso{0, 35, 65}, Caso{2, 5, 95}, Caso{1, 30, 70}}) {
        SCOPED_TRACE(c.regiao);
        TF_ConsultaEstoqueVendas& f = Abre();
        f.RG_BaseEstoque->SetItemIndex(1);
        f.NumEdit1->SetValue(c.regiao);
        f.NumEdit1Exit();
        f.B_Localiza->click();
        FocaProduto("3001");
        EXPECT_EQ(f.Q_Consulta.FieldByName("COTA_CAIXA_VENDA").AsFloat(), c.vendido);
        EXPECT_EQ(f.Q_Consulta.FieldByName("COTA_CAIXA_DISPONIVEL").AsFloat(), c.saldo);
        f.Free();
        form_ = nullptr;
    }
}

TEST_F(Estoque, AReservationWithoutAMainProductCountsUnderTheItemsProduct) {
    run("UPDATE ORVEK_VEN.ESTOQUE_RESERVADO SET SEQUENCIAL_PRODUTO_PRINCIPAL = NULL WHERE SEQUENCIAL_ITEM_PEDIDO = 30001");
    TF_ConsultaEstoqueVendas& f = Abre();
    FocaProduto("3001");
    EXPECT_EQ(f.Q_ConsultaDetalhe.RecordCount(), 2) << "order 1001's item is still listed under its own product";
}

TEST_F(Estoque, TodaysShippedItemsCountWhatWasShipped) {
    // Order 1003 is of today: its item of product 101 is shipped with 850 kg against 50 boxes.
    run("UPDATE ORVEK_VEN.PEDIDO SET DATA_EMISSAO = TRUNC(SYSDATE), SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 1003");
    run("UPDATE ORVEK_VEN.ITEM_PEDIDO SET EXPEDIDO = 1, QUANTIDADE_PESO = 850, QUANTIDADE_EXPEDIDO = 48, QUANTIDADE_ORIGINAL = 50,"
        " PESO_MEDIO_ESTOQUE = 18 WHERE SEQUENCIAL_ITEM_PEDIDO = 30003");
    run("UPDATE ORVEK_VEN.PARAMETROS SET COTA_ESTOQUE_SEGMENTAR = 'R' WHERE CODIGO_EMPRESA = 1");
    const double valor = value("SELECT VALOR_UNITARIO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 30003").toDouble();
    TF_ConsultaEstoqueVendas& f = Abre();
    f.RG_BaseEstoque->SetItemIndex(1);
    FocaProduto("3001");
    const double outros = value("SELECT NVL(SUM(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(I.PESO_MEDIO_ESTOQUE, 18) "
                                "ELSE I.QUANTIDADE END), 0) FROM ORVEK_VEN.ITEM_PEDIDO I JOIN ORVEK_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO"
                                " WHERE I.SEQUENCIAL_PRODUTO = 101 AND P.CODIGO_EMPRESA = 1 AND TRUNC(P.DATA_EMISSAO) = TRUNC(SYSDATE)"
                                " AND P.SITUACAO <> 'C' AND I.SEQUENCIAL_ITEM_PEDIDO <> 30003")
                              .toDouble();
    EXPECT_EQ(f.Q_Consulta.FieldByName("COTA_PESO_VENDA").AsFloat(), outros + 50 * 18) << "the item's ordered boxes at the average weight";
    if (outros == 0) {
        EXPECT_NEAR(f.Q_Consulta.FieldByName("PRECO_MEDIO").AsFloat(), valor, 0.005) << "value and weight as shipped";
    }
}

TEST_F(Estoque, ACampaignIsListedForAnInvoicedItemOnlyWhenItsTaxGroupMovesStock) {
    run("INSERT INTO ORVEK_VEN.CAMPANHA_FIFO (ID_CAMPANHA_FIFO, ID_FAIXA_FIFO, CODIGO_EMPRESA, DESCRICAO, DATA_VIGENCIA_INICIAL, "
        "DATA_VIGENCIA_FINAL) VALUES (8, 1, 1, 'Campanha encerrada', TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) - 10)");
    run("UPDATE ORVEK_VEN.ITEM_PEDIDO SET ID_CAMPANHA_FIFO = 8, MODO_EMBARQUE = 'B' WHERE SEQUENCIAL_ITEM_PEDIDO = 30003");
    run("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 1003");
    const std::string grupo =
        "INSERT INTO ORVEK_VEN.ITEM_GRUPO_ICMS (ID_GRUPO_ICMS, DESTINO, SEQUENCIAL_CATEGORIA_PEDIDO, ALIQUOTA, GERA_SAIDA_ESTOQUE)"
        " SELECT PR.ID_GRUPO_ICMS, ES.CODIGO_REGIAO_UF, PE.SEQUENCIAL_CATEGORIA_PEDIDO, 12, %d"
        " FROM ORVEK_VEN.PEDIDO PE JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = PE.CODIGO_CLIENTE"
        " JOIN ORVEK_MAT.ESTADO ES ON ES.UF = C.UF JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = 101"
        " WHERE PE.SEQUENCIAL_PEDIDO = 1003";
    run("UPDATE ORVEK_VEN.PRODUTO SET ID_GRUPO_ICMS = 901 WHERE SEQUENCIAL_PRODUTO = 101");
    struct Caso {
        int geraSaida;
        int campanhas;
        const char* porque;
    };
    for (const Caso& c : {Caso{0, 1, "a tax group that moves no stock"}, Caso{1, 2, "a tax group that moves stock"}}) {
        SCOPED_TRACE(c.porque);
        run("DELETE FROM ORVEK_VEN.ITEM_GRUPO_ICMS WHERE ID_GRUPO_ICMS = 901");
        char sql[1024];
        std::snprintf(sql, sizeof sql, grupo.c_str(), c.geraSaida);
        run(sql);
        TF_ConsultaEstoqueVendas& f = Abre();
        EXPECT_EQ(f.QR_CampanhaFIFO.RecordCount(), c.campanhas);
        f.Free();
        form_ = nullptr;
    }
}

// With quotas by last date ('U'), the date is the latest on or before today among the chosen
// warehouses' companies, not each company's own latest: company 1's quota of yesterday shows
// while its warehouses alone are chosen, and not once company 2 (a quota of today) is chosen too.
TEST_F(Estoque, TheLastQuotaDateIsTakenAcrossTheChosenCompanies) {
    run("UPDATE ORVEK_VEN.PARAMETROS SET TIPO_VALIDACAO_COTA = 'U' WHERE CODIGO_EMPRESA = 1");
    run("UPDATE ORVEK_VEN.DISPONIBILIDADE_VENDA SET DATA = TRUNC(SYSDATE) - 1 WHERE CODIGO_EMPRESA = 1");
    run("INSERT INTO ORVEK_VEN.DISPONIBILIDADE_VENDA (ID_DISPONIBILIDADE_VENDA, CODIGO_EMPRESA, DATA, ID_CAMPANHA_FIFO)"
        " VALUES (902, 2, TRUNC(SYSDATE), NULL)");
    struct Caso {
        std::vector<std::string> almoxarifados;
        bool mostraCota;
        const char* porque;
    };
    const Caso casos[] = {
        {{"1"}, true, "company 1 alone: its latest date, yesterday"},
        {{"1", "4"}, false, "company 2 chosen too: today is the latest date, company 1 has no quota of today"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porque);
        TF_ConsultaEstoqueVendas& f = Abre();
        f.RG_BaseEstoque->SetItemIndex(1);
        f.Memo1->SetLines(c.almoxarifados);
        f.B_Localiza->click();
        const bool listado = f.Q_Consulta.Locate("CODIGO_PRODUTO", core::Variant(3001LL));
        EXPECT_EQ(listado && f.Q_Consulta.FieldByName("COTA_CAIXA").AsFloat() == 100, c.mostraCota);
        f.Free();
        form_ = nullptr;
    }
}

}  // namespace
