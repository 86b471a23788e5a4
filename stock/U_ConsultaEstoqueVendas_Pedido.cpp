#include "stock/U_ConsultaEstoqueVendas_Pedido.h"

#include <QString>

#include "frame/U_ORVEK.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "sales/Vendas.h"
#include "stock/U_ConsultaEstoqueVendas.h"

namespace {

constexpr const char* kTituloAtencao = "Atenção";

void Aviso(const std::string& texto) { ui::MessageBox(texto, kTituloAtencao, ui::MB_OK | ui::MB_ICONWARNING); }

// A right of the session user's employee row: 0 when absent or null.
std::int64_t DireitoFuncionario(const char* coluna) {
    db::Query q("Data_Base");
    q.SQL().setText(std::string("SELECT /*PRG# 7654*/ ") + coluna + " FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = USER");
    q.Open();
    if (q.IsEmpty() || q.Fields(0).IsNull()) return 0;
    return q.Fields(0).AsInteger();
}

bool MesmoValor(const core::Variant& a, const core::Variant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

bool EhTotalDaConsulta(const std::string& campo) {
    const QString c = QString::fromStdString(campo);
    return c.compare("QUANTIDADE_PEDIDO_CAIXA_TOTAL", Qt::CaseInsensitive) == 0 ||
           c.compare("QUANTIDADE_PEDIDO_PESO_TOTAL", Qt::CaseInsensitive) == 0;
}

// The order list built hidden, narrowed to the one order, and its alter button pressed: the
// editor then runs exactly as it does from the list. Both forms are released on every path.
void AbreEditorNaLista(TF_ConsultaEstoqueVendas& form, const ParametrosPedidoEstoque& p) {
    // The editor's controls are bound by name to the list in this variable.
    F_DigitacaoPedido = ui::CreateForm<TF_DigitacaoPedido>(&form);
    TF_DigitacaoPedido* lista = F_DigitacaoPedido;
    auto libera = [lista] {
        if (F_DigitacaoPedidoDetalhe) F_DigitacaoPedidoDetalhe->Release();
        lista->Release();
    };
    try {
        lista->origem = "CA";
        db::Query& q = lista->MainTable;
        q.Close();
        SubstituiTextoSQL(q, kFiltroData, kFiltroDataPedido);
        SubstituiTextoSQL(q, kFiltroPedido, kFiltroPedidoSequencial);
        q.ParamByName("SOMENTE_AGUARDANDO_LIBERACAO") = core::Variant(p.SOMENTE_AGUARDANDO_LIBERACAO);
        q.ParamByName("REGIAO_VENDA") = core::Variant(p.REGIAO_VENDA);
        q.ParamByName("CODIGO_EQUIPE_VENDA") = core::Variant(p.CODIGO_EQUIPE_VENDA);
        q.ParamByName("CONSULTA") = core::Variant(p.CONSULTA);
        q.ParamByName("CODIGO_EMPRESA") = p.CODIGO_EMPRESA;
        q.ParamByName("SEQUENCIAL_PEDIDO") = p.SEQUENCIAL_PEDIDO;
        q.ParamByName("DATA") = core::Variant(p.DATA);
        q.ParamByName("DATA_FINAL") = core::Variant(p.DATA_FINAL);
        q.Open();
        // The statement leaves out what the user may not see; say why instead of an empty editor.
        if (q.IsEmpty() && RecusaPedidoNaoVisivel(p)) {
            libera();
            return;
        }
        lista->Q_Parametros.Close();
        lista->Q_Parametros.ParamByName("CODIGO_EMPRESA") = p.CODIGO_EMPRESA;
        lista->Q_Parametros.Open();
        lista->B_Altera->Click();
    } catch (...) {
        libera();
        throw;
    }
    libera();
}

}  // namespace

std::function<void(TF_ConsultaEstoqueVendas&, const ParametrosPedidoEstoque&)> AbreEditorPedido = AbreEditorNaLista;

std::string RetornaRamoAtividade(const core::Variant& codigoEmpresa) {
    db::Query q("Data_Base");
    q.SQL().add("SELECT RAMO_ATIVIDADE FROM ORVEK_FIS.EMPRESA ");
    q.SQL().add(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ");
    q.ParamByName("CODIGO_EMPRESA") = codigoEmpresa;
    q.Open();
    return q.IsEmpty() ? std::string() : q.Fields(0).AsString();
}

ParametrosPedidoEstoque ParametrosDoPedido(const db::Query& d) {
    ParametrosPedidoEstoque p;
    p.CODIGO_EMPRESA = d.FieldByName("CODIGO_EMPRESA").Value();
    p.SEQUENCIAL_PEDIDO = d.FieldByName("SEQUENCIAL_PEDIDO").Value();
    p.DATA = core::DateOf(d.FieldByName("DATA_EMISSAO").AsDateTime());
    p.DATA_FINAL = p.DATA;
    p.ID_EQUIPE_VENDA = d.FieldByName("ID_EQUIPE_VENDA").Value();
    return p;
}

bool RecusaPedidoNaoVisivel(const ParametrosPedidoEstoque& p) {
    if (!p.ID_EQUIPE_VENDA.isNull()) {
        db::Query q("Data_Base");
        q.SQL().setText("SELECT /*PRG# 7654*/ CODIGO_EQUIPE_VENDA, DESCRICAO FROM ORVEK_VEN.EQUIPE_VENDA "
                        "WHERE ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA");
        q.ParamByName("ID_EQUIPE_VENDA") = p.ID_EQUIPE_VENDA;
        q.Open();
        const std::string codigo = q.IsEmpty() ? std::string() : q.Fields(0).AsString();
        const std::string descricao = q.IsEmpty() ? std::string() : q.Fields(1).AsString();
        Aviso("Este pedido não pode ser exibido. O Funcionário não pertence a Equipe de vendas ou não tem permissão "
              "para visualizar os pedidos da equipe.\nVerifique no cadastro da Equipe de Vendas " +
              codigo + " - " + descricao + " na aba Usuários");
        return true;
    }
    if (DireitoFuncionario("VISUALIZAR_PEDIDOS") == 0) {
        Aviso("Este pedido não pode ser exibido. O Funcionário não tem permissão para visualizar pedidos. "
              "Verifique as permissões no cadastro de Entidade - Funcionário");
        return true;
    }
    return false;
}

bool PedidoAlterado(TF_ConsultaEstoqueVendas& form, db::Query& detalhe) {
    db::Query q("Data_Base");
    q.SQL().setText(detalhe.SQL().joined());
    const core::Variant pedido = detalhe.FieldByName("SEQUENCIAL_PEDIDO").Value();
    db::DataSet* mestre = form.DS_Consulta->GetDataSet();
    for (int i = 0; i < q.ParamCount() && i < detalhe.ParamCount(); ++i) {
        db::Param& destino = q.Params()[i];
        const db::Param& origem = detalhe.Params()[i];
        if (QString::fromStdString(destino.Name()).compare("SEQUENCIAL_PEDIDO", Qt::CaseInsensitive) == 0) {
            destino = pedido;
        } else if (origem.Bound()) {
            destino = origem.Value();
        } else if (mestre && mestre->FindField(origem.Name())) {
            // Taken through the master link from the product row.
            destino = mestre->FieldByName(origem.Name()).Value();
        }
    }
    q.Open();
    // Rows of the order the view shows that the re-reading lacks (the order cancelled, a
    // reservation deleted in the editor) are a change as well as new or different ones.
    const db::Field& chavePedido = detalhe.FieldByName("SEQUENCIAL_PEDIDO");
    int mostradas = 0;
    for (int r = 0; r < detalhe.RecordCount(); ++r)
        if (MesmoValor(detalhe.ValueAt(r, chavePedido), pedido)) ++mostradas;
    if (q.RecordCount() != mostradas) return true;
    for (; !q.Eof(); q.Next()) {
        const std::vector<core::Variant> chave{q.FieldByName("SEQUENCIAL_PEDIDO").Value(), q.FieldByName("SEQUENCIAL_PRODUTO").Value()};
        if (!detalhe.Locate("SEQUENCIAL_PEDIDO;SEQUENCIAL_PRODUTO", chave, {false, true})) return true;
        for (int c = 0; c < q.FieldCount(); ++c) {
            const db::Field& novo = q.Fields(c);
            // Sums over every row listed: re-read for one order they always differ from the
            // view's, whether or not the order changed.
            if (EhTotalDaConsulta(novo.FieldName())) continue;
            const db::Field* atual = detalhe.FindField(novo.FieldName());
            if (!atual || !MesmoValor(novo.Value(), atual->Value())) return true;
        }
    }
    return false;
}

void TF_ConsultaEstoqueVendas::B_DetalhePedidoClick() {
    Atendimento atendimento(*this);
    if (!Q_ConsultaDetalhe.Active() || Q_ConsultaDetalhe.IsEmpty()) return;
    if (RetornaRamoAtividade(RetornaEmpresa()) != "FRIG") return;
    if (DireitoFuncionario("ALTERAR_PEDIDOS") == 0) {
        Aviso("Este pedido não pode ser exibido. O Funcionário não tem permissão para Alterar Pedidos enviados para "
              "Expedição. Verifique as permissões no cadastro de Entidade - Funcionário");
        return;
    }
    const ParametrosPedidoEstoque parametros = ParametrosDoPedido(Q_ConsultaDetalhe);
    // The change check runs after the editor, also when it failed.
    auto verificaAlteracao = [this] {
        if (!PedidoAlterado(*this, Q_ConsultaDetalhe)) return;
        LayoutConsulta = std::make_unique<TcxGridStatus>(*DBTVConsulta);
        LayoutDetalhe = std::make_unique<TcxGridStatus>(*DBTVConsultaDetalhe);
        // A failed stock job is said (ExecutaAtualizacaoEstoque shows it); the order view and the
        // product's figures are re-read all the same, or the changed order would not show.
        const core::Variant online = RetornaConfiguracao("ESTOQUE_ON_LINE");
        if (!online.isNull() && online.toInt64() == 0) ExecutaAtualizacaoEstoque();
        Q_ConsultaDetalhe.Close();
        Q_ConsultaDetalhe.Open();
        AtualizaTotaisProduto();
        LayoutConsulta->Restore(*DBTVConsulta);
        LayoutDetalhe->Restore(*DBTVConsultaDetalhe);
    };
    try {
        AbreEditorPedido(*this, parametros);
    } catch (...) {
        verificaAlteracao();
        throw;
    }
    verificaAlteracao();
}
