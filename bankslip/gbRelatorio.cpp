// The collection as a plain-text report: a file header, then one block per title.
#include "bankslip/gbBancos.h"
#include "bankslip/gbCobranca.h"
#include "bankslip/gbTexto.h"
#include "platform/core/DateTime.h"

namespace bankslip {

namespace {

std::string Valor(core::Currency v) { return v.toString(2, true); }
std::string Data(core::DateTime d) { return core::DateToStr(d); }
bool Preenchido(const std::string& s) { return !Trim(s).empty(); }

const char* TextoOcorrencia(TTipoOcorrencia o) {
    switch (o) {
        case toRemessaRegistrar: return "Registrar o título no banco";
        case toRemessaBaixar: return "Baixar o título no banco";
        case toRemessaDebitarEmConta: return "Debitar em conta";
        case toRemessaConcederAbatimento: return "Conceder abatimento";
        case toRemessaCancelarAbatimento: return "Cancelar abatimento";
        case toRemessaConcederDesconto: return "Conceder desconto";
        case toRemessaCancelarDesconto: return "Cancelar desconto";
        case toRemessaAlterarVencimento: return "Alterar vencimento";
        case toRemessaProtestar: return "Protestar o título";
        case toRemessaCancelarInstrucaoProtesto: return "Cancelar instrução de protesto";
        case toRemessaDispensarJuros: return "Dispensar juros";
        case toRemessaAlterarNomeEnderecoSacado: return "Alterar nome e endereço do sacado";
        case toRemessaOutrasOcorrencias: return "Outras ocorrências de remessa";
        case toRetornoRegistroConfirmado: return "Registro do título foi confirmado";
        case toRetornoRegistroRecusado: return "Registro do título foi recusado";
        case toRetornoComandoRecusado: return "Comando recusado";
        case toRetornoLiquidado: return "O título foi liquidado";
        case toRetornoBaixado: return "O título foi baixado";
        case toRetornoRecebimentoInstrucaoBaixar: return "Recebimento de instrução para baixar título";
        case toRetornoBaixaOuLiquidacaoEstornada: return "Baixa / liquidação estornada";
        case toRetornoTituloEmSer: return "Título em ser";
        case toRetornoRecebimentoInstrucaoConcederAbatimento: return "Recebimento de instrução para conceder abatimento";
        case toRetornoAbatimentoConcedido: return "Abatimento concedido";
        case toRetornoRecebimentoInstrucaoCancelarAbatimento: return "Recebimento de instrução para cancelar abatimento";
        case toRetornoAbatimentoCancelado: return "Abatimento cancelado";
        case toRetornoRecebimentoInstrucaoConcederDesconto: return "Recebimento de instrução para conceder desconto";
        case toRetornoDescontoConcedido: return "Desconto concedido";
        case toRetornoRecebimentoInstrucaoCancelarDesconto: return "Recebimento de instrução para cancelar desconto";
        case toRetornoDescontoCancelado: return "Desconto cancelado";
        case toRetornoRecebimentoInstrucaoAlterarDados: return "Recebimento de instrução para alterar dados";
        case toRetornoDadosAlterados: return "Dados alterados";
        case toRetornoRecebimentoInstrucaoAlterarVencimento: return "Recebimento de instrução para alterar vencimento";
        case toRetornoVencimentoAlterado: return "Vencimento alterado";
        case toRetornoRecebimentoInstrucaoProtestar: return "Recebimento de instrução para protestar título";
        case toRetornoProtestado: return "Título protestado";
        case toRetornoRecebimentoInstrucaoSustarProtesto: return "Recebimento de instrução para sustar protesto";
        case toRetornoProtestoSustado: return "Protesto sustado";
        case toRetornoDebitoEmConta: return "Debitado em conta";
        case toRetornoRecebimentoInstrucaoAlterarNomeSacado: return "Recebimento de instrução para alterar nome do sacado";
        case toRetornoNomeSacadoAlterado: return "Nome do sacado alterado";
        case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado: return "Recebimento instrução para alterar endereço do sacado";
        case toRetornoEnderecoSacadoAlterado: return "Endereço do sacado alterado";
        case toRetornoEncaminhadoACartorio: return "Título encaminhado para cartório";
        case toRetornoRetiradoDeCartorio: return "Título retirado do cartório";
        case toRetornoRecebimentoInstrucaoDispensarJuros: return "Recebimento de instrucão para dispensar juros";
        case toRetornoJurosDispensados: return "Juros dispensados";
        case toRetornoManutencaoTituloVencido: return "Manutenção de título vencido";
        case toRetornoRecebimentoInstrucaoAlterarTipoCobranca: return "Recebimento de instrução para alterar tipo de cobrança";
        case toRetornoTipoCobrancaAlterado: return "Tipo de cobrança alterado";
        case toRetornoDespesasProtesto: return "Despesas com protesto";
        case toRetornoDespesasSustacaoProtesto: return "Despesas com sustação de protesto";
        case toRetornoProtestoOuSustacaoEstornado: return "Protesto ou sustação estornado";
        case toRetornoDebitoTarifas: return "Débito de tarifas";
        case toRetornoOutrasOcorrencias: return "Outra ocorrência de retorno";
        default: return "Outra ocorrência não identificada";
    }
}

void LinhasPessoa(std::vector<std::string>& r, const TgbPessoa& p) {
    switch (p.TipoInscricao) {
        case tiPessoaFisica:
            r.push_back(" Nome / CPF      : " + p.Nome + " / " +
                        FormatarMascara("!###\\.###\\.###\\.###\\-##;0; ", p.NumeroCPFCGC));
            break;
        case tiPessoaJuridica:
            r.push_back(" Nome / CNPJ     : " + p.Nome + " / " +
                        FormatarMascara("!##\\.###\\.###\\/####\\-##;0; ", p.NumeroCPFCGC));
            break;
        case tiOutro:
            r.push_back(" Nome / Inscrição: " + p.Nome + " / " + p.NumeroCPFCGC);
            break;
    }
    const auto& e = p.Endereco;
    if (Preenchido(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado.str() + e.CEP.str()))
        r.push_back(" Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro +
                    " - " + e.Cidade + " - " + e.Estado.str() + " - " +
                    FormatarMascara("#####\\-##;0; ", e.CEP));
    const auto& cb = *p.ContaBancaria;
    if (Preenchido(cb.Banco.Codigo()))
        r.push_back(" Banco/Ag./Conta : " + cb.Banco.Codigo() + "-" + cb.Banco.Digito() + " - " + cb.Banco.Nome() +
                    " / " + Trim(cb.CodigoAgencia) + " / " + Trim(cb.NumeroConta) + "-" + Trim(cb.DigitoConta));
}

void LinhasTitulo(std::vector<std::string>& r, const TgbTitulo& t) {
    r.emplace_back();
    r.push_back(std::string("Tipo ocorrência  : ") + TextoOcorrencia(t.TipoOcorrencia));
    if (Preenchido(t.MotivoRejeicaoComando)) r.push_back("Motivo rejeição  : " + t.MotivoRejeicaoComando);
    if (Preenchido(t.SeuNumero)) r.push_back("Seu número       : " + t.SeuNumero);
    if (Preenchido(t.NossoNumero)) {
        std::string l = "Nosso número     : " + t.NossoNumero;
        if (t.Cedente->ContaBancaria->ImprimirDigitoBoleto == 1) l += "-" + t.CalcularDigitoNossoNumero();
        r.push_back(l);
    }
    if (Preenchido(t.Carteira)) r.push_back("Carteira         : " + t.Carteira);
    if (Preenchido(t.NumeroDocumento)) r.push_back("Número documento : " + t.NumeroDocumento);
    if (t.DataDocumento.value != 0) r.push_back("Data documento   : " + Data(t.DataDocumento));
    if (t.DataVencimento.value != 0) r.push_back("Data vencimento  : " + Data(t.DataVencimento));
    if (t.DataOcorrencia.value != 0) r.push_back("Data ocorrência  : " + Data(t.DataOcorrencia));
    if (t.DataCredito.value != 0) r.push_back("Data crédito     : " + Data(t.DataCredito));
    r.push_back("Valor documento  : " + Valor(t.ValorDocumento));
    const core::Currency zero;
    if (t.ValorDespesaCobranca > zero) r.push_back("Despesa cobrança : " + Valor(t.ValorDespesaCobranca));
    if (t.DataAbatimento.value != 0) r.push_back("Abatimento até   : " + Data(t.DataAbatimento));
    if (t.ValorAbatimento > zero) r.push_back("Valor abatimento : " + Valor(t.ValorAbatimento));
    if (t.ValorDesconto > zero) {
        if (t.DataDesconto.value != 0) {
            r.push_back("Desconto até     : " + Data(t.DataDesconto));
            r.push_back("Vr. desconto/dia : " + Valor(t.ValorDesconto));
        } else {
            r.push_back("Valor desconto   : " + Valor(t.ValorDesconto));
        }
    }
    if (t.ValorMoraJuros > zero) {
        if (t.DataMoraJuros.value != 0) {
            r.push_back("Juros a partir de: " + Data(t.DataMoraJuros));
            r.push_back("Valor juros/dia  : " + Valor(t.ValorMoraJuros));
        } else {
            r.push_back("Valor mora/juros : " + Valor(t.ValorMoraJuros));
        }
    }
    if (t.ValorOutrosCreditos > zero) r.push_back("Outros acréscimos: " + Valor(t.ValorOutrosCreditos));
    if (t.ValorIOF > zero) r.push_back("Valor IOF        : " + Valor(t.ValorIOF));
    if (t.DataCredito.value != 0)
        r.push_back("Valor do crédito : " + Valor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento -
                                                  t.ValorDesconto + t.ValorMoraJuros + t.ValorOutrosCreditos -
                                                  t.ValorOutrasDespesas));
    if (t.DataProtesto.value != 0) r.push_back("Protestar em     : " + Data(t.DataProtesto));
    if (t.DataBaixa.value != 0) r.push_back("Baixar em        : " + Data(t.DataBaixa));
    r.emplace_back("CEDENTE");
    LinhasPessoa(r, *t.Cedente);
    if (Preenchido(t.Cedente->CodigoCedente + t.Cedente->DigitoCodigoCedente))
        r.push_back(" Código cedente  : " + Trim(t.Cedente->CodigoCedente) + "-" + Trim(t.Cedente->DigitoCodigoCedente));
    r.emplace_back("SACADO");
    LinhasPessoa(r, *t.Sacado);
    std::string instrucoes;
    for (std::size_t i = 0; i < t.Instrucoes.size(); ++i) {
        if (i) instrucoes += "\n";
        instrucoes += t.Instrucoes[i];
    }
    if (Preenchido(instrucoes)) {
        r.emplace_back("<INSTRUÇÕES>     :");
        r.push_back(instrucoes);
    }
    r.emplace_back();
    r.emplace_back(80, '-');
}

}  // namespace

