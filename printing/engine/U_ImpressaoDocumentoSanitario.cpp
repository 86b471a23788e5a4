#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

#include <cmath>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr const char* kDataBase = "Data_Base";

// Step 1: the distinct edibility of the invoiced products of the print. The edible row comes
// first, so a print that mixes both kinds takes the edible variant whatever the database's
// order of the two rows.
constexpr const char* Q_ComestivelPedido = R"(SELECT DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL
  FROM ORVEK_MAT.NOTA_SAIDA NOTA, ORVEK_VEN.ITEM_SAIDA_PRODUTO ITEM, ORVEK_VEN.PRODUTO PROD
 WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA
   AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO
   AND NOTA.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
 ORDER BY 1 DESC)";

constexpr const char* Q_ComestivelClausulaIn = R"(SELECT DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL
  FROM ORVEK_MAT.NOTA_SAIDA NOTA, ORVEK_VEN.ITEM_SAIDA_PRODUTO ITEM, ORVEK_VEN.PRODUTO PROD
 WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA
   AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO
   AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE=0)
 ORDER BY 1 DESC)";

std::string Tagged(const std::string& sql, const std::string& etiqueta) {
    if (etiqueta.empty()) return sql;
    // The tag stands right after the first SELECT.
    return "SELECT " + etiqueta + sql.substr(6);
}

bool IsBlank(unsigned char c) { return c <= ' '; }

}  // namespace

// ---- text on characters ----

namespace Texto {

namespace {
// Byte offset of character `n` (0-based) of a UTF-8 text, or its size.
std::size_t Offset(const std::string& s, int n) {
    std::size_t i = 0;
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --n;
    }
    return i;
}
}  // namespace

std::string Copia(const std::string& s, int inicio, int quantidade) {
    if (quantidade <= 0) return {};
    if (inicio < 1) inicio = 1;
    const std::size_t a = Offset(s, inicio - 1);
    const std::size_t b = Offset(s, inicio - 1 + quantidade);
    return s.substr(a, b - a);
}

std::string Apaga(const std::string& s, int quantidade) { return s.substr(Offset(s, quantidade)); }

int Tamanho(const std::string& s) { return print::TextWidth(s); }

