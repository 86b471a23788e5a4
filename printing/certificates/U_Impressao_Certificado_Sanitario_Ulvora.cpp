// The narrow certificate sheets of Ulvora and UlvoraNorte (on RDprint2), and the item query by
// invoice that UlvoraNorte and Rostani put into the host's Q_Relatorio.
#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/core/Number.h"
#include "platform/db/Query.h"
#include "printing/certificates/Posicoes.h"
#include "printing/certificates/Sheets.h"
#include "printing/certificates/U_Impressao_Certificado_Sanitario_Ulvora.h"

using namespace Valores;
using Posicoes::C17;
using Posicoes::NORMAL;

namespace {

constexpr const char* Q_RazaoSocialEmpresa3 = "SELECT RAZAO_SOCIAL FROM ORVEK_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3";

std::string Diversos(const TImpressao&) { return "DIVERSOS"; }
std::string Consignatario(const TImpressao& i) { return i.ConsignatarioCabecalho; }
std::string Remetente(const TImpressao& i) { return i.RemetenteCabecalho; }
std::string Embarcador(const TImpressao& i) { return i.EmbarcadorCabecalho; }
std::string EdtRemetente(const TImpressao& i) { return i.Form->edtRemetente->Text(); }
std::string EdtEmbarcador(const TImpressao& i) { return i.Form->edtEmbarcador->Text(); }
std::string HoraSempre(const TImpressao& i) { return core::TimeToStr(i.Form->AdrockDateTimeEdit3->Time()); }
std::string ViasSempre(const TImpressao& i) { return core::FormatFloat("00", Vias(i)); }
std::string REMETENTE(const TImpressao& i) { return i.Campo("REMETENTE"); }
std::string NomeEmpresa(const TImpressao& i) { return i.Form->Q_Empresa->FieldByName("NOME_EMPRESA").AsString(); }
std::string NotaAnterior(const TImpressao& i) { return core::FloatToStr(i.NotaAnterior); }
bool QuebraNota(const TImpressao& i) { return i.MolduraQuebraNota; }
bool NaoQuebraNota(const TImpressao& i) { return !i.MolduraQuebraNota; }
bool QuebraFechamento(const TImpressao& i) { return i.MolduraQuebraFechamento; }

constexpr TPosicaoValor kItem[] = {
    {"DESCRICAO", 0, 9, C17, DESCRICAO},
    {"PESO", 0, 76, C17, PESO},
    {"QUANTIDADE", 0, 97, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 110, C17, NATUREZA_VOLUME},
};

constexpr TPosicaoValor kUlvoraMoldura[] = {
    {"NOTAS", 24, 22, C17, NOTAS},
    {"edSerie", 24, 52, C17, Serie},
    {"PesoPagina", 24, 76, C17, PesoPagina},
    {"QuantidadePagina", 24, 97, C17, QuantidadePagina},
    {"edGrau1 edGrau2", 24, 116, C17, Graus},
    {"edtRemetente", 26, 86, C17, EdtRemetente, Transferencia},
    {"RemetenteCabecalho", 26, 86, C17, Remetente, SemTransferencia},
    {"DIVERSOS", 27, 86, C17, Diversos, ComDiversos},
    {"ConsignatarioCabecalho", 27, 86, C17, Consignatario, SemDiversos},
    {"edtEmbarcador", 28, 86, C17, EdtEmbarcador, Transferencia},
    {"EmbarcadorCabecalho", 28, 86, C17, Embarcador, SemTransferencia},
    {"MEIO_TRANSPORTE", 29, 29, C17, MEIO_TRANSPORTE},
    {"DIVERSOS", 29, 86, C17, Diversos, ComDiversos},
    {"DESTINO", 29, 86, C17, DESTINO, SemDiversos},
    {"AdrockDateTimeEdit3", 30, 30, C17, HoraSempre},
    {"NUMERO_LACRE", 30, 86, C17, NUMERO_LACRE},
    {"edVias", 31, 61, C17, ViasSempre},
};
constexpr TPosicaoValor kDataHoje[] = {
    {"DiaEmissao", 34, 76, NORMAL, DiaHoje},
    {"MesEmissao", 34, 86, NORMAL, MesHoje},
    {"AnoEmissao", 34, 126, NORMAL, AnoHoje2},
};

constexpr TPosicaoValor kUlvoraNorteMoldura[] = {
    {"NOTAS", 24, 22, C17, NOTAS, NaoQuebraNota},
    {"NotaAnterior", 24, 22, C17, NotaAnterior, QuebraNota},
    {"edSerie", 24, 52, C17, Serie},
    {"PesoPagina", 24, 76, C17, PesoPagina},
    {"QuantidadePagina", 24, 96, C17, QuantidadePagina},
    {"edGrau1 edGrau2", 24, 116, C17, Graus},
    {"REMETENTE", 26, 86, C17, REMETENTE},
    {"DIVERSOS", 27, 86, C17, Diversos, ComDiversos},
    {"ConsignatarioCabecalho", 27, 86, C17, Consignatario, SemDiversos},
    {"NOME_EMPRESA", 28, 86, C17, NomeEmpresa},
    {"NOME_EMPRESA", 28, 30, C17, NomeEmpresa, QuebraFechamento},
    {"MEIO_TRANSPORTE", 29, 29, C17, MEIO_TRANSPORTE},
    {"DIVERSOS", 29, 86, C17, Diversos, ComDiversos},
    {"DESTINO", 29, 86, C17, DESTINO, SemDiversos},
    {"AdrockDateTimeEdit3", 30, 30, C17, HoraSempre},
    {"NUMERO_LACRE", 30, 86, C17, NUMERO_LACRE},
    {"edVias", 31, 61, C17, ViasSempre},
};

void CabecalhoUlvora(TImpressao& imp) {
    imp.ConsignatarioCabecalho = imp.Campo("CONSIGNATARIO");
    RemetenteBelcora(imp);
}

void CabecalhoUlvoraNorte(TImpressao& imp) { imp.ConsignatarioCabecalho = imp.Campo("CONSIGNATARIO"); }

// reClausulaInDaSelecao, then reSqlItensPropria.
void PreparacaoUlvoraNorte(TImpressao& imp) {
    LimpaClausulaIn(0);
    db::Query& pedidos = *imp.Form->Q_Pedidos;
    const db::Field& sequencial = pedidos.FieldByName("SEQUENCIAL_PEDIDO");
    for (int row : imp.Form->DBGrid2->SelectedRows()) InsereClausulaIn(0, core::Variant(pedidos.ValueAt(row, sequencial).toDouble()));
    SqlItensPropria(imp, ConsultaItensPorNota(false));
}

std::string ObservacaoMemo(const TImpressao& i) { return Motor::TextoMemo(*i.Form->Memo1); }

const TLinhasMemo kUlvora{.Cabecalho = CabecalhoUlvora, .Observacao = ObservacaoMemo};
const TLinhasMemo kUlvoraNorte{.Preparacao = PreparacaoUlvoraNorte, .Cabecalho = CabecalhoUlvoraNorte, .Observacao = ObservacaoMemo,
                               .QuebraPorNota = true};

TLayoutDocumentoSanitario Estreito(const char* nome, const char* rotina) {
    TLayoutDocumentoSanitario l;
    l.NomeExportacao = nome;
    l.Rotina = rotina;
    l.ComponenteImpressao = TComponenteImpressao::ciRDprint2;
    l.QuebraPagina = {true, "CONTINUA...", 0, 124, C17, true};
    l.RegraObservacao = {TComposicaoObservacao::coMemo, 126, 9, false, 0, 3, C17};
    l.Fechamento = {"*", 73, 9, NORMAL};
    l.ChamaVerificaDiversos = true;
    l.Driver = DriverLinhasMemo;
    return l;
}

}  // namespace

