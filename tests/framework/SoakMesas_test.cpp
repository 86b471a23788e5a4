// Many desks at once on one database file: four connections, each with its order list and item
// list and a record editor on each, change the same twenty orders through the editor's save: a
// header field or an item's quantity, an item added or deleted, the order closed or reopened by
// a block of the desk's own (the row read again after it). Each desk reads, waits while the other
// desks work, then saves. A model kept beside them checks every outcome: a save stored exactly
// its change, or was refused as a conflict with the reload offered (or as a deletion) when another
// desk had changed what it read; nothing is lost or lands in another row; no conflict is reported
// when no other desk touched the row; no save waits longer than the lock setting.
//
// Short in the suite; by hand: SOAK_ALTERACOES=2000 SOAK_SEMENTE=7 test_framework --gtest_filter='SoakMesas.*'
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "framework/C_DetailGrid5.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr int kMesas = 4;
constexpr int kPedidos = 20;
constexpr double kEsperaMaxima = 5.0;  // the embedded engine's lock wait, in seconds

// Equality compares the doubles exactly. That works because discounts are drawn in halves and
// quantities in halves or quarters, which binary floating point and the decimals of the columns
// both hold without rounding.
struct Cabecalho {
    std::string pedidoCliente, observacao, situacao;
    double desconto = 0;
    int fechado = 0;
    bool operator==(const Cabecalho&) const = default;
};
struct Item {
    int pedido = 0;
    double quantidade = 0;
    bool operator==(const Item&) const = default;
};
// Keys are the order number and the item id. Whole maps are compared, so a missing or surplus row
// counts as a difference just as a wrong value does.
struct Modelo {
    std::map<int, Cabecalho> pedidos;
    std::map<int, Item> itens;
};

// Answers the editors' messages: the conflict is answered "Sim" (reload), and each is counted.
class Respostas : public ui::DialogService {
public:
    // The answer decides the path inside the save: Yes makes the editor read the stored row again.
    // The counter lets grava check that a conflict raised exactly one message.
    int Message(const ui::MessageRequest& r) override {
        ultima = r.text;
        ++mensagens;
        return r.text.find("Recarregar o registro agora?") != std::string::npos ? ui::mrYes : ui::mrOk;
    }
    int RunModal(ui::Form&) override { return ui::mrCancel; }
    bool ChooseFile(ui::FileRequest&) override { return false; }
    bool ChoosePrinter(std::string&) override { return false; }
    bool Input(ui::InputRequest&) override { return false; }
    std::string ultima;
    int mensagens = 0;
};

struct Contagem {
    int gravacoes = 0, conflitos = 0, recusas = 0, blocos = 0, releituras = 0;
};

