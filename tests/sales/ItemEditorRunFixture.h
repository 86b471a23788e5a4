// The item editor run on an order of the demo list: the order editor opens the order, the test
// positions its item query and runs the item editor modally with NovoRegistro or AlteraRegistro.
#pragma once
#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/db/UpdateSql.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"

namespace orderstest {

class ItemEditorRunTest : public EditorTest {
protected:
    using Passo = std::function<void(TF_DigitacaoPedidoDetalheProduto&)>;

    // Runs the item editor on order `numero`: on a new item when `item` is 0, else on that item.
    // `passo` works the editor; the editor is then left with "Sair" unless it closed itself.
    void NoItem(const std::string& numero, double item, const Passo& passo) {
        NoEditor(numero, [&](TF_DigitacaoPedidoDetalhe& e) {
            PreparaItens(e);
            auto* editor = ui::CreateForm<TF_DigitacaoPedidoDetalheProduto>(&e);
            EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, editor);
            script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
                auto& ed = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
                passo(ed);
                if (ed.ModalResult() != ui::mrNone) return static_cast<int>(ui::mrNone);
                // Left without saving: the row is dropped, so closing asks nothing.
                if (ed.EmEdicao()) ed.Item().Cancel();
                return static_cast<int>(ui::mrCancel);
            });
            if (item == 0) {
                editor->NovoRegistro(e.Q_Item_Pedido);
            } else {
                EXPECT_TRUE(e.Q_Item_Pedido.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(item)));
                editor->AlteraRegistro(e.Q_Item_Pedido);
            }
            delete editor;
            EXPECT_EQ(F_DigitacaoPedidoDetalheProduto, nullptr);
            e.Q_Item_Pedido.Close();
            return ui::mrCancel;
        });
    }

    // Types into an edit as the user does (the field takes the text when the edit is left).
    static void Digita(ui::Edit* edit, const std::string& texto) {
        edit->setText(QString::fromStdString(texto));
        Q_EMIT edit->textEdited(edit->text());
    }

    // Moves the focus as the user does; false when a handler refused with the silent abort.
    // Any other error is recorded as the error form would show it.
    bool Foca(ui::Form& form, ui::Control* c) {
        try {
            form.SetActiveControl(c);
            return true;
        } catch (const core::Abort&) {
            return false;
        } catch (const std::exception& ex) {
            errors.push_back(ex.what());
            return false;
        }
    }

    // The item query with the columns the item editor binds, for as long as the order editor's
    // own item query does not carry them: stored columns written back by a cached update with
    // the product key looked up from its code, the shown unit words turned back into codes.
    void PreparaItens(TF_DigitacaoPedidoDetalhe& e) {
        db::Query& q = e.Q_Item_Pedido;
        if (!q.Active()) e.AbreItens();
        if (q.FindField("CODIGO_PRODUTO") && q.FindField("DESC_UNIDADE_PRODUTO") && q.UpdateObject) return;
        q.Close();
        q.SQL().setText(kItens);
        q.CachedUpdates = true;
        update_ = std::make_unique<db::UpdateSql>();
        update_->InsertSQL.setText(kInsere);
        update_->ModifySQL.setText(kAltera);
        update_->DeleteSQL.setText("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO");
        q.UpdateObject = update_.get();
        q.AfterInsert = [&e](db::DataSet& d) {
            d.FieldByName("SEQUENCIAL_ITEM_PEDIDO") = core::Variant(ProximaSequencia("ORVEK_VEN.SQ_ITEM_PEDIDO"));
            d.FieldByName("SEQUENCIAL_PEDIDO") = e.Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
            d.FieldByName("TIPO_UNIDADE_MEDIDA") = core::Variant("U");
            d.FieldByName("DESCONTO") = core::Variant(0.0);
            d.FieldByName("ID_CAMPANHA_FIFO") = core::Variant(0.0);
        };
        q.ParamByName("SEQUENCIAL_PEDIDO") = e.Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
        q.Open();
    }

    core::Variant Item(double item, const std::string& coluna) {
        return scalar("SELECT " + coluna + " FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = " + std::to_string(static_cast<long long>(item)));
    }

    std::unique_ptr<db::UpdateSql> update_;

    static constexpr const char* kItens = R"SQL(SELECT IT.SEQUENCIAL_ITEM_PEDIDO, IT.SEQUENCIAL_PEDIDO, IT.SEQUENCIAL_PRODUTO,
       P.CODIGO_PRODUTO, P.DESCRICAO NOME, P.TIPO_CLASSIFICACAO, P.SEQUENCIAL_LINHA,
       CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN 'UN' ELSE 'KG' END TIPO_UNIDADE_MEDIDA,
       CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN 'UNIDADE' ELSE 'QUILOS' END DESC_UNIDADE,
       NVL(P.CODIGO_UNIDADE_PESO, P.CODIGO_UNIDADE_MEDIDA) CODIGO_UNIDADE_MEDIDA, U.DESCRICAO DESC_UNIDADE_PRODUTO,
       IT.QUANTIDADE, IT.QUANTIDADE_EXPEDIDO, IT.QUANTIDADE_PESO, IT.VALOR_UNITARIO, IT.DESCONTO, IT.COMISSAO,
       ROUND(NVL(IT.QUANTIDADE, 0) * NVL(IT.VALOR_UNITARIO, 0), 2) + 0.0 VALOR_TOTAL, 0 VALOR_TOTAL_GERAL_PEDIDO,
       IT.MODO_EMBARQUE, IT.PERMITE_CARREGAR_PRODUCAO_DIA, IT.ID_DESTINO_ABATE, CAST(NULL AS VARCHAR2(60)) DESCRICAO_DESTINO_ABATE,
       NVL(IT.ID_CAMPANHA_FIFO, 0) ID_CAMPANHA_FIFO, CAST(NULL AS VARCHAR2(60)) DESCRICAO_CAMPANHA,
       NVL(IT.EXPEDIDO, 0) EXPEDIDO_ITEM, 0 EXPEDIDO, NVL(IT.TRAVA_QTDE_ITEM_REFATURADO, 0) TRAVA_QTDE_ITEM_REFATURADO,
       IT.OBSERVACAO, IT.QUANTIDADE_AUXILIAR, IT.CODIGO_ITEM_PEDIDO_CLIENTE, IT.CODIGO_PRODUTO_CLIENTE, IT.SEQUENCIAL_TABELA_PRECO,
       IT.NUMERO_DRAWNBACK, IT.PESO_MEDIO_ESTOQUE PESO_MEDIO, IT.ROTULO,
       CAST(NULL AS NUMBER) CODIGO_PRODUTO_FATURAMENTO, CAST(NULL AS VARCHAR2(100)) NOME_PRODUTO_FATURAMENTO,
       CAST(NULL AS VARCHAR2(3)) UNIDADE_MEDIDA_FATURAMENTO, CAST(NULL AS VARCHAR2(40)) DESC_UNIDADE_MEDIDA_FAT,
       CAST(NULL AS NUMBER) QUANTIDADE_FATURAMENTO, CAST(NULL AS NUMBER) VALOR_UNITARIO_FATURAMENTO,
       CAST(NULL AS NUMBER) VALOR_TOTAL_FATURAMENTO, CAST(NULL AS NUMBER) ID_ORDEM_VENDA, CAST(NULL AS VARCHAR2(60)) DESC_ORDEM_VENDA,
       CAST(NULL AS NUMBER) DESATIVAR_CONTRATO
  FROM ORVEK_VEN.ITEM_PEDIDO IT
  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
  LEFT JOIN ORVEK_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = NVL(P.CODIGO_UNIDADE_PESO, P.CODIGO_UNIDADE_MEDIDA)
 WHERE IT.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
 ORDER BY IT.SEQUENCIAL_ITEM_PEDIDO)SQL";

    static constexpr const char* kInsere = R"SQL(INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,
    QUANTIDADE, QUANTIDADE_ORIGINAL, VALOR_UNITARIO, DESCONTO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, COMISSAO,
    PERMITE_CARREGAR_PRODUCAO_DIA, OBSERVACAO, QUANTIDADE_AUXILIAR, ID_CAMPANHA_FIFO)
