// The Ulvora transit guide: the host's item query reloaded with the invoices of the print by
// product and composition line, 15 lines a page from row 12, the observation block at the foot
// of every full page, and the frame on rows 27 to 39 (RDprint2). Also the stand-alone guide of
// the stand-alone form.
#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/core/Number.h"
#include "printing/certificates/U_Impressao_Certificado_Sanitario_Ulvora.h"
#include "printing/guides/Guias.h"

using namespace Valores;

namespace {

constexpr print::FontSet C17{print::FontMember::Comp17};
constexpr print::FontSet NORMAL{print::FontMember::Normal};

// Row comes before column, as in ImpF. The default font is C17, so a caller names a font just
// where it needs another, as the date parts at the foot do.
void P(TImpressao& i, int linha, int coluna, const std::string& texto, print::FontSet fonte = C17) {
    i.Rd->ImpF(linha, coluna, texto, fonte);
}
std::string Quantidade9(double v) { return AlinhaDireita(FormataQuantidade(v), 9); }
std::string Quantidade9(core::Currency v) { return AlinhaDireita(FormataQuantidade(v), 9); }
// Has the signature the position table expects, so kItemUlvora can hold it as the formatter of its
// quantity column. The two overloads above do the right alignment to 9 characters.
std::string QUANTIDADE9(const TImpressao& i) { return Quantidade9(i.CampoNumero("QUANTIDADE")); }

constexpr TPosicaoValor kItemUlvora[] = {
    {"DESCRICAO", 0, 5, C17, DESCRICAO},
    {"PESO", 0, 76, C17, PESO},
    {"QUANTIDADE", 0, 96, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 115, C17, NATUREZA_VOLUME},
};

// Items fill rows 12 to 26, since 12 + 15 = 27 is the first row of the frame. Raising either
// number pushes items into the frame.
constexpr int kPrimeira = 12;
constexpr int kLinhas = 15;
// Both the length of an observation chunk and the divisor that counts its rows; the two must stay
// equal for the block to end on the last item row.
constexpr int kLargura = 126;

// Closes a page with its totals, so it has to run before ZeraTotaisPagina. On a page break the
// query already stands on the first item of the next page, and the Campo values come from that
// row. On a transfer the shipping point, sender, origin and shipper come from the form's edits
// instead of the query or the prepared headers.
void MolduraUlvora(TImpressao& i) {
    TF_CertificadoInspecao& f = *i.Form;
    const bool t = Transferencia(i);
    const bool diversos = f.Diversos;
    P(i, 27, 18, NOTAS(i));
    P(i, 27, 58, Serie(i));
    P(i, 27, 122, Graus(i));
    P(i, 27, 76, PesoPagina(i));
    P(i, 27, 96, Quantidade9(i.QuantidadePagina));
    P(i, 29, 28, t ? f.edtPontoEmbarque->Text() : i.Campo("PONTO_EMBARQUE"));
    P(i, 29, 84, t ? f.edtRemetente->Text() : i.RemetenteCabecalho);
    P(i, 31, 28, "CARIMBO OFICIAL");
    P(i, 31, 84, diversos ? "DIVERSOS" : i.ConsignatarioCabecalho);
    if (t) {
        P(i, 32, 35, f.edtEstabelecimentoOrigem->Text());
    } else {
        // The origin falls back to the inspection number: with an empty ESTABELECIMENTO_ORIGEM and
        // SIF 123 the row reads "S.I.F 123".
        const std::string origem = i.Campo("ESTABELECIMENTO_ORIGEM");
        P(i, 32, 35, !origem.empty() ? origem : "S.I.F " + i.Campo("SIF"));
    }
    P(i, 32, 86, t ? f.edtEmbarcador->Text() : i.EmbarcadorCabecalho);
    P(i, 34, 33, MEIO_TRANSPORTE(i));
    // A mixed load replaces the destination by the same word as the consignee on row 31, here two
    // columns further right.
    if (diversos) P(i, 34, 86, "DIVERSOS");
    else P(i, 34, 84, DESTINO(i));
    P(i, 35, 35, core::TimeToStr(f.AdrockDateTimeEdit3->Time()));
    P(i, 35, 84, NUMERO_LACRE(i) + " / S.I.F " + i.Campo("SIF"));
    if (TemVias(i)) P(i, 37, 74, ViasImpressas(i));
    P(i, 39, 72, i.Campo("CIDADE"));
    P(i, 39, 98, DiaEmissao(i), NORMAL);
    P(i, 39, 110, MesEmissao(i), NORMAL);
    P(i, 39, 128, AnoEmissao(i), NORMAL);
}

// The 126 asterisks fill exactly one chunk, so the block opens with a full separator row and
// "Obs:" starts the second one.
std::string ComporTexto(const TImpressao& i) { return ReplicaTexto("*", kLargura) + "Obs:" + Texto::Apara(i.Form->Memo1->Text()); }

// One 126-character chunk of the block, padded with "X".
void LinhaBloco(TImpressao& i) {
    // Padding the last chunk to full width lets the removal below leave an empty string, which
    // ends the driver's loop. Called with the text already used up, it prints a row of 126 X, and
    // the last page is filled that way.
    if (Texto::Tamanho(i.TextoObservacao) < kLargura) i.TextoObservacao += ReplicaTexto("X", kLargura - Texto::Tamanho(i.TextoObservacao));
    // Trimming and RetiraQuebraLinha work on the printed copy; the stored text is cut by its raw
    // length, which keeps the number of chunks equal to the one the driver counted.
    P(i, i.LinhaAtual, 5, i.Form->RetiraQuebraLinha(Texto::Apara(Texto::Copia(i.TextoObservacao, 1, kLargura))));
    i.TextoObservacao = Texto::Apaga(i.TextoObservacao, kLargura);
    ++i.LinhaAtual;
}

// Reloads the query, settles the header values, then prints items page by page. Form texts win
// over query fields for consignee, sender and shipper unless they are blank. With no rows it still
// prints one frame, preceded by fifteen block rows if there is an observation.
void DriverGuiaUlvora(TImpressao& imp) {
    TF_CertificadoInspecao& f = *imp.Form;
    imp.LinhaAtual = kPrimeira;
    imp.ZeraTotaisPagina();
    imp.TextoObservacao = ComporTexto(imp);
    const bool temObservacao = !Texto::Apara(f.Memo1->Text()).empty();
    const int tamanho = Texto::Tamanho(imp.TextoObservacao);
    // Rounds up to whole rows. A 200-character memo gives 126 + 4 + 200 = 330 characters, and (330
    // + 125) / 126 = 3 rows, which leaves 12 items a page. A blank memo gives 0, and the text
    // composed above is then not printed.
    const int linhasObservacao = temObservacao ? (tamanho + kLargura - 1) / kLargura : 0;
    // Has to come before the Campo calls below, which read the reloaded rows.
    RecarregaRelatorio(imp.Relatorio());
    db::Query& q = imp.Relatorio();
    q.First();
    const std::string consignatario = f.edit_consignatario->Text();
    imp.ConsignatarioCabecalho = Texto::Apara(consignatario).empty() ? imp.Campo("CONSIGNATARIO") : consignatario;
    const core::DateTime d = f.edit_data_emissao->Date();
    // An unset date has the value 0 and is replaced by today's.
    imp.DataEmissao = d.value > 0 ? d : Motor::Hoje();
    // This sender has its own header rule, and the form's sender and shipper edits are not
    // consulted here.
    if (imp.Campo("REMETENTE") == "BELCORA") {
        RemetenteBelcora(imp);
    } else {
        const std::string r = f.edit_remetente->Text(), e = f.edit_embarcador->Text();
        imp.RemetenteCabecalho = Texto::Apara(r).empty() ? imp.Campo("REMETENTE") : r;
        imp.EmbarcadorCabecalho = Texto::Apara(e).empty() ? imp.Campo("EMBARCADOR") : e;
    }

    while (!q.Eof()) {
        // Tested before an item is printed, not after, so a new page starts just when another item
        // needs it. When the last item fills the page, the closing call after the loop prints its
        // frame without an empty page behind it.
        if (imp.LinhaAtual - kPrimeira == kLinhas) {
            MolduraUlvora(imp);
            imp.Rd->Novapagina();
            imp.LinhaAtual = kPrimeira;
            imp.ZeraTotaisPagina();
        }
        Motor::ImprimePosicoes(imp, kItemUlvora, 0, imp.LinhaAtual);
        imp.SomaTotaisPagina();
        ++imp.LinhaAtual;
        // The block at the foot of the page.
        if (linhasObservacao > 0 && imp.LinhaAtual - kPrimeira == kLinhas - linhasObservacao) {
            while (!imp.TextoObservacao.empty()) LinhaBloco(imp);
            // The block has used up the text, so it is composed afresh for the next page. The
            // block has also moved LinhaAtual to the page limit: 12 items and 3 rows make 15, and
            // the next item breaks the page.
            imp.TextoObservacao = ComporTexto(imp);
        }
        q.Next();
        f.VerificaDiversos();
    }

    // A last page that stopped short of the block's position gets it here, followed by rows of X
    // down to row 26. With 5 items and a 3-row block, rows 17 to 19 hold the text and rows 20 to
    // 26 the filler. If the block is already printed, the page is full and the loop does not run.
    if (temObservacao) {
        while (imp.LinhaAtual - kPrimeira < kLinhas) LinhaBloco(imp);
    } else if (imp.LinhaAtual - kPrimeira > 0 && imp.LinhaAtual - kPrimeira < kLinhas) {
        // Without an observation, one row of asterisks closes the list. A full page has no row
        // left for it, and a page without items gets none.
        P(imp, imp.LinhaAtual, 5, ReplicaCaractere('*', 74), NORMAL);
        ++imp.LinhaAtual;
    }
    MolduraUlvora(imp);
}

// ---- the stand-alone guide ----

void MolduraAvulsaGuia(TImpressao& i, const std::string (&retidos)[4], double peso, double volume) {
    TF_CertificadoInspecaoAvulsa& a = *i.Avulsa;
    P(i, 27, 18, a.Edit8->Text());
    P(i, 27, 58, a.Edit9->Text());
    P(i, 27, 122, a.Edit10->Text() + " " + a.Edit11->Text());
    P(i, 27, 76, Peso15(peso));
    P(i, 27, 96, Quantidade9(volume));
    P(i, 29, 28, a.Edit12->Text());
    P(i, 29, 84, retidos[2]);
    P(i, 31, 28, "CARIMBO OFICIAL");
    P(i, 31, 84, retidos[0]);
    P(i, 32, 35, a.Edit14->Text());
    P(i, 32, 86, retidos[3]);
    P(i, 34, 33, a.Edit3->Text());
    P(i, 34, 84, retidos[1]);
    P(i, 35, 35, a.Edit5->Text());
    P(i, 35, 84, a.Edit6->Text() + " / " + a.Edit14->Text());
    P(i, 37, 74, a.Edit7->Text());
    P(i, 39, 72, a.Q_Empresa->FieldByName("DESCRICAO_CIDADE").AsString());
    const core::DateTime hoje = Motor::Hoje();
    P(i, 39, 98, Dia(hoje), NORMAL);
    P(i, 39, 110, Mes(hoje), NORMAL);
    P(i, 39, 128, Ano4(hoje), NORMAL);
}

// Prints the form's own query as it stands, without reloading it, and counts rows in a local
// variable that is copied to LinhaAtual for each item.
void DriverGuiaAvulsa(TImpressao& imp) {
    TF_CertificadoInspecaoAvulsa& a = *imp.Avulsa;
    db::Query& q = *a.Q_Certificado_Avulsa;
    int linha = kPrimeira;
    core::Currency peso, volume;  // a page's sums, exact to the gram
    q.First();
    // The order matters to the frame, which picks by index: 0 goes to row 31, 1 to row 34, 2 to
    // row 29 and 3 to row 32.
    const std::string retidos[4] = {a.Edit2->Text(), a.Edit4->Text(), a.Edit13->Text(), a.Edit15->Text()};
    // The frame must come first, while the sums still belong to the page being closed; the sums
    // then restart at zero for the next one.
    auto quebra = [&] {
        MolduraAvulsaGuia(imp, retidos, peso.toDouble(), volume.toDouble());
        linha = kPrimeira;
        imp.Rd->Novapagina();
        peso = volume = core::Currency();
    };
    while (!q.Eof()) {
        if (linha - kPrimeira == kLinhas) quebra();
        imp.LinhaAtual = linha;
        // Formatted ahead of the description because the cut below needs the weight text and its
        // column to know where the description must end.
        const std::string pesoItem = Peso15(q.FieldByName("PESO").AsFloat());
        P(imp, linha, 5, Motor::CortaAntesDe(*imp.Rd, 5, q.FieldByName("DESCRICAO").AsString(), C17, 76, pesoItem, C17));
        P(imp, linha, 76, pesoItem);
        P(imp, linha, 96, Quantidade9(q.FieldByName("VOLUME").AsFloat()));
        P(imp, linha, 115, q.FieldByName("NATUREZA").AsString());
        // Summed as Currency rather than from the floating-point values printed above, so that
        // many items do not build up a rounding error.
        volume += q.FieldByName("VOLUME").AsCurrency();
        peso += q.FieldByName("PESO").AsCurrency();
        q.Next();
        ++linha;
    }
    // With a memo, a page full of items is closed and the text starts on a new page, where the
    // asterisk row is skipped because no items precede it. Without a memo, a full page goes
    // straight to the final frame.
    if (!a.Memo1->Lines().empty() || linha - kPrimeira < kLinhas) {
        if (linha - kPrimeira == kLinhas) quebra();
        if (linha != kPrimeira) {
            P(imp, linha, 5, ReplicaCaractere('*', 74), NORMAL);
            ++linha;
        }
    }
    std::string observacao = Texto::Apara(a.Memo1->Text());
    if (!observacao.empty()) observacao = "OBS:" + observacao;
    if (linha - kPrimeira < kLinhas - 1) {
        // Runs until the text is used up and 14 rows are taken, so row 26 stays blank on these
        // pages. After 5 items and the asterisks, rows 18 to 25 are printed, all X when there is
        // no memo. Longer text goes on to the next page through quebra.
        while (!observacao.empty() || linha - kPrimeira < kLinhas - 1) {
            if (linha - kPrimeira == kLinhas - 1) quebra();
            if (Texto::Tamanho(observacao) < kLargura) observacao += ReplicaTexto("X", kLargura - Texto::Tamanho(observacao));
            P(imp, linha, 5, a.RetiraQuebraLinha(Texto::Apara(Texto::Copia(observacao, 1, kLargura))));
            observacao = Texto::Apaga(observacao, kLargura);
            ++linha;
        }
    }
    MolduraAvulsaGuia(imp, retidos, peso.toDouble(), volume.toDouble());
}

}  // namespace