class SoakMesas : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("mesas.db").toStdString();
        {
            // The journal mode is stored in the database file, so this connection can set it and
            // close before the desks open. With a write-ahead log, readers do not block the
            // writer, which matters with four connections on one file.
            db::SqliteConnection keeper(path);
            keeper.executeScript("PRAGMA journal_mode=WAL");
        }
        conferente = abre("Conferente");
        conferente->Execute("CREATE TABLE ORVEK_VEN.PEDIDO (NUMERO NUMBER(10) PRIMARY KEY, PEDIDO_CLIENTE VARCHAR2(20),"
                            " DESCONTO NUMBER(15,2), OBSERVACAO VARCHAR2(100), SITUACAO VARCHAR2(2), FECHADO NUMBER(1))");
        conferente->Execute("CREATE TABLE ORVEK_VEN.ITEM_PEDIDO (ID NUMBER(10) PRIMARY KEY, NUMERO NUMBER(10), QUANTIDADE NUMBER(15,3))");
        for (int p = 1; p <= kPedidos; ++p) {
            // Item ids derive from the order: order 7701 gets 77011 to 77013, and the last order,
            // 7720, gets 77201 to 77203. Ids of items added later start at 900001, so the two
            // ranges cannot meet.
            const int numero = 7700 + p;
            Cabecalho c{"OC-" + std::to_string(numero), "Açougue São Jorge", "A", 0, 0};
            conferente->Execute("INSERT INTO ORVEK_VEN.PEDIDO VALUES (" + std::to_string(numero) + ", '" + c.pedidoCliente + "', 0, '" +
                                c.observacao + "', 'A', 0)");
            modelo.pedidos[numero] = c;
            for (int i = 1; i <= 3; ++i) {
                const int id = numero * 10 + i;
                conferente->Execute("INSERT INTO ORVEK_VEN.ITEM_PEDIDO VALUES (" + std::to_string(id) + ", " + std::to_string(numero) +
                                    ", 12.5)");
                modelo.itens[id] = {numero, 12.5};
            }
        }
        for (int m = 0; m < kMesas; ++m) mesas[m] = std::make_unique<Mesa>(*this, m);
    }
    void TearDown() override {
        for (auto& m : mesas) m.reset();
    }

    std::unique_ptr<db::Database> abre(const std::string& nome) {
        auto d = std::make_unique<db::Database>(nome);
        d->DriverName = "embedded";
        d->Params.add("DATABASE NAME=" + path);
        d->Open();
        return d;
    }

    // One desk: its connection, its lists and an editor on each.
    struct Mesa {
        // `base` is declared before the queries because their initialisers read its DatabaseName;
        // in the reverse order of destruction, the queries go before their connection.
        Mesa(SoakMesas& t, int n) : base(t.abre("Mesa_" + std::to_string(n + 1))), pedidos(base->DatabaseName), itens(base->DatabaseName) {
            pedidos.SQL().setText("SELECT NUMERO, PEDIDO_CLIENTE, NVL(DESCONTO, 0) DESCONTO, OBSERVACAO, SITUACAO, NVL(FECHADO, 0) FECHADO"
                                  " FROM ORVEK_VEN.PEDIDO ORDER BY NUMERO");
            pedidos.CachedUpdates = true;
            pedidos.UpdateObject = &updPedidos;
            // The list reads the order again by its key, as the order list does.
            updPedidos.FetchRowSQL.setText("SELECT NUMERO, PEDIDO_CLIENTE, NVL(DESCONTO, 0) DESCONTO, OBSERVACAO, SITUACAO,"
                                           " NVL(FECHADO, 0) FECHADO FROM ORVEK_VEN.PEDIDO WHERE NUMERO = :OLD_NUMERO");
            // The WHERE names just the key, so the statement by itself would overwrite whatever
            // another desk stored; the refusal has to come from the save around it. Four columns
            // are written even when one changed, which is why a stale value in an untouched field
            // counts as a conflict. FECHADO is left out and is changed by the desks' own blocks.
            updPedidos.ModifySQL.setText("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = NVL(:PEDIDO_CLIENTE, 'S/N'), DESCONTO = :DESCONTO,"
                                         " OBSERVACAO = :OBSERVACAO, SITUACAO = :SITUACAO WHERE NUMERO = :OLD_NUMERO");
            itens.SQL().setText("SELECT ID, NUMERO, QUANTIDADE FROM ORVEK_VEN.ITEM_PEDIDO ORDER BY ID");
            itens.CachedUpdates = true;
            itens.UpdateObject = &updItens;
            updItens.ModifySQL.setText("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = :QUANTIDADE WHERE ID = :OLD_ID");
            updItens.InsertSQL.setText("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (ID, NUMERO, QUANTIDADE) VALUES (:ID, :NUMERO, :QUANTIDADE)");
            updItens.DeleteSQL.setText("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE ID = :OLD_ID");
            cabecalho = ui::CreateForm<TF_DetailGrid5>(&t.app, "F_Cabecalho" + std::to_string(n + 1));
            item = ui::CreateForm<TF_DetailGrid5>(&t.app, "F_Item" + std::to_string(n + 1));
            cabecalho->MainTable = &pedidos;
            item->MainTable = &itens;
        }
        // The editors point at this desk's queries through MainTable, so they are freed here,
        // while the queries still exist.
        ~Mesa() {
            cabecalho->Free();
            item->Free();
        }
        std::unique_ptr<db::Database> base;
        db::Query pedidos, itens;
        db::UpdateSql updPedidos, updItens;
        TF_DetailGrid5* cabecalho = nullptr;
        TF_DetailGrid5* item = nullptr;

        // The change in progress: what was read and what is written.
        enum class Tipo { Nenhuma, Cabecalho, Quantidade, Inclusao, Exclusao } tipo = Tipo::Nenhuma;
        // `lido` and `escrito` serve a header change, `itemLido` and `itemEscrito` a quantity
        // change; an added item uses `itemEscrito` alone, and a deletion just the key. inicia
        // fills them and termina reads them on a later turn. Values left from an earlier change do
        // no harm, since `tipo` picks which ones count.
        int chave = 0;
        Cabecalho lido, escrito;
        Item itemLido, itemEscrito;
        int espera = 0;
    };

    static std::string texto(const Cabecalho& c) {
        return "{" + c.pedidoCliente + "|" + c.observacao + "|" + c.situacao + "|" + std::to_string(c.desconto) + "|" +
               std::to_string(c.fechado) + "}";
    }
    Cabecalho linhaPedido(db::Query& q) {
        return {q.FieldByName("PEDIDO_CLIENTE").AsString(), q.FieldByName("OBSERVACAO").AsString(), q.FieldByName("SITUACAO").AsString(),
                q.FieldByName("DESCONTO").AsFloat(), static_cast<int>(q.FieldByName("FECHADO").AsInteger())};
    }

    // The database as the checking connection reads it equals the model, row by row.
    void confere(const std::string& quando) {
        // A new query on a connection that takes no part in the changes, so it sees what the desks
        // have committed and nothing still pending in their caches.
        db::Query q(conferente->DatabaseName);
        q.SQL().setText("SELECT NUMERO, PEDIDO_CLIENTE, NVL(DESCONTO, 0) DESCONTO, OBSERVACAO, SITUACAO, NVL(FECHADO, 0) FECHADO"
                        " FROM ORVEK_VEN.PEDIDO ORDER BY NUMERO");
        q.Open();
        std::map<int, Cabecalho> pedidos;
        for (q.First(); !q.Eof(); q.Next()) pedidos[static_cast<int>(q.FieldByName("NUMERO").AsInteger())] = linhaPedido(q);
        q.Close();
        q.SQL().setText("SELECT ID, NUMERO, QUANTIDADE FROM ORVEK_VEN.ITEM_PEDIDO ORDER BY ID");
        q.Open();
        std::map<int, Item> itens;
        for (q.First(); !q.Eof(); q.Next())
            itens[static_cast<int>(q.FieldByName("ID").AsInteger())] = {static_cast<int>(q.FieldByName("NUMERO").AsInteger()),
                                                                        q.FieldByName("QUANTIDADE").AsFloat()};
        ASSERT_TRUE(pedidos == modelo.pedidos) << "order headers differ from the model " << quando;
        ASSERT_TRUE(itens == modelo.itens) << "items differ from the model " << quando;
    }

    // Saves through the editor; the outcome as the user sees it.
    enum class Resultado { Gravou, Conflito, Excluido };
    // Translates how Grava ends: a normal return is a save, core::Abort a conflict, a
    // DatabaseError a row that no longer exists. The last must carry the no-row-affected code and
    // the deletion text, so another database error is recorded as a failure here. Exceptions of
    // other types pass through and fail the test. The measured time includes the reload after a
    // conflict.
    Resultado grava(TF_DetailGrid5& editor) {
        const int antes = respostas.mensagens;
        const auto inicio = std::chrono::steady_clock::now();
        Resultado r = Resultado::Gravou;
        try {
            editor.Grava();
        } catch (const core::Abort&) {
            r = Resultado::Conflito;
        } catch (const core::DatabaseError& e) {
            EXPECT_EQ(e.code(), db::kNoRowAffected) << e.what();
            EXPECT_NE(std::string(e.what()).find("excluído por outro usuário"), std::string::npos) << e.what();
            r = Resultado::Excluido;
        }
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        EXPECT_LE(segundos, kEsperaMaxima) << "a save waited longer than the lock setting";
        if (r == Resultado::Conflito) {
            EXPECT_EQ(respostas.mensagens, antes + 1);
            EXPECT_NE(respostas.ultima.find("foi alterado por outro usuário depois de lido"), std::string::npos) << respostas.ultima;
            EXPECT_NE(respostas.ultima.find("Recarregar o registro agora?"), std::string::npos) << "the reload is offered";
        }
        return r;
    }

    void inicia(Mesa& m, std::mt19937& rnd) {
        // Takes the generator's raw output modulo n, giving 0 to n-1. The sequence of mt19937 is
        // fixed by the standard, while the library's distributions may differ, so a seed gives the
        // same draws with another standard library too.
        auto sorteio = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
        m.espera = sorteio(6);
        const int numero = 7701 + sorteio(kPedidos);
        // Of the ten values, 0 to 3 change a header, 4 to 6 a quantity, 7 and 8 add an item and 9
        // deletes one. When the order has no items left, 4 to 9 add one.
        const int acao = sorteio(10);
        if (acao < 4) {
            // A header field: read the list, change one field of one order.
            m.pedidos.Close();
            // Reopened so that the reading starts from what is stored now; it then ages while the
            // other desks take their turns, which is how conflicts arise.
            m.pedidos.Open();
            ASSERT_TRUE(m.pedidos.Locate("NUMERO", core::Variant(numero)));
            m.cabecalho->Altera();
            m.tipo = Mesa::Tipo::Cabecalho;
            m.chave = numero;
            m.lido = linhaPedido(m.pedidos);
            // Always another value than the one read: a change is a change.
            const int campo = sorteio(3);
            // The field is drawn once, its value again until it differs. The ranges for discounts
            // (20 values from 0 to 9.5) and notes (9 texts) are small, so two desks sometimes
            // choose the same value, which must not count as a conflict.
            for (;;) {
                if (campo == 0) m.pedidos.FieldByName("PEDIDO_CLIENTE") = core::Variant("OC-" + std::to_string(sorteio(10000)));
                else if (campo == 1) m.pedidos.FieldByName("DESCONTO") = core::Variant(static_cast<double>(sorteio(20)) / 2);
                else m.pedidos.FieldByName("OBSERVACAO") = core::Variant(std::string("Entrega doca ") + std::to_string(sorteio(9)));
                m.escrito = linhaPedido(m.pedidos);
                if (!(m.escrito == m.lido)) break;
            }
            // Sometimes the desk closes or reopens the order by a block of its own first; the
            // editor then takes the row as stored.
            if (sorteio(4) == 0) {
                const bool fecha = modelo.pedidos[numero].fechado == 0;
                m.base->Execute(fecha ? "BEGIN UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 1, SITUACAO = 'F' WHERE NUMERO = " + std::to_string(numero) +
                                            "; COMMIT; END;"
                                      : "BEGIN UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 0, SITUACAO = 'A' WHERE NUMERO = " + std::to_string(numero) +
                                            "; COMMIT; END;");
                // The block commits on its own, so the model takes its effect at once, whether the
                // pending header change is later saved or refused.
                modelo.pedidos[numero].fechado = fecha ? 1 : 0;
                modelo.pedidos[numero].situacao = fecha ? "F" : "A";
                ++contagem.blocos;
                m.cabecalho->RelerRegistro();
                // Fields the desk did not change now read as stored; its change keeps its reading.
                const Cabecalho agora = modelo.pedidos[numero];
                // Where `escrito` equals `lido` the desk did not touch the field, so both move to
                // the stored value. The touched field keeps its old reading, which termina needs
                // to tell whether another desk changed it. After the block closes an order,
                // `situacao` goes from A to F in both; otherwise the desk's own block would look
                // like a change by someone else.
                auto toma = [&]<class V>(V Cabecalho::*campo) {
                    if (m.escrito.*campo == m.lido.*campo) m.lido.*campo = m.escrito.*campo = agora.*campo;
                };
                toma(&Cabecalho::pedidoCliente);
                toma(&Cabecalho::observacao);
                toma(&Cabecalho::situacao);
                toma(&Cabecalho::desconto);
                m.lido.fechado = m.escrito.fechado = agora.fechado;  // not written by the save
                EXPECT_TRUE(linhaPedido(m.pedidos) == m.escrito) << "the editor shows what is stored beside its change";
            }
            return;
        }
        m.itens.Close();
        m.itens.Open();
        std::vector<int> doPedido;
        for (m.itens.First(); !m.itens.Eof(); m.itens.Next())
            if (m.itens.FieldByName("NUMERO").AsInteger() == numero) doPedido.push_back(static_cast<int>(m.itens.FieldByName("ID").AsInteger()));
        if (acao < 7 && !doPedido.empty()) {
            const int id = doPedido[static_cast<std::size_t>(sorteio(static_cast<int>(doPedido.size())))];
            ASSERT_TRUE(m.itens.Locate("ID", core::Variant(id)));
            m.item->Altera();
            m.tipo = Mesa::Tipo::Quantidade;
            m.chave = id;
            m.itemLido = {numero, m.itens.FieldByName("QUANTIDADE").AsFloat()};
            do m.itemEscrito = {numero, static_cast<double>(1 + sorteio(80)) / 4};
            while (m.itemEscrito == m.itemLido);
            m.itens.FieldByName("QUANTIDADE") = core::Variant(m.itemEscrito.quantidade);
        } else if (acao < 9 || doPedido.empty()) {
            m.item->Novo();
            m.tipo = Mesa::Tipo::Inclusao;
            // The counter is shared by the desks and never goes back, so an id is not given twice,
            // even after its item is deleted. No other desk can therefore stand in the way of this
            // insert, and termina accepts nothing but a save.
            m.chave = 900000 + ++proximoItem;
            m.itemEscrito = {numero, static_cast<double>(1 + sorteio(40)) / 2};
            m.itens.FieldByName("ID") = core::Variant(m.chave);
            m.itens.FieldByName("NUMERO") = core::Variant(numero);
            m.itens.FieldByName("QUANTIDADE") = core::Variant(m.itemEscrito.quantidade);
        } else {
            const int id = doPedido[static_cast<std::size_t>(sorteio(static_cast<int>(doPedido.size())))];
            ASSERT_TRUE(m.itens.Locate("ID", core::Variant(id)));
            // The row is just made current here; the deletion follows in termina, and another desk
            // may delete the same item in between.
            m.tipo = Mesa::Tipo::Exclusao;
            m.chave = id;
        }
    }

    void termina(Mesa& m) {
        switch (m.tipo) {
        case Mesa::Tipo::Cabecalho: {
            const Cabecalho agora = modelo.pedidos[m.chave];
            // A change back to what was read writes nothing: nothing to refuse, nothing stored.
            const bool nada = m.escrito == m.lido;
            // Refused when another desk stored, in a field this save writes, a value other than
            // both what this desk read and what it writes.
            const bool outraMesa = (agora.pedidoCliente != m.lido.pedidoCliente && agora.pedidoCliente != m.escrito.pedidoCliente) ||
                                   (agora.observacao != m.lido.observacao && agora.observacao != m.escrito.observacao) ||
                                   (agora.situacao != m.lido.situacao && agora.situacao != m.escrito.situacao) ||
                                   (agora.desconto != m.lido.desconto && agora.desconto != m.escrito.desconto);
            // Say a desk read discount 0 and writes 2.5. If another desk stored 2.5 meanwhile, the
            // values agree and the save goes through; if it stored 4, the save is refused. It is
            // refused too when the other desk closed the order: `situacao` is then F in the
            // database but A in both reading and writing, and the UPDATE would put A back.
            const bool conflito = !nada && outraMesa;
            const Resultado r = grava(*m.cabecalho);
            EXPECT_EQ(r, conflito ? Resultado::Conflito : Resultado::Gravou)
                << "order " << m.chave << ": read " << texto(m.lido) << ", written " << texto(m.escrito) << ", stored " << texto(agora);
            if (r == Resultado::Gravou && nada) {
                ++contagem.gravacoes;
            } else if (r == Resultado::Gravou) {
                // FECHADO is not in the UPDATE, so the model keeps the stored flag whatever the
                // desk had read.
                Cabecalho novo = m.escrito;
                novo.fechado = agora.fechado;
                modelo.pedidos[m.chave] = novo;
                ++contagem.gravacoes;
            } else {
                ++contagem.conflitos;
                // The reload shows the order as stored, on the same order.
                EXPECT_EQ(m.pedidos.FieldByName("NUMERO").AsInteger(), m.chave);
                EXPECT_TRUE(linhaPedido(m.pedidos) == agora) << "the reload reads what is stored";
                ++contagem.releituras;
            }
            // Leaves edit mode and drops the cached changes, so a refused change cannot go out
            // with the desk's next save.
            if (m.pedidos.State() != db::DataSetState::Browse) m.pedidos.Cancel();
            m.pedidos.CancelUpdates();
            break;
        }
        case Mesa::Tipo::Quantidade: {
            // Looked up before the save; end() means another desk deleted the item. The iterator
            // stays valid for the update below because grava does not touch the model.
            auto agora = modelo.itens.find(m.chave);
            const Resultado r = grava(*m.item);
            if (m.itemEscrito == m.itemLido) {
                EXPECT_EQ(r, Resultado::Gravou) << "a quantity typed back writes nothing";
                ++contagem.gravacoes;
            } else if (agora == modelo.itens.end()) {
                EXPECT_EQ(r, Resultado::Excluido) << "item " << m.chave;
                ++contagem.recusas;
            } else {
                // An item never moves to another order, so the quantity decides alone: 12.5 read
                // and 3 written conflicts with a stored 7.25, but not with a stored 12.5 or 3.
                const bool conflito = agora->second.quantidade != m.itemLido.quantidade && agora->second.quantidade != m.itemEscrito.quantidade;
                EXPECT_EQ(r, conflito ? Resultado::Conflito : Resultado::Gravou) << "item " << m.chave;
                if (r == Resultado::Gravou) {
                    agora->second = m.itemEscrito;
                    ++contagem.gravacoes;
                } else if (r == Resultado::Conflito) {
                    ++contagem.conflitos;
                    EXPECT_EQ(m.itens.FieldByName("ID").AsInteger(), m.chave);
                    EXPECT_EQ(m.itens.FieldByName("QUANTIDADE").AsFloat(), agora->second.quantidade);
                    ++contagem.releituras;
                }
            }
            if (m.itens.State() != db::DataSetState::Browse) m.itens.Cancel();
            m.itens.CancelUpdates();
            break;
        }
        case Mesa::Tipo::Inclusao: {
            EXPECT_EQ(grava(*m.item), Resultado::Gravou);
            modelo.itens[m.chave] = m.itemEscrito;
            ++contagem.gravacoes;
            m.itens.CancelUpdates();
            break;
        }
        case Mesa::Tipo::Exclusao: {
            // A quantity changed by another desk does not stop a deletion; the expected outcome
            // depends just on the item still being there.
            const bool existe = modelo.itens.count(m.chave) > 0;
            // The editor's delete: the row goes from the list and the save writes it.
            m.itens.Delete();
            const bool excluiu = grava(*m.item) == Resultado::Gravou;
            EXPECT_EQ(excluiu, existe) << "item " << m.chave;
            if (excluiu) {
                modelo.itens.erase(m.chave);
                ++contagem.gravacoes;
            } else {
                ++contagem.recusas;
            }
            m.itens.CancelUpdates();
            break;
        }
        case Mesa::Tipo::Nenhuma: break;
        }
        m.tipo = Mesa::Tipo::Nenhuma;
    }

    // An unset or empty variable gives the default. Text that is not a number becomes 0 through
    // atoi; as the number of changes, that skips the loop, and the final check for at least one
    // save then fails.
    static int ambiente(const char* nome, int padrao) {
        const char* v = std::getenv(nome);
        return v && *v ? std::atoi(v) : padrao;
    }

    // Members are destroyed in reverse order, so the directory goes last, after the connections to
    // the file in it; the application likewise outlives the desks whose forms it owns.
    QTemporaryDir dir;
    std::string path;
    ui::Application app{"Mesas"};
    std::unique_ptr<db::Database> conferente;
    std::array<std::unique_ptr<Mesa>, kMesas> mesas;
    Modelo modelo;
    Respostas respostas;
    Contagem contagem;
    int proximoItem = 0;
};

