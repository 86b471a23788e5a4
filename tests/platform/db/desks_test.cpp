// Two desks on one database file through the data layer: a save never overwrites what the
// other desk committed after the row was read, and rows nobody edited are never written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/UpdateSql.h"
#include "support/TempDir.h"

using namespace db;

namespace {

class Desks : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("desks.db");
        {
            SqliteConnection keeper(path);
            keeper.executeScript("PRAGMA journal_mode=WAL");
        }
        a = open("Desk_A");
        b = open("Desk_B");
        a->Execute("CREATE TABLE ORVEK_VEN.PEDIDO (NUMERO NUMBER(10) PRIMARY KEY, PEDIDO_CLIENTE VARCHAR2(20),"
                   " DESCONTO NUMBER(15,2), OBSERVACAO VARCHAR2(100), SITUACAO VARCHAR2(2))");
        a->Execute("INSERT INTO ORVEK_VEN.PEDIDO VALUES (1010, 'PC-1', NULL, 'primeira', 'AB')");
        a->Execute("INSERT INTO ORVEK_VEN.PEDIDO VALUES (1011, 'PC-2', 5, 'segunda', 'FA')");
    }

    std::unique_ptr<Database> open(const std::string& name) {
        auto d = std::make_unique<Database>(name);
        d->DriverName = "embedded";
        d->Params.add("DATABASE NAME=" + path);
        d->Open();
        return d;
    }

    // The order list of a desk: the header rows with cached updates, the screens' way.
    void makeList(Query& q, UpdateSql& upd) {
        q.Name = "MainTable";
        q.SQL().setText("SELECT NUMERO, PEDIDO_CLIENTE, NVL(DESCONTO, 0) DESCONTO, OBSERVACAO, SITUACAO, 0 SELECIONA"
                        " FROM ORVEK_VEN.PEDIDO ORDER BY NUMERO");
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        upd.ModifySQL.setText(
            "UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = NVL(:PEDIDO_CLIENTE, 'S/N'), DESCONTO = :DESCONTO, OBSERVACAO = :OBSERVACAO,\n"
            "       SITUACAO = :SITUACAO\n"
            " WHERE NUMERO = :OLD_NUMERO");
    }

    // The editor's save: apply and commit in one transaction, roll back on any error.
    static void Grava(Database& base, Query& q) {
        base.StartTransaction();
        try {
            q.ApplyUpdates();
            base.Commit();
        } catch (...) {
            base.Rollback();
            throw;
        }
        q.CommitUpdates();
    }

    // A save that must be refused: the error's code and text (code 0 when it went through).
    struct Recusa {
        int code = 0;
        std::string text;
    };
    static Recusa Recusada(Database& base, Query& q) {
        try {
            Grava(base, q);
        } catch (const core::DatabaseError& e) {
            return {e.code(), e.what()};
        }
        ADD_FAILURE() << "the save went through";
        return {};
    }

    std::string read(const std::string& column, int numero) {
        Query q(b->DatabaseName);
        q.SQL().setText("SELECT " + column + " FROM ORVEK_VEN.PEDIDO WHERE NUMERO = " + std::to_string(numero));
        q.Open();
        return q.Fields(0).AsString();
    }

    testsupport::TempDir dir{"corvanta-desks"};
    std::string path;
    std::unique_ptr<Database> a, b;
};

