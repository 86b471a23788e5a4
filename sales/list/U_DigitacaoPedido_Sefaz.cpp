// The customer's tax-registry check of the order header.
#include "frame/U_ORVEK.h"
#include "framework/U_Login_Confirmacao.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Busy.h"
#include "platform/ui/Dialogs.h"
#include "sales/list/U_DigitacaoPedido.h"
#include "sales/rules/U_ServicosPedido.h"

bool TF_DigitacaoPedido::ativaConsultaSEFAZ(double categoria) {
    if (categoria == 0) return true;
    db::Query q("Data_Base");
    q.SQL().setText("SELECT 1 FROM ORVEK_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA"
                    " AND NVL(CONSULTA_SIT_CLIENTE_SEFAZ, 1) = 1");
    q.ParamByName("CATEGORIA") = core::Variant(categoria);
    q.Open();
    return !q.IsEmpty();
}

namespace {

void GravaOcorrenciaConsultaSefaz(const std::string& cgc, const std::string& linhas, double cliente) {
    db::Query q("Data_Base");
    q.SQL().setText(
        "INSERT INTO ORVEK_FIN.OCORRENCIA_CLIENTE (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, TIPO_CONSULTA, TIPO_OCORRENCIA,"
        " HISTORICO, DATA_CRIACAO, USUARIO, NOME_ARQUIVO, ARQUIVO)"
        " VALUES (ORVEK_FIN.SQ_OCORRENCIA_CLIENTE.NEXTVAL, :CLIENTE, SYSDATE, 'Z', 0, 'Consulta Automática Sefaz', SYSDATE, USER,"
        " :NOME_ARQUIVO, :ARQUIVO)");
    q.ParamByName("CLIENTE") = core::Variant(cliente);
    // The workstation's date names the file.
    q.ParamByName("NOME_ARQUIVO") = core::Variant(cgc + core::FormatDateTime("ddmmyyyy", core::CurrentClock().now()) + ".xml");
    q.ParamByName("ARQUIVO").SetAsBlob(linhas);
    q.ExecSQL();
}

void GravaBloqueioClienteSefaz(double cliente) {
    db::Query q("Data_Base");
    q.SQL().setText("INSERT INTO ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, CODIGO_CLIENTE, USUARIO,"
                    " TIPO_MOTIVO) VALUES (ORVEK_FIN.SQ_HISTORICO_BLOQUEIO_CLIENTE.NEXTVAL, SYSDATE, 'NEGATIVADO - INATIVO NA SEFAZ', 'B',"
                    " :CLIENTE, USER, 7)");
    q.ParamByName("CLIENTE") = core::Variant(cliente);
    q.ExecSQL();
}

// The answer as lines each ended by carriage return and line feed.
std::string LinhasCrLf(const std::string& texto) {
    if (texto.empty()) return {};
    std::string out, linha;
    for (char c : texto) {
        if (c == '\r') continue;
        if (c == '\n') {
            out += linha + "\r\n";
            linha.clear();
        } else {
            linha += c;
        }
    }
    if (!linha.empty()) out += linha + "\r\n";
    return out;
}

}  // namespace

std::string TF_DigitacaoPedido::ConsultaSituacaoClienteSefaz(double cliente, double empresa) {
    db::Query q("Data_Base");
    q.SQL().setText("SELECT CGC, UF, TIPO_PESSOA FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE");
    q.ParamByName("CLIENTE") = core::Variant(cliente);
    q.Open();
    const std::string cgc = q.IsEmpty() ? "" : q.FieldByName("CGC").AsString();
    const std::string uf = q.IsEmpty() ? "" : q.FieldByName("UF").AsString();
    const std::string tipo = q.IsEmpty() ? "" : q.FieldByName("TIPO_PESSOA").AsString();
    if (tipo != "J") return "H";
    try {
        std::string xml;
        int resultado = 0;
        {
            ui::BusyOperation ocupado("Consultando a situação cadastral do cliente na Sefaz");
            resultado = servicos_pedido::ConsultaCNPJ(cgc, uf, empresa, xml);
        }
        const std::string linhas = LinhasCrLf(xml);
        switch (resultado) {
            case 0:
            case 2:
            case -1:
                GravaOcorrenciaConsultaSefaz(cgc, linhas, cliente);
                return "H";
            case 1:
                GravaOcorrenciaConsultaSefaz(cgc, linhas, cliente);
                GravaBloqueioClienteSefaz(cliente);
                return "B";
            default:
                // 9 and anything else: no definite answer; releasable by an entitled user.
                return "N";
        }
    } catch (const core::Abort&) {
        throw;
    } catch (const std::exception&) {
        return "N";
    }
}

void TF_DigitacaoPedido::btnHabilitaPedidoClick(TEditorCabecalho& ed) {
    const std::string situacao = MainTable.FieldByName("SITUACAO_SINTEGRA").AsString();
    if (situacao == "B" || situacao == "H" || situacao == "F") {
        ui::MessageDlg("Não é possivel Habilitar o pedido por que o pedido esta com a situação: " + ed.txtSituacaoConsultaSefaz,
                       ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    db::Query direito("Data_Base");
    direito.SQL().setText("SELECT LIBERA_PEDIDO_SEM_SINTEGRA FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = TRIM(USER)");
    direito.Open();
    if (direito.IsEmpty() || direito.Fields(0).IsNull() || direito.Fields(0).AsInteger() != 1) {
        ui::MessageDlg("Usuário sem permissão para Habilitar o Pedido", ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    auto* login = ui::CreateForm<TF_Login_Confirmacao>(this);
    try {
        login->ShowModal();
        if (!login->conectou) {
            login->Free();
            return;
        }
        std::exception_ptr falha;
        try {
            std::string motivo;
            if (servicos_pedido::MotivoSintegra(motivo)) {
                ed.txtSituacaoConsultaSefaz = "HABILITADO PELO USUÁRIO";
                if (MainTable.State() != db::DataSetState::Edit && MainTable.State() != db::DataSetState::Insert) MainTable.Edit();
                MainTable.FieldByName("SITUACAO_SINTEGRA") = core::Variant("F");
                // Written at once, outside the save.
                db::Query q("Data_Base");
                q.SQL().setText("INSERT INTO ORVEK_FIN.OCORRENCIA_CLIENTE (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, TIPO_CONSULTA,"
                                " TIPO_OCORRENCIA, HISTORICO, DATA_CRIACAO, USUARIO) VALUES (ORVEK_FIN.SQ_OCORRENCIA_CLIENTE.NEXTVAL,"
                                " :CLIENTE, SYSDATE, 'O', 0, :HISTORICO, SYSDATE, USER)");
                q.ParamByName("CLIENTE") = MainTable.FieldByName("CODIGO_CLIENTE").Value();
                q.ParamByName("HISTORICO") = core::Variant(motivo);
                q.ExecSQL();
                ed.btnHabilitaPedidoHabilitado = false;
            }
        } catch (...) {
            falha = std::current_exception();
        }
        if (ed.Grava) ed.Grava();
        if (MainTable.State() != db::DataSetState::Edit && MainTable.State() != db::DataSetState::Insert) MainTable.Edit();
        if (falha) std::rethrow_exception(falha);
    } catch (...) {
        login->Free();
        throw core::Abort();
    }
    login->Free();
}