TEST_F(SoakMesas, FourDesksChangeTheSameTwentyOrders) {
    ui::ScopedDialogService servico(respostas);
    const int alteracoes = ambiente("SOAK_ALTERACOES", 150);
    const unsigned semente = static_cast<unsigned>(ambiente("SOAK_SEMENTE", 20261227));
    std::mt19937 rnd(semente);
    int feitas = 0;
    // Each turn draws one desk, which starts a change, waits or saves. With the default of 150 the
    // loop ends at 600 finished changes, shared out as the draw falls. The changes overlap by
    // taking turns, not through threads, so the seed fixes the order of events.
    while (feitas < alteracoes * kMesas) {
        Mesa& m = *mesas[rnd() % kMesas];
        if (m.tipo == Mesa::Tipo::Nenhuma) {
            inicia(m, rnd);
        } else if (m.espera-- <= 0) {
            // A desk that drew a wait of 2 lets two turns pass, 2 to 1 and 1 to 0, and gets here
            // on the third. The counter is then -1, which does not matter because inicia draws it
            // anew.
            termina(m);
            ++feitas;
            confere("after change " + std::to_string(feitas));
        }
        // Checked on each turn because an ASSERT inside inicia or confere leaves just that
        // function. Stopping at once makes the message name the seed and the change where things
        // first went wrong.
        ASSERT_FALSE(HasFailure()) << "seed " << semente << ", change " << feitas;
    }
    // Up to four changes are still open when the loop ends; a desk without one falls through the
    // switch.
    for (auto& m : mesas) termina(*m);
    confere("at the end");
    std::printf("soak: %d desks x %d changes (seed %u): %d saves, %d conflicts (each reloaded: %d), %d refusals of deleted rows, %d own blocks\n",
                kMesas, alteracoes, semente, contagem.gravacoes, contagem.conflitos, contagem.releituras, contagem.recusas, contagem.blocos);
    EXPECT_GT(contagem.gravacoes, 0);
}

}  // namespace