TEST_F(Desks, SaveRefusesRowAnotherDeskChangedAfterItWasRead) {
    Query list(a->DatabaseName);
    UpdateSql upd;
    makeList(list, upd);
    list.Open();
    list.FieldByName("PEDIDO_CLIENTE").DisplayLabel = "Pedido Cliente";  // its caption on the screen
    // Desk B changes the customer's order number of 1010 and commits.
    b->Execute("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = 'PC-9' WHERE NUMERO = 1010");
    // Desk A, on its older reading, edits the note of the same order and saves.
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1010)));
    list.Edit();
    list.FieldByName("OBSERVACAO") = "urgente";
    list.Post();
    {
        const Recusa r = Recusada(*a, list);
        EXPECT_EQ(r.code, kRowChanged);
        EXPECT_NE(r.text.find("NUMERO = 1010"), std::string::npos) << r.text;
        EXPECT_NE(r.text.find("foi alterado por outro usuário"), std::string::npos) << r.text;
        // The field as the screen captions it, never the column's name.
        EXPECT_NE(r.text.find("depois de lido (Pedido Cliente)."), std::string::npos) << r.text;
        EXPECT_EQ(r.text.find("PEDIDO_CLIENTE"), std::string::npos) << r.text;
    }
    EXPECT_EQ(read("PEDIDO_CLIENTE", 1010), "PC-9") << "the other desk's change stays";
    EXPECT_EQ(read("OBSERVACAO", 1010), "primeira") << "nothing was written";
    // The user's edit is kept, still to be saved.
    EXPECT_TRUE(list.UpdatesPending());
    EXPECT_EQ(list.FieldByName("OBSERVACAO").AsString(), "urgente");
    // After reloading, the same edit saves.
    list.CancelUpdates();
    list.Close();
    list.Open();
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1010)));
    list.Edit();
    list.FieldByName("OBSERVACAO") = "urgente";
    list.Post();
    Grava(*a, list);
    EXPECT_EQ(read("PEDIDO_CLIENTE || '/' || OBSERVACAO", 1010), "PC-9/urgente");
}

TEST_F(Desks, NamedRecordAndUnchangedRowSaves) {
    Query list(a->DatabaseName);
    UpdateSql upd;
    upd.RecordName = [](DataSet& d) { return "O pedido " + d.FieldByName("NUMERO").AsString(); };
    makeList(list, upd);
    list.Open();
    // Desk B changes another order: desk A's save of 1010 is not its business. NULL read as 0
    // by NVL counts as unchanged.
    b->Execute("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'CA' WHERE NUMERO = 1011");
    list.Edit();
    list.FieldByName("OBSERVACAO") = "ok";
    list.Post();
    Grava(*a, list);
    EXPECT_EQ(read("OBSERVACAO", 1010), "ok");
    // Now B cancels 1010 and A tries again on its reading.
    b->Execute("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'CA' WHERE NUMERO = 1010");
    list.Edit();
    list.FieldByName("OBSERVACAO") = "de novo";
    list.Post();
    {
        const Recusa r = Recusada(*a, list);
        EXPECT_EQ(r.text.rfind("O pedido 1010 foi alterado por outro usuário", 0), 0u) << r.text;
    }
    EXPECT_EQ(read("SITUACAO || OBSERVACAO", 1010), "CAok");
}

TEST_F(Desks, DeletedRowStillFails) {
    Query list(a->DatabaseName);
    UpdateSql upd;
    makeList(list, upd);
    list.Open();
    b->Execute("DELETE FROM ORVEK_VEN.PEDIDO WHERE NUMERO = 1010");
    list.Edit();
    list.FieldByName("OBSERVACAO") = "x";
    list.Post();
    {
        const Recusa r = Recusada(*a, list);
        EXPECT_EQ(r.code, kNoRowAffected) << r.text;
    }
}

TEST_F(Desks, TickedButUneditedRowsAreNeverWritten) {
    Query list(a->DatabaseName);
    UpdateSql upd;
    makeList(list, upd);
    list.Open();
    list.FieldByName("SELECIONA").ViewState = true;
    // Desk A ticks both orders to print them.
    for (list.First(); !list.Eof(); list.Next()) {
        list.Edit();
        list.FieldByName("SELECIONA") = core::Variant(1);
        list.Post();
    }
    EXPECT_FALSE(list.UpdatesPending()) << "a tick is not an edit";
    EXPECT_EQ(list.FieldByName("SELECIONA").AsInteger(), 1) << "the tick is still shown";
    // Desk B changes 1010 meanwhile; an Edit/Post that changes nothing is no edit either.
    b->Execute("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = 'PC-9', SITUACAO = 'FA' WHERE NUMERO = 1010");
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1010)));
    list.Edit();
    list.FieldByName("OBSERVACAO") = "primeira";
    list.Post();
    // Desk A saves an edit of order 1011 only.
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1011)));
    list.Edit();
    list.FieldByName("OBSERVACAO") = "alterada";
    list.Post();
    Grava(*a, list);
    EXPECT_EQ(read("PEDIDO_CLIENTE || SITUACAO", 1010), "PC-9FA") << "the unedited order was rewritten";
    EXPECT_EQ(read("OBSERVACAO", 1011), "alterada");
}