std::vector<std::string> TgbCobranca::GerarRelatorio() const {
    std::vector<std::string> r;
    r.emplace_back(80, '=');
    r.emplace_back();
    r.push_back("Nome do arquivo  : " + NomeArquivo);
    r.push_back("Número do arquivo: " + std::to_string(NumeroArquivo));
    r.push_back("Data do arquivo  : " + core::DateTimeToStr(DataArquivo));
    switch (LayoutArquivo) {
        case laCNAB240: r.emplace_back("Layout do arquivo: CNAB240"); break;
        case laCNAB400: r.emplace_back("Layout do arquivo: CNAB400"); break;
        default: r.emplace_back("Layout do arquivo: Outro"); break;
    }
    switch (TipoMovimento) {
        case tmRemessa: r.emplace_back("Tipo de movimento: Remessa"); break;
        case tmRetorno: r.emplace_back("Tipo de movimento: Retorno"); break;
        case tmRemessaTeste: r.emplace_back("Tipo de movimento: Remessa - Teste"); break;
        case tmRetornoTeste: r.emplace_back("Tipo de movimento: Retorno - Teste"); break;
        default: r.emplace_back("Tipo de movimento: Outro"); break;
    }
    r.emplace_back();
    r.emplace_back(80, '=');
    for (int i = 0; i < Titulos.Count(); ++i) LinhasTitulo(r, Titulos[i]);
    return r;
}

}  // namespace bankslip