std::string Apara(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && IsBlank(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && IsBlank(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

bool Vazio(const std::string& s) { return s.empty(); }

}  // namespace Texto

// ---- the working values ----

std::string TImpressao::Campo(const char* nome) const { return Relatorio().FieldByName(nome).AsString(); }

double TImpressao::CampoNumero(const char* nome) const { return Relatorio().FieldByName(nome).AsFloat(); }

core::Currency TImpressao::CampoExato(const char* nome) const {
    const db::Field& f = Relatorio().FieldByName(nome);
    return f.IsNull() ? core::Currency() : f.AsCurrency();
}

void TImpressao::SomaTotaisPagina(const char* campoQuantidade) {
    QuantidadePagina += CampoExato(campoQuantidade);
    PesoPagina += CampoExato("PESO");
}

// ---- stamping ----

std::string BlocoCarimboLotes(TCarimboLotes modo, const std::string& etiqueta, bool etiquetaNoUpdate) {
    const std::string tag = etiqueta.empty() ? std::string() : etiqueta + " ";
    std::string filtro;
    if (modo == TCarimboLotes::clClausulaIn)
        filtro = "                 AND IP.SEQUENCIAL_PEDIDO IN (select numero from orvek.clausula_in where chave = 0)) LOOP\n";
    else
        filtro = "                 AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                 "                 AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO) LOOP\n";
    return "BEGIN\n"
           "FOR REG IN (SELECT " + tag + "LE.ID_LOTE_ENTRADA\n"
           "                FROM ORVEK_FIS.EMPRESA E, ORVEK_VEN.PEDIDO P, ORVEK_VEN.ITEM_PEDIDO IP,\n"
           "                     ORVEK_VEN.ITEM_PEDIDO_LOTE IPL, ORVEK_PCP.LOTE_ENTRADA LE\n"
           "               WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
           "                 AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO\n"
           "                 AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO\n"
           "                 AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE\n"
           "                 AND TO_CHAR(E.SIF) = LE.CODIGO_SIF\n" +
           filtro +
           "   UPDATE " + (etiquetaNoUpdate ? tag : std::string()) + "ORVEK_PCP.LOTE_ENTRADA\n"
           "      SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,\n"
           "          NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO\n"
           "    WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;\n"
           "  END LOOP;\n"
           "END;";
}

namespace Motor {

core::DateTime Hoje() { return core::DateOf(core::Now()); }

std::string TextoMemo(const ui::Memo& memo) {
    const std::string texto = memo.Text();
    std::string out;
    out.reserve(texto.size() + 16);
    for (char c : texto) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool MetodoC() {
    const core::Variant v = RetornaConfiguracao("calculo_faturamento");
    return !v.isNull() && v.toString() == "METODO_C";
}

TVarianteProduto VerificaComestivel(TImpressao& imp) {
    const TLayoutDocumentoSanitario& l = *imp.Layout;
    if (l.VerificacaoComestivel == TVerificacaoComestivel::vcNenhuma) return TVarianteProduto::vpComestivel;
    db::Query q(kDataBase);
    if (l.VerificacaoComestivel == TVerificacaoComestivel::vcPedidoAtual) {
        q.SQL().add(Tagged(Q_ComestivelPedido, l.EtiquetaComestivel));
        q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(imp.Relatorio().FieldByName("SEQUENCIAL_PEDIDO").AsInteger());
    } else {
        q.SQL().add(Tagged(Q_ComestivelClausulaIn, l.EtiquetaComestivel));
    }
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageDlg("Não há produtos para imprimir!", ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    return q.FieldByName("COMESTIVEL").AsInteger() == 1 ? TVarianteProduto::vpComestivel : TVarianteProduto::vpNaoComestivel;
}

void AjustaPagina(TImpressao& imp) {
    const TAjustePagina& a = imp.Layout->AjustePagina;
    if (a.QteLinhas) imp.Rd->TamanhoQteLinhas = a.QteLinhas;
    if (a.QteColunas) imp.Rd->TamanhoQteColunas = a.QteColunas;
    if (a.AjustaLPP) imp.Rd->TamanhoQteLPP = a.LPP;
    if (a.AjustaFonte) imp.Rd->FonteTamanhoPadrao = a.TamanhoFonte;
}

void CarimbaLotes(TImpressao& imp, TCarimboLotes modo) {
    if (modo == TCarimboLotes::clNenhum) return;
    const TLayoutDocumentoSanitario& l = *imp.Layout;
    db::Query q(kDataBase);
    q.SQL().add(BlocoCarimboLotes(modo, l.EtiquetaPrograma, (l.RegrasEspeciais & TRegraEspecial::reEtiquetaNoUpdate) != 0));
    q.ParamByName("TIPO_DOCUMENTO").SetAsString(imp.Form->AdrockRadioGroup1->ItemIndex() == 0 ? "G" : "C");
    q.ParamByName("NUMERO_DOCUMENTO").SetAsInteger(imp.Form->NumeroDocumento);
    if (modo != TCarimboLotes::clClausulaIn) {
        q.ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(imp.Relatorio().FieldByName("SEQUENCIAL_PEDIDO").AsInteger());
        q.ParamByName("SEQUENCIAL_PRODUTO").SetAsInteger(imp.Relatorio().FieldByName("SEQUENCIAL_PRODUTO").AsInteger());
    }
    if (!imp.Form->AdiaCarimbos) {
        q.ExecSQL();
        return;
    }
    // The host writes the stamps once the output exists: the lots the block would stamp are
    // read now (key 0 and the current item are what they are now), none is written.
    const std::string bloco = q.SQL().text();
    const std::size_t inicio = bloco.find("(SELECT ");
    const std::size_t fim = bloco.find(") LOOP");
    db::Query lotes(kDataBase);
    lotes.SQL().add(bloco.substr(inicio + 1, fim - inicio - 1));
    if (modo != TCarimboLotes::clClausulaIn) {
        lotes.ParamByName("SEQUENCIAL_PEDIDO") = q.ParamByName("SEQUENCIAL_PEDIDO").Value();
        lotes.ParamByName("SEQUENCIAL_PRODUTO") = q.ParamByName("SEQUENCIAL_PRODUTO").Value();
    }
    lotes.Open();
    const std::string tipo = q.ParamByName("TIPO_DOCUMENTO").AsString();
    const int numero = static_cast<int>(q.ParamByName("NUMERO_DOCUMENTO").AsInteger());
    for (; !lotes.Eof(); lotes.Next()) imp.Form->Carimbos.push_back({lotes.Fields(0).AsFloat(), tipo, numero});
}

namespace {

// Where a text's ink begins and how wide its characters are, in inches from column 1.
struct Tinta {
    double inicio = 0;
    double largura = 0;
};
Tinta TintaDe(const print::RowColumnPrinter& rd, int coluna, const std::string& texto, print::FontSet fonte) {
    const double ch = 1.0 / print::CharsPerInch(fonte, rd.FonteTamanhoPadrao);
    const std::size_t brancos = texto.find_first_not_of(' ');
    return {(coluna - 1) / print::CharsPerInch(rd.FonteTamanhoPadrao) + (brancos == std::string::npos ? 0 : brancos) * ch, ch};
}

// An item value that would run into the next value of its line is cut at the last word that
// ends a blank short of it: a long description never loses letters under the weight's figures.
std::string CortaTexto(const std::string& texto, const Tinta& inicio, double limite) {
    const double folga = 1e-9;
    int cabem = static_cast<int>(std::floor((limite - inicio.inicio) / inicio.largura + folga)) - 1;  // a blank before the next
    if (cabem >= Texto::Tamanho(texto)) return texto;
    if (cabem <= 0) return std::string();
    const std::string parte = Texto::Copia(texto, 1, cabem + 1);
    const std::size_t blank = parte.rfind(' ');
    std::string cortado = blank != std::string::npos && blank > 0 ? parte.substr(0, blank) : Texto::Copia(texto, 1, cabem);
    while (!cortado.empty() && cortado.back() == ' ') cortado.pop_back();
    return cortado;
}

}  // namespace

void ImprimePosicoes(TImpressao& imp, TPosicoes posicoes, int colunaBase, int linhaAtual) {
    struct Valor {
        const TPosicaoValor* p;
        int linha;
        std::string texto;
    };
    std::vector<Valor> valores;
    for (const TPosicaoValor& p : posicoes) {
        if (p.Condicao && !p.Condicao(imp)) continue;
        valores.push_back({&p, p.Linha ? p.Linha : linhaAtual, p.Conteudo(imp)});
    }
    // The item line's values stand in columns of their own.
    for (std::size_t a = 0; a < valores.size(); ++a) {
        if (valores[a].p->Linha) continue;
        const Tinta ta = TintaDe(*imp.Rd, valores[a].p->Coluna + colunaBase, "", valores[a].p->Fonte);
        double limite = 1e9;
        for (std::size_t b = 0; b < valores.size(); ++b) {
            if (b == a || valores[b].p->Linha || valores[b].p->Coluna <= valores[a].p->Coluna) continue;
            if (valores[b].texto.find_first_not_of(' ') == std::string::npos) continue;
            limite = std::min(limite, TintaDe(*imp.Rd, valores[b].p->Coluna + colunaBase, valores[b].texto, valores[b].p->Fonte).inicio);
        }
        if (limite < 1e9) valores[a].texto = CortaTexto(valores[a].texto, ta, limite);
    }
    for (const Valor& v : valores) {
        const TPosicaoValor& p = *v.p;
        if (p.Fonte.Empty())
            imp.Rd->Imp(v.linha, p.Coluna + colunaBase, v.texto);
        else
            imp.Rd->ImpF(v.linha, p.Coluna + colunaBase, v.texto, p.Fonte);
    }
}

std::string Edit(const ui::Edit* e) { return e->Text(); }

void LeCabecalho(TImpressao& imp) {
    TF_CertificadoInspecao& f = *imp.Form;
    const TLayoutDocumentoSanitario& l = *imp.Layout;
    auto editOuCampo = [&](ui::Edit* e, const char* campo) {
        const std::string t = e->Text();
        return Texto::Apara(t).empty() ? imp.Campo(campo) : t;
    };
    imp.ConsignatarioCabecalho = editOuCampo(f.edit_consignatario, "CONSIGNATARIO");
    imp.EmbarcadorCabecalho = editOuCampo(f.edit_embarcador, "EMBARCADOR");
    if (!(l.RegrasEspeciais & TRegraEspecial::reRemetenteFixo))
        imp.RemetenteCabecalho = editOuCampo(f.edit_remetente, "REMETENTE");
    if ((l.RegrasEspeciais & TRegraEspecial::reEmbarcadorPorEmpresa) && imp.Produto == TVarianteProduto::vpNaoComestivel) {
        const double empresa = imp.CampoNumero("CODIGO_EMPRESA");
        if (empresa == 2) imp.EmbarcadorCabecalho = "FRIGORIFICO PALMIRO S/A";
        else if (empresa == 6) imp.EmbarcadorCabecalho = "IND. COM. ALIM. SELVANTO LTDA";
    }
    const core::DateTime digitada = f.edit_data_emissao->Date();
    if (digitada.value > 0) {
        imp.DataEmissao = digitada;
        return;
    }
    switch (l.OrigemDataEmissao) {
    case TOrigemData::odPrimeiraLinha: imp.DataEmissao = imp.Relatorio().FieldByName("DATA_EMISSAO").AsDateTime(); break;
    case TOrigemData::odHoje: imp.DataEmissao = Hoje(); break;
    case TOrigemData::odServidor: imp.DataEmissao = RetornaDataServidor(); break;
    case TOrigemData::odFaturamento: imp.DataEmissao = Hoje(); break;  // the sheet's own reader replaces it
    }
}

std::string ComporObservacao(const TImpressao& imp) {
    const std::string memo = Motor::TextoMemo(*imp.Form->Memo1);
    const std::string obs = imp.Campo("OBSERVACAO_CERTIFICADO");
    switch (imp.Layout->RegraObservacao.ComposicaoObservacao) {
    case TComposicaoObservacao::coMemoAparadoMaisCertificado: return Texto::Apara(Texto::Apara(memo) + " " + obs);
    case TComposicaoObservacao::coMemoMaisCertificado: return Texto::Apara(memo + " " + obs);
    case TComposicaoObservacao::coMemo: return Texto::Apara(memo);
    }
    return {};
}

std::string ProximoTrechoObservacao(TImpressao& imp, std::string& texto, int largura) {
    std::string linha = Texto::Copia(texto, 1, largura);
    texto = Texto::Apaga(texto, largura);
    return imp.Form->RetiraQuebraLinha(Texto::Apara(linha));
}

std::string CortaAntesDe(const print::RowColumnPrinter& rd, int coluna, const std::string& texto, print::FontSet fonte,
                         int colunaSeguinte, const std::string& seguinte, print::FontSet fonteSeguinte) {
    if (seguinte.find_first_not_of(' ') == std::string::npos) return texto;
    return CortaTexto(texto, TintaDe(rd, coluna, "", fonte), TintaDe(rd, colunaSeguinte, seguinte, fonteSeguinte).inicio);
}

int ColunaLivre(const print::RowColumnPrinter& rd, int linha, int coluna, const std::string& texto, print::FontSet fonte) {
    if (!rd.Aberto() || rd.Trabalho().pages.empty()) return coluna;
    const double passo = 1.0 / print::CharsPerInch(rd.FonteTamanhoPadrao);
    const double ch = 1.0 / print::CharsPerInch(fonte, rd.FonteTamanhoPadrao);
    const std::size_t inicioTexto = texto.find_first_not_of(' ');
    if (inicioTexto == std::string::npos) return coluna;
    const std::size_t fimTexto = texto.find_last_not_of(' ');
    const print::Page& pagina = rd.Trabalho().pages.back();
    int c = coluna;
    for (int voltas = 0; voltas < 16; ++voltas) {
        const double de = (c - 1) * passo + inicioTexto * ch - ch;  // a blank before
        const double ate = (c - 1) * passo + (fimTexto + 1) * ch + ch;  // and after
        double fim = -1;
        for (const print::PlacedText& t : pagina.texts) {
            if (t.row != linha) continue;
            const std::size_t a = t.text.find_first_not_of(' ');
            if (a == std::string::npos) continue;
            const std::size_t b = t.text.find_last_not_of(' ');
            const double tch = 1.0 / print::CharsPerInch(t.font, rd.FonteTamanhoPadrao);
            const double tde = (t.column - 1) * passo + Texto::Tamanho(t.text.substr(0, a)) * tch;
            const double tate = (t.column - 1) * passo + Texto::Tamanho(t.text.substr(0, b + 1)) * tch;
            if (tate > de + 1e-9 && tde < ate - 1e-9) fim = std::max(fim, tate);
        }
        if (fim < 0) return c;
        // The text's first character a blank after the ink it met.
        const int proxima = static_cast<int>(std::ceil((fim + ch - inicioTexto * ch) / passo - 1e-9)) + 1;
        if (proxima <= c || proxima > rd.TamanhoQteColunas) return coluna;
        c = proxima;
    }
    return coluna;
}

bool DiversosNosItens(TImpressao& imp) {
    db::Query& q = imp.Relatorio();
    if (imp.Form->QuantidadePedidos <= 1 || q.IsEmpty()) return false;
    const bool fim = q.Eof();
    const int registro = q.RecNo();
    q.First();
    const std::string consignatario = q.FieldByName("CONSIGNATARIO").AsString();
    const std::string destino = q.FieldByName("DESTINO").AsString();
    bool diversos = false;
    for (q.Next(); !q.Eof() && !diversos; q.Next())
        diversos = q.FieldByName("CONSIGNATARIO").AsString() != consignatario && q.FieldByName("DESTINO").AsString() != destino;
    if (fim) {
        q.Last();
        q.Next();
    } else {
        q.SetRecNo(registro);
    }
    return diversos;
}

}  // namespace Motor

// ---- shared values ----

namespace Valores {

std::string FormataPeso(double v) { return core::FormatFloat(",0.000", v); }
std::string FormataQuantidade(double v) { return core::FormatFloat(",0.00", v); }
std::string Peso15(double v) { return AlinhaDireita(FormataPeso(v), 15); }
std::string Quantidade10(double v) { return AlinhaDireita(FormataQuantidade(v), 10); }
// An exact sum has at most four decimals, so its binary form's 15 digits are its own.
std::string FormataPeso(core::Currency v) { return FormataPeso(v.toDouble()); }
std::string FormataQuantidade(core::Currency v) { return FormataQuantidade(v.toDouble()); }
std::string Peso15(core::Currency v) { return AlinhaDireita(FormataPeso(v), 15); }
std::string Quantidade10(core::Currency v) { return AlinhaDireita(FormataQuantidade(v), 10); }
std::string Dia(core::DateTime d) { return core::FormatDateTime("dd", d); }
std::string Mes(core::DateTime d) { return NomeMes(static_cast<std::uint8_t>(DecompoeDataHora(d).Mes)); }
std::string Ano4(core::DateTime d) { return core::FormatDateTime("yyyy", d); }
std::string Ano2(core::DateTime d) { return core::FormatDateTime("yy", d); }

std::string HoraLacre(const TImpressao& imp) {
    const core::DateTime t = imp.Form->AdrockDateTimeEdit3->Time();
    return t.value == 0 ? std::string() : core::TimeToStr(t);
}

double Vias(const TImpressao& imp) { return imp.Form->edVias->Value(); }

std::string DESCRICAO(const TImpressao& i) { return i.Campo("DESCRICAO"); }
std::string PESO(const TImpressao& i) { return Peso15(i.CampoNumero("PESO")); }
std::string QUANTIDADE(const TImpressao& i) { return Quantidade10(i.CampoNumero("QUANTIDADE")); }
std::string NATUREZA_VOLUME(const TImpressao& i) { return i.Campo("NATUREZA_VOLUME"); }
std::string NUMERO_LACRE(const TImpressao& i) { return i.Campo("NUMERO_LACRE"); }
std::string NOTAS(const TImpressao& i) { return i.Campo("NOTAS"); }
std::string DESTINO(const TImpressao& i) { return i.Campo("DESTINO"); }
std::string MEIO_TRANSPORTE(const TImpressao& i) { return i.Campo("MEIO_TRANSPORTE"); }
std::string PLACA_VEICULO(const TImpressao& i) { return i.Campo("PLACA_VEICULO"); }
std::string Serie(const TImpressao& i) { return i.Form->edSerie->Text(); }
std::string Graus(const TImpressao& i) { return i.Form->edGrau1->Text() + " " + i.Form->edGrau2->Text(); }
std::string PesoPagina(const TImpressao& i) { return Peso15(i.PesoPagina); }
std::string QuantidadePagina(const TImpressao& i) { return Quantidade10(i.QuantidadePagina); }

std::string NotasImpressas(const TImpressao& i) {
    const std::string e = i.Form->edit_notas->Text();
    return e.empty() ? i.Campo("NOTAS") : e;
}

std::string GrausImpressos(const TImpressao& i) { return Graus(i); }
bool GrausInformados(const TImpressao& i) { return i.Form->edGrau1->Text() != "0"; }

bool Transferencia(const TImpressao& i) { return i.Form->CheckBox2->Checked(); }
bool SemTransferencia(const TImpressao& i) { return !Transferencia(i); }
bool ComDiversos(const TImpressao& i) { return i.Form->Diversos; }
bool SemDiversos(const TImpressao& i) { return !i.Form->Diversos; }

std::string PontoEmbarqueImpresso(const TImpressao& i) {
    return Transferencia(i) ? i.Form->edtPontoEmbarque->Text() : i.Campo("PONTO_EMBARQUE");
}
std::string RemetenteImpresso(const TImpressao& i) {
    return Transferencia(i) ? i.Form->edtRemetente->Text() : i.RemetenteCabecalho;
}
std::string MarcaImpressa(const TImpressao& i) { return Transferencia(i) ? i.Form->edtMarca->Text() : i.Campo("MARCA"); }
std::string EmbarcadorImpresso(const TImpressao& i) {
    return Transferencia(i) ? i.Form->edtEmbarcador->Text() : i.EmbarcadorCabecalho;
}

std::string ConsignatarioImpresso(const TImpressao& i) {
    const std::string e = i.Form->edit_consignatario->Text();
    if (!e.empty()) return e;
    if (i.Form->Diversos) return "DIVERSOS";
    return i.ConsignatarioCabecalho;
}

std::string DestinoImpresso(const TImpressao& i) {
    const std::string e = i.Form->edit_destino->Text();
    if (!e.empty()) return e;
    if (i.Form->Diversos) return "DIVERSOS";
    return i.Campo("DESTINO");
}

std::string OrigemImpressa(const TImpressao& i) {
    if (Transferencia(i)) return i.Form->edtEstabelecimentoOrigem->Text();
    const std::string origem = i.Campo("ESTABELECIMENTO_ORIGEM");
    if (!origem.empty()) return origem;
    const std::string sif = i.Form->EdtSIF->Text();
    if (!Texto::Apara(sif).empty()) return "SIF - " + sif;
    return "SIF - " + i.Campo("SIF");
}

std::string HoraLacreImpressa(const TImpressao& i) { return HoraLacre(i); }
bool TemHoraLacre(const TImpressao& i) { return i.Form->AdrockDateTimeEdit3->Time().value != 0; }
bool SemHoraLacre(const TImpressao& i) { return !TemHoraLacre(i); }

std::string ViasImpressas(const TImpressao& i) { return core::FormatFloat("00", Vias(i)); }
bool TemVias(const TImpressao& i) { return Vias(i) > 0; }

std::string CidadeData(const TImpressao& i) {
    return AlinhaDireita(i.Form->Q_Empresa->FieldByName("CIDADE").AsString(), 30);
}
std::string DiaEmissao(const TImpressao& i) { return Dia(i.DataEmissao); }
std::string MesEmissao(const TImpressao& i) { return Mes(i.DataEmissao); }
std::string AnoEmissao(const TImpressao& i) { return Ano4(i.DataEmissao); }
std::string AnoEmissao2(const TImpressao& i) { return Ano2(i.DataEmissao); }
std::string DiaHoje(const TImpressao&) { return Dia(Motor::Hoje()); }
std::string MesHoje(const TImpressao&) { return Mes(Motor::Hoje()); }
std::string AnoHoje2(const TImpressao&) { return Ano2(Motor::Hoje()); }

}  // namespace Valores

// ---- the engine ----

void ImprimirDocumentoSanitario(void* Contexto, const TLayoutDocumentoSanitario& Layout) {
    if (!Contexto) throw core::Exception("Impressão " + std::string(Layout.NomeExportacao) + ": formulário não informado.");
    TImpressao imp;
    imp.Layout = &Layout;
    if (Layout.Formulario == TFormularioDocumento::fdAvulso) {
        imp.Avulsa = *static_cast<TF_CertificadoInspecaoAvulsa**>(Contexto);
        if (!imp.Avulsa) throw core::Exception("Impressão " + std::string(Layout.NomeExportacao) + ": formulário não informado.");
        imp.Rd = imp.Avulsa->RDprint1;
    } else {
        imp.Form = *static_cast<TF_CertificadoInspecao**>(Contexto);
        if (!imp.Form) throw core::Exception("Impressão " + std::string(Layout.NomeExportacao) + ": formulário não informado.");
        imp.Rd = Layout.ComponenteImpressao == TComponenteImpressao::ciRDprint2 ? imp.Form->RDprint2 : imp.Form->RDprint1;
    }
    Layout.Driver(imp);
}