// The columns a save compares are worked out once for a save's rows; a list whose unchecked
// columns change between two saves compares from the next save on by the new list.
TEST_F(Desks, UncheckedColumnsChangedBetweenSavesCountFromTheNextSave) {
    Query list(a->DatabaseName);
    UpdateSql upd;
    makeList(list, upd);
    list.Open();
    list.Edit();
    list.FieldByName("OBSERVACAO") = "primeira revisão";
    list.Post();
    Grava(*a, list);
    // The customer's order number is taken from elsewhere now: written, never compared.
    upd.UncheckedColumns = {"pedido_cliente"};
    b->Execute("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = 'OC-7782' WHERE NUMERO = 1010");
    list.Edit();
    list.FieldByName("OBSERVACAO") = "Açougue São Jorge";
    list.Post();
    Grava(*a, list);
    EXPECT_EQ(read("PEDIDO_CLIENTE || '/' || OBSERVACAO", 1010), "PC-1/Açougue São Jorge");
    // Compared again once it leaves the list.
    upd.UncheckedColumns.clear();
    b->Execute("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = 'OC-7783' WHERE NUMERO = 1010");
    list.Edit();
    list.FieldByName("OBSERVACAO") = "terceira";
    list.Post();
    {
        const Recusa r = Recusada(*a, list);
        EXPECT_EQ(r.code, kRowChanged) << r.text;
    }
    EXPECT_EQ(read("PEDIDO_CLIENTE || '/' || OBSERVACAO", 1010), "OC-7783/Açougue São Jorge");
}

// The same update object on a list closed and opened again with other columns (its fields
// made anew, in other places): each save compares by the fields the list has now.
TEST_F(Desks, ReopenedListIsComparedByItsNewFields) {
    Query list(a->DatabaseName);
    UpdateSql upd;
    makeList(list, upd);
    list.Open();
    list.Edit();
    list.FieldByName("OBSERVACAO") = "primeira revisão";
    list.Post();
    Grava(*a, list);
    list.Close();
    list.SQL().setText("SELECT 'x' MARCA, SITUACAO, OBSERVACAO, NVL(DESCONTO, 0) DESCONTO, PEDIDO_CLIENTE, NUMERO"
                       " FROM ORVEK_VEN.PEDIDO ORDER BY NUMERO");
    list.Open();
    b->Execute("UPDATE ORVEK_VEN.PEDIDO SET DESCONTO = 7.5 WHERE NUMERO = 1010");
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1010)));
    list.Edit();
    list.FieldByName("OBSERVACAO") = "segunda";
    list.Post();
    {
        const Recusa r = Recusada(*a, list);
        EXPECT_EQ(r.code, kRowChanged) << r.text;
    }
    EXPECT_EQ(read("DESCONTO || '/' || OBSERVACAO", 1010), "7,5/primeira revisão");
    // Order 1011, which nobody else touched, saves by the same fields.
    list.CancelUpdates();
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1011)));
    list.Edit();
    list.FieldByName("OBSERVACAO") = "Açougue São Jorge";
    list.Post();
    Grava(*a, list);
    EXPECT_EQ(read("PEDIDO_CLIENTE || '/' || OBSERVACAO", 1011), "PC-2/Açougue São Jorge");
    // A list that lost a field the modify writes from says so, as before.
    list.Close();
    list.SQL().setText("SELECT NUMERO, PEDIDO_CLIENTE, NVL(DESCONTO, 0) DESCONTO, SITUACAO FROM ORVEK_VEN.PEDIDO ORDER BY NUMERO");
    list.Open();
    list.Edit();
    list.FieldByName("SITUACAO") = "FA";
    list.Post();
    try {
        Grava(*a, list);
        FAIL() << "a bind naming no field went unnoticed";
    } catch (const core::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("OBSERVACAO"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read("SITUACAO", 1010), "AB");
}

}  // namespace

