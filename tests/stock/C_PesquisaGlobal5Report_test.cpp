// The multi-selection search through the warehouse lookup of the stock inquiry.
#include "EstoqueFixture.h"

namespace {

using estoquefixture::Estoque;

// Codes (field 1) of the rows whose box (field 0) is ticked. The walk moves the dialog's own
// cursor and leaves it at the end, so a caller must position it again before editing a row.
std::vector<std::string> Marcados(TF_PesquisaGlobal5Report& d) {
    std::vector<std::string> out;
    for (d.Query.First(); !d.Query.Eof(); d.Query.Next())
        if (d.Query.Fields(0).AsString() == "1") out.push_back(d.Query.Fields(1).AsString());
    return out;
}

TEST_F(Estoque, TheWarehouseLookupOffersTheActiveWarehousesNotListedYet) {
    TF_ConsultaEstoqueVendas& f = Abre();
    f.Memo1->SetLines({"1"});
    testsupport::DialogScript script;
    std::vector<std::string> listados, todos, nenhum, invertidos;
    // The handler runs while the click below is still waiting on the dialog, so the lists are
    // filled by the time they are checked.
    script.Modal("F_PesquisaGlobal5Report", [&](ui::Form& form) {
        auto& d = static_cast<TF_PesquisaGlobal5Report&>(form);
        EXPECT_TRUE(d.pnlAtivo->Visible());
        EXPECT_TRUE(d.pnlMultiplasSelecao->Visible());
        for (d.Query.First(); !d.Query.Eof(); d.Query.Next()) listados.push_back(d.Query.Fields(1).AsString());
        d.b_SelecionarTodos->click();
        todos = Marcados(d);
        d.b_DesmarcarTodos->click();
        nenhum = Marcados(d);
        // Back to the first row, warehouse 2. With that one ticked and 3 clear, inverting leaves 3
        // as the one ticked, and it is what OK adds to the memo.
        d.Query.First();
        d.Query.Edit();
        d.Query.Fields(0) = core::Variant(std::int64_t{1});
        d.Query.Post();
        d.b_InverterSelecao->click();
        invertidos = Marcados(d);
        return ui::mrOk;
    });
    f.b_AlmoxarifadoClick();
    EXPECT_EQ(listados, (std::vector<std::string>{"2", "3"})) << "1 is listed already, 5 is inactive";
    EXPECT_EQ(todos, (std::vector<std::string>{"2", "3"}));
    EXPECT_TRUE(nenhum.empty());
    EXPECT_EQ(invertidos, (std::vector<std::string>{"3"}));
    EXPECT_EQ(f.Memo1->Lines(), (std::vector<std::string>{"1", "3"}));
}

TEST_F(Estoque, AOneRowResultClosesTheLookupAtOnce) {
    TF_ConsultaEstoqueVendas& f = Abre();
    f.Memo1->SetLines({"0"});
    // With 1 and 2 listed and 5 inactive, warehouse 3 is the one row left to offer.
    f.Memo1->SetLines({"1", "2"});
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5Report", [](ui::Form& form) {
        EXPECT_EQ(form.ModalResult(), ui::mrOk) << "closed by the search itself";
        // Gives no result of its own, so the OK set by the search stands.
        return ui::mrNone;
    });
    f.b_AlmoxarifadoClick();
    EXPECT_EQ(f.Memo1->Lines(), (std::vector<std::string>{"1", "2", "3"})) << "the one row, though its box was clear";
}

TEST_F(Estoque, SearchTextsAreBoundNotSpliced) {
    TF_ConsultaEstoqueVendas& f = Abre();
    // With nothing listed, no warehouse is held back from the search.
    f.Memo1->SetLines({});
    testsupport::DialogScript script;
    std::vector<int> contagens;
    script.Modal("F_PesquisaGlobal5Report", [&](ui::Form& form) {
        auto& d = static_cast<TF_PesquisaGlobal5Report&>(form);
        d.ComboBox1->SetItemIndex(1);  // Descrição
        d.ComboBox2->SetItemIndex(2);  // Contendo
        // Spliced into the statement, the first text would close the literal and make the
        // condition true for all rows. Bound, it is compared as text and finds none; the second
        // finds warehouse 1.
        for (const char* texto : {"' OR 1=1 --", "FRIA"}) {
            d.Word_Search->SetText(texto);
            d.B_LocalizaClick();
            contagens.push_back(d.Query.RecordCount());
            // A search that finds one row has already closed the dialog, so no further text is
            // tried.
            if (d.ModalResult() != ui::mrNone) break;
        }
        return ui::mrNone;
    });
    f.b_AlmoxarifadoClick();
    EXPECT_EQ(contagens, (std::vector<int>{0, 1})) << "a quote only compares";
    EXPECT_EQ(f.Memo1->Lines(), (std::vector<std::string>{"1"})) << "the one row found closed the dialog with OK";
}

TEST_F(Estoque, TheActiveFilterNeedsOneOfItsBoxes) {
    TF_ConsultaEstoqueVendas& f = Abre();
    f.Memo1->SetLines({"1"});
    testsupport::DialogScript script;
    // Starts at a value no count can have, so a handler that never ran is noticed.
    int linhas = -1;
    script.Modal("F_PesquisaGlobal5Report", [&](ui::Form& form) {
        auto& d = static_cast<TF_PesquisaGlobal5Report&>(form);
        d.chkInativos->SetChecked(true);  // both boxes: the inactive warehouse too
        // Warehouses 2, 3 and the inactive 5; number 1 stays out because the memo lists it.
        EXPECT_EQ(d.Query.RecordCount(), 3);
        d.chkInativos->SetChecked(false);
        // The box cleared before this brought the result back to 2 rows, and that is the count the
        // refusal must leave.
        d.chkAtivos->SetChecked(false);  // neither: refused, the result stays
        linhas = d.Query.RecordCount();
        return ui::mrCancel;
    });
    // Prepared before the click, because the message appears while the dialog is still open.
    script.Answer("Informe uma das situações, \"Ativo\" ou \"Inativo\" !", ui::mrOk);
    f.b_AlmoxarifadoClick();
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(f.Memo1->Lines(), (std::vector<std::string>{"1"})) << "cancel changes nothing";
}

TEST_F(Estoque, F3InTheWarehouseMemoOpensTheLookup) {
    TF_ConsultaEstoqueVendas& f = Abre();
    f.Memo1->SetLines({"1"});
    testsupport::DialogScript script;
    script.Modal("F_PesquisaGlobal5Report", ui::mrCancel);
    // The virtual key code of F3.
    ui::Word f3 = 114;
    f.Memo1KeyDown(f3, {});
    EXPECT_EQ(f.Memo1->Lines(), (std::vector<std::string>{"1"})) << "cancel changes nothing";
}

}  // namespace