std::string TextoRecarregaRelatorio() {
    // The outer join keeps products without composition, with their plain sums. A composition line
    // scales them: 200 of weight at PERCENTUAL 30 gives 60, and 50 units at QUANTIDADE 2 give 100;
    // null or zero leaves the sum as it is. NOTAS spans the whole result, as in "101 a 105",
    // whereas CONSIGNATARIO and DESTINO turn to DIVERSOS row by row, when the invoices grouped
    // into that row differ.
    return R"(SELECT T2.*,
       CASE WHEN T2.NOTA_INI = T2.NOTA_FIM THEN TO_CHAR(T2.NOTA_INI) ELSE T2.NOTA_INI || ' a ' || T2.NOTA_FIM END NOTAS,
       CASE WHEN T2.CONSIGNATARIO_INI = T2.CONSIGNATARIO_FIM THEN T2.CONSIGNATARIO_INI ELSE 'DIVERSOS' END CONSIGNATARIO,
       CASE WHEN T2.DESTINO_INI = T2.DESTINO_FIM THEN T2.DESTINO_INI ELSE 'DIVERSOS' END DESTINO,
       CASE WHEN T2.ENDERECO_DESTINO_INI = T2.ENDERECO_DESTINO_FIM THEN T2.ENDERECO_DESTINO_INI ELSE 'DIVERSOS' END ENDERECO_DESTINO
  FROM (SELECT TMP.*,
               MIN(TMP.NOTA_MENOR) OVER () NOTA_INI,
               MAX(TMP.NOTA_MAIOR) OVER () NOTA_FIM,
               COUNT(*) OVER () QUANTIDADE_TOTAL,
               SUM(TMP.PESO) OVER () PESO_TOTAL
          FROM (SELECT NVL(C.DESCRICAO, NVL(PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO_FATURAMENTO)) DESCRICAO,
                       PROD.ESPECIE_VOLUME NATUREZA_VOLUME,
                       EMPRESA.CIDADE || ' - ' || EMPRESA.UF PONTO_EMBARQUE,
                       EMPRESA.CIDADE,
                       EMPRESA.ENDERECO || ' ' || EMPRESA.NUMERO ENDERECO_ORIGEM,
                       EMPRESA.RAZAO_SOCIAL REMETENTE,
                       MAX(NVL(NOTA.MARCA, ' ')) MARCA,
                       MIN(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_INI,
                       MAX(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_FIM,
                       EMPRESA.ESTABELECIMENTO_ORIGEM,
                       EMPRESA.RAZAO_SOCIAL EMBARCADOR,
                       SUBSTR(ORVEK_FRO.DESCRICAO_EQUIPAMENTO(ROMANEIO.CODIGO_VEICULO), 1, 100) || ' PLACA: ' || ROMANEIO.PLACA_VEICULO MEIO_TRANSPORTE,
                       ROMANEIO.PLACA_VEICULO,
                       MIN(CLIENTE.CIDADE || ' - ' || CLIENTE.UF) DESTINO_INI,
                       MAX(CLIENTE.CIDADE || ' - ' || CLIENTE.UF) DESTINO_FIM,
                       MIN(CLIENTE.ENDERECO || ' ' || CLIENTE.NUMERO) ENDERECO_DESTINO_INI,
                       MAX(CLIENTE.ENDERECO || ' ' || CLIENTE.NUMERO) ENDERECO_DESTINO_FIM,
                       TO_CHAR(ROMANEIO.DATA_SAIDA, 'HH24:MI') HORA_LACRE,
                       ROMANEIO.NUMERO_LACRE,
                       MIN(NOTA.NOTA_SAIDA) NOTA_MENOR,
                       MAX(NOTA.NOTA_SAIDA) NOTA_MAIOR,
                       CASE WHEN NVL(C.QUANTIDADE, 0) <> 0 THEN SUM(ITEM.QUANTIDADE) * C.QUANTIDADE ELSE SUM(ITEM.QUANTIDADE) END QUANTIDADE,
                       CASE WHEN SUM(ITEM.PESO) = 0 THEN 0
                            WHEN NVL(C.PERCENTUAL, 0) <> 0 THEN SUM(ITEM.PESO) * C.PERCENTUAL / 100
                            ELSE SUM(ITEM.PESO) END PESO,
                       NOTA.DATA_EMISSAO,
                       EMPRESA.SIF,
                       PROD.SEQUENCIAL_PRODUTO,
                       PED.SEQUENCIAL_PEDIDO,
                       PROD.CODIGO_PRODUTO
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
                   AND PED.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE=0)
                   AND NOTA.SITUACAO IN ('G', 'I')
                 GROUP BY PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO_FATURAMENTO, PROD.ESPECIE_VOLUME, PROD.SEQUENCIAL_PRODUTO,
                          PROD.CODIGO_PRODUTO, EMPRESA.CIDADE || ' - ' || EMPRESA.UF, EMPRESA.CIDADE,
                          EMPRESA.ENDERECO || ' ' || EMPRESA.NUMERO, EMPRESA.RAZAO_SOCIAL, EMPRESA.ESTABELECIMENTO_ORIGEM,
                          ROMANEIO.NUMERO_LACRE, ROMANEIO.DATA_SAIDA, ROMANEIO.CODIGO_VEICULO, ROMANEIO.PLACA_VEICULO,
                          NOTA.DATA_EMISSAO, PED.SEQUENCIAL_PEDIDO, EMPRESA.SIF, C.QUANTIDADE, C.PERCENTUAL, C.DESCRICAO) TMP) T2
 ORDER BY T2.CODIGO_PRODUTO)";
}