// A wide list (its rows packed, each keeping what differs from the first): rows never changed
// go through edit, save, a refused save, a refresh, cancel and delete as read, beside another
// desk's changes.
TEST_F(Desks, WideRowsGoThroughEditSaveRefreshCancelAndDeleteAsRead) {
    a->Execute("INSERT INTO ORVEK_VEN.PEDIDO VALUES (1012, 'OC-7782', NULL, 'primeira', 'AB')");
    Query list(a->DatabaseName);
    UpdateSql upd;
    makeList(list, upd);
    list.UnpackedBytes = 0;  // every row packed, as in a long list
    list.SQL().setText("SELECT NUMERO, PEDIDO_CLIENTE, NVL(DESCONTO, 0) DESCONTO, OBSERVACAO, SITUACAO, 0 SELECIONA,"
                       " 'Açougue São Jorge' CLIENTE, '23.456.789/0001-01' CNPJ, 'SP' UF, NULL VAZIO"
                       " FROM ORVEK_VEN.PEDIDO ORDER BY NUMERO");
    upd.DeleteSQL.setText("DELETE FROM ORVEK_VEN.PEDIDO WHERE NUMERO = :OLD_NUMERO");
    list.Open();
    ASSERT_EQ(list.FieldCount(), 10);
    auto row = [&list] {
        return list.FieldByName("NUMERO").AsString() + "|" + list.FieldByName("PEDIDO_CLIENTE").AsString() + "|" +
               list.FieldByName("DESCONTO").AsString() + "|" + list.FieldByName("OBSERVACAO").AsString() + "|" +
               list.FieldByName("SITUACAO").AsString() + "|" + list.FieldByName("CLIENTE").AsString() + "|" +
               list.FieldByName("CNPJ").AsString() + "|" + (list.FieldByName("VAZIO").IsNull() ? "nulo" : "?");
    };
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1012)));
    EXPECT_EQ(row(), "1012|OC-7782|0|primeira|AB|Açougue São Jorge|23.456.789/0001-01|nulo");
    const Bookmark terceiro = list.GetBookmark();

    // B notes 1011; A edits 1012, which B left alone, and saves.
    b->Execute("UPDATE ORVEK_VEN.PEDIDO SET OBSERVACAO = 'segunda, da mesa B' WHERE NUMERO = 1011");
    list.Edit();
    list.FieldByName("OBSERVACAO") = "terceira, urgente";
    list.Post();
    Grava(*a, list);
    EXPECT_EQ(read("OBSERVACAO", 1012), "terceira, urgente");
    EXPECT_EQ(row(), "1012|OC-7782|0|terceira, urgente|AB|Açougue São Jorge|23.456.789/0001-01|nulo");

    // A's older reading of 1011 is refused and kept; the cancel puts the row back as read.
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1011)));
    list.Edit();
    list.FieldByName("DESCONTO").SetAsString("7,5");
    list.Post();
    EXPECT_THROW(Grava(*a, list), core::DatabaseError);
    EXPECT_EQ(list.FieldByName("DESCONTO").AsString(), "7,5");
    list.CancelUpdates();
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1011)));
    EXPECT_EQ(row(), "1011|PC-2|5|segunda|FA|Açougue São Jorge|23.456.789/0001-01|nulo");
    // Read again, the row takes B's note, and the same change saves.
    ASSERT_TRUE(list.RefreshRecord(false));
    EXPECT_EQ(row(), "1011|PC-2|5|segunda, da mesa B|FA|Açougue São Jorge|23.456.789/0001-01|nulo");
    list.Edit();
    list.FieldByName("DESCONTO").SetAsString("7,5");
    list.Post();
    Grava(*a, list);
    EXPECT_EQ(read("DESCONTO || '/' || OBSERVACAO", 1011), "7,5/segunda, da mesa B");

    // An edit left without a change writes nothing; a delete saves.
    ASSERT_TRUE(list.Locate("NUMERO", core::Variant(1010)));
    list.Edit();
    list.FieldByName("OBSERVACAO") = "rascunho";
    list.Cancel();
    EXPECT_EQ(list.GetUpdateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(row(), "1010|PC-1|0|primeira|AB|Açougue São Jorge|23.456.789/0001-01|nulo");
    list.Delete();
    Grava(*a, list);
    EXPECT_EQ(read("COUNT(*)", 1010), "0");

    std::vector<std::string> seen;
    for (list.First(); !list.Eof(); list.Next()) seen.push_back(row());
    EXPECT_EQ(seen, (std::vector<std::string>{"1011|PC-2|7,5|segunda, da mesa B|FA|Açougue São Jorge|23.456.789/0001-01|nulo",
                                              "1012|OC-7782|0|terceira, urgente|AB|Açougue São Jorge|23.456.789/0001-01|nulo"}));
    list.GotoBookmark(terceiro);
    EXPECT_EQ(list.FieldByName("PEDIDO_CLIENTE").AsString(), "OC-7782");
}