VALUES (:SEQUENCIAL_ITEM_PEDIDO, :SEQUENCIAL_PEDIDO, (SELECT P.SEQUENCIAL_PRODUTO FROM ORVEK_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO),
    :QUANTIDADE, :QUANTIDADE, :VALOR_UNITARIO, NVL(:DESCONTO, 0),
    CASE WHEN :TIPO_UNIDADE_MEDIDA IN ('U', 'UN') THEN 'U' ELSE 'P' END, :MODO_EMBARQUE, :COMISSAO,
    :PERMITE_CARREGAR_PRODUCAO_DIA, :OBSERVACAO, :QUANTIDADE_AUXILIAR, :ID_CAMPANHA_FIFO))SQL";

    static constexpr const char* kAltera = R"SQL(UPDATE ORVEK_VEN.ITEM_PEDIDO
   SET SEQUENCIAL_PRODUTO = (SELECT P.SEQUENCIAL_PRODUTO FROM ORVEK_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO),
       QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :VALOR_UNITARIO, DESCONTO = NVL(:DESCONTO, 0),
       TIPO_UNIDADE_MEDIDA = CASE WHEN :TIPO_UNIDADE_MEDIDA IN ('U', 'UN') THEN 'U' ELSE 'P' END,
       MODO_EMBARQUE = :MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA = :PERMITE_CARREGAR_PRODUCAO_DIA,
       OBSERVACAO = :OBSERVACAO, QUANTIDADE_AUXILIAR = :QUANTIDADE_AUXILIAR
 WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO)SQL";
};

}  // namespace orderstest