// Replaces whatever statement the query held; without the clear, the new text would be appended to
// the old one. The caller's earlier row position is lost.
void RecarregaRelatorio(db::Query& Q_Relatorio) {
    Q_Relatorio.Close();
    Q_Relatorio.SQL().clear();
    Q_Relatorio.SQL().add(TextoRecarregaRelatorio());
    Q_Relatorio.Open();
}

// Built once, on the first call, and shared by reference afterwards. DriverGuiaUlvora uses the row
// constants and kItemUlvora directly, so changing the variant here does not by itself move
// anything on the page.
const TLayoutDocumentoSanitario& LayoutGuiaUlvora() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_guia_transito_ulvora";
        l.Rotina = "Impressao_Guia_Transito_Ulvora";
        l.ClasseDocumento = TDocumentoSanitario::dsGuia;
        l.ComponenteImpressao = TComponenteImpressao::ciRDprint2;
        l.Variantes[0] = {kPrimeira, kLinhas, 0, kItemUlvora, {}, {}};
        l.RegrasEspeciais = TRegraEspecial::reRemetenteBelcora;
        l.Driver = DriverGuiaUlvora;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaAvulsoRostani() {
    static const TLayoutDocumentoSanitario l = [] {
        TLayoutDocumentoSanitario l;
        l.NomeExportacao = "ex_impressao_guia_transito_avulso_rostani";
        l.Rotina = "Impressao_Guia_Transito_Avulso_Rostani";
        l.ClasseDocumento = TDocumentoSanitario::dsGuia;
        l.Formulario = TFormularioDocumento::fdAvulso;
        // The position table stays empty because DriverGuiaAvulsa places its columns itself.
        l.Variantes[0] = {kPrimeira, kLinhas, 0, {}, {}, {}};
        l.ChamaVerificaDiversos = false;
        l.Driver = DriverGuiaAvulsa;
        return l;
    }();
    return l;
}