void RemetenteBelcora(TImpressao& imp) {
    if (imp.Campo("REMETENTE") != "BELCORA") {
        imp.RemetenteCabecalho = imp.Campo("REMETENTE");
        imp.EmbarcadorCabecalho = imp.Campo("EMBARCADOR");
        return;
    }
    db::Query q("Data_Base");
    q.SQL().add(Q_RazaoSocialEmpresa3);
    q.Open();
    imp.RemetenteCabecalho = q.IsEmpty() ? std::string() : q.FieldByName("RAZAO_SOCIAL").AsString();
    imp.EmbarcadorCabecalho = "FRIGORIFICO ULVORA LTDA";
}

void SqlItensPropria(TImpressao& imp, const std::string& sql) {
    db::Query& q = imp.Relatorio();
    q.Close();
    q.SQL().clear();
    q.SQL().add(sql);
    q.Open();
}

std::string ConsultaItensPorNota(bool rostani) {
    const std::string obsInner = rostani ? ",\n               PED.OBSERVACAO_CERTIFICADO" : "";
    const std::string obsGroup = rostani ? ", PED.OBSERVACAO_CERTIFICADO" : "";
    const std::string qtdeNota = rostani ? ",\n       COUNT(*) OVER (PARTITION BY T.NOTAS) QTDE_ITEM_NOTA" : "";
    return R"(SELECT T.*,
       CASE WHEN T.CONSIGNATARIO_INI = T.CONSIGNATARIO_FIM THEN T.CONSIGNATARIO_INI ELSE 'DIVERSOS' END CONSIGNATARIO,
       CASE WHEN T.DESTINO_INI = T.DESTINO_FIM THEN T.DESTINO_INI ELSE 'DIVERSOS' END DESTINO,
       CASE WHEN T.ENDERECO_DESTINO_INI = T.ENDERECO_DESTINO_FIM THEN T.ENDERECO_DESTINO_INI ELSE 'DIVERSOS' END ENDERECO_DESTINO,
       COUNT(*) OVER () QUANTIDADE_TOTAL,
       SUM(T.PESO) OVER () PESO_TOTAL)" +
           qtdeNota + R"(
  FROM (SELECT NVL(C.DESCRICAO, NVL(PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO_FATURAMENTO)) DESCRICAO,
               PROD.ESPECIE_VOLUME NATUREZA_VOLUME,
               EMPRESA.CIDADE || ' - ' || EMPRESA.UF PONTO_EMBARQUE,
               EMPRESA.CIDADE,
               EMPRESA.ENDERECO || ' ' || EMPRESA.NUMERO ENDERECO_ORIGEM,
               EMPRESA.RAZAO_SOCIAL REMETENTE,
               EMPRESA.RAZAO_SOCIAL EMBARCADOR,
               MAX(NVL(NOTA.MARCA, ' ')) MARCA,
               MIN(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_INI,
               MAX(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_FIM,
               EMPRESA.ESTABELECIMENTO_ORIGEM,
               SUBSTR(ORVEK_FRO.DESCRICAO_EQUIPAMENTO(ROMANEIO.CODIGO_VEICULO), 1, 100) || ' PLACA: ' || ROMANEIO.PLACA_VEICULO MEIO_TRANSPORTE,
               ROMANEIO.PLACA_VEICULO,
               MIN(CLIENTE.CIDADE || ' - ' || CLIENTE.UF) DESTINO_INI,
               MAX(CLIENTE.CIDADE || ' - ' || CLIENTE.UF) DESTINO_FIM,
               MIN(CLIENTE.ENDERECO || ' ' || CLIENTE.NUMERO) ENDERECO_DESTINO_INI,
               MAX(CLIENTE.ENDERECO || ' ' || CLIENTE.NUMERO) ENDERECO_DESTINO_FIM,
               TO_CHAR(ROMANEIO.DATA_SAIDA, 'HH24:MI') HORA_LACRE,
               ROMANEIO.NUMERO_LACRE,
               NOTA.NOTA_SAIDA NOTAS,
               CASE WHEN NVL(C.QUANTIDADE, 0) <> 0 THEN SUM(ITEM.QUANTIDADE) * C.QUANTIDADE ELSE SUM(ITEM.QUANTIDADE) END QUANTIDADE,
               CASE WHEN SUM(ITEM.PESO) = 0 THEN 0
                    WHEN NVL(C.PERCENTUAL, 0) <> 0 THEN SUM(ITEM.PESO) * C.PERCENTUAL / 100
                    ELSE SUM(ITEM.PESO) END PESO,
               NOTA.DATA_EMISSAO,
               PROD.SIF,
               PROD.CODIGO_PRODUTO,
               PED.SEQUENCIAL_PEDIDO)" +
           obsInner + R"(
          FROM ORVEK_MAT.NOTA_SAIDA NOTA, ORVEK_FIN.CLIENTE, ORVEK_FIS.EMPRESA, ORVEK_VEN.ROMANEIO,
               ORVEK_VEN.ITEM_SAIDA_PRODUTO ITEM, ORVEK_VEN.PRODUTO PROD, ORVEK_VEN.PEDIDO PED,
               ORVEK_VEN.COMPOSICAO_CERTIFICADO C
         WHERE NOTA.CODIGO_CLIENTE = CLIENTE.CODIGO_CLIENTE
           AND NOTA.CODIGO_EMPRESA = EMPRESA.CODIGO_EMPRESA
           AND NOTA.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO
           AND NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA
           AND NOTA.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO
           AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO
           AND PED.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO
           AND ITEM.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO(+)
           AND PED.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0)
           AND NOTA.SITUACAO IN ('G', 'I')
         GROUP BY PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO_FATURAMENTO, PROD.ESPECIE_VOLUME, PROD.CODIGO_PRODUTO,
                  EMPRESA.CIDADE || ' - ' || EMPRESA.UF, EMPRESA.CIDADE, EMPRESA.ENDERECO || ' ' || EMPRESA.NUMERO,
                  EMPRESA.RAZAO_SOCIAL, EMPRESA.ESTABELECIMENTO_ORIGEM, ROMANEIO.NUMERO_LACRE, ROMANEIO.DATA_SAIDA,
                  ROMANEIO.CODIGO_VEICULO, ROMANEIO.PLACA_VEICULO, NOTA.DATA_EMISSAO, NOTA.NOTA_SAIDA,
                  PED.SEQUENCIAL_PEDIDO, PROD.SIF, C.QUANTIDADE, C.PERCENTUAL, C.DESCRICAO)" +
           obsGroup + R"() T
 ORDER BY T.NOTAS, T.CODIGO_PRODUTO)";
}

const TLayoutDocumentoSanitario& LayoutUlvora() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Estreito("ex_impressao_certificado_sanitario_ulvora", "Impressao_Certificado_Sanitario_Ulvora");
        l.Variantes[0] = {11, 12, 0, kItem, kUlvoraMoldura, kDataHoje};
        l.RegrasEspeciais = TRegraEspecial::reRemetenteBelcora;
        l.LinhasMemo = &kUlvora;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutUlvoraNorte() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Estreito("ex_impressao_certificado_sanitario_ulvoranorte", "Impressao_Certificado_Sanitario_UlvoraNorte");
        l.Variantes[0] = {11, 12, 0, kItem, kUlvoraNorteMoldura, kDataHoje};
        l.RegrasEspeciais =
            TRegraEspecial::reClausulaInDaSelecao | TRegraEspecial::reSqlItensPropria | TRegraEspecial::reQuebraPorNota;
        l.LinhasMemo = &kUlvoraNorte;
        return l;
    }();
    return l;
}
