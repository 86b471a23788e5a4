// Enumerations of the bank slip engine. Ordinals travel inside the engine; files carry codes.
#pragma once

namespace bankslip {

// A new TgbPessoa starts as tiPessoaFisica, so a person whose type nobody set does not read as
// tiOutro.
enum TTipoInscricao { tiPessoaFisica, tiPessoaJuridica, tiOutro };
// Yes is 0 and no is 1, here and in the next two enumerations. A value tested as a plain condition
// therefore gives the opposite answer: compare it with the enumerator.
enum TAceiteDocumento { adSim, adNao };
enum TImprimeComprovanteEntrega { aSim, aNao };
enum TImprimeFichaRegistro { tSim, tNao };
// The fixed underlying type gives every int a defined conversion, even one that names no
// enumerator. The other enumerations lack it, so a number's range must be checked before casting
// to them.
enum TEmissaoBoleto : int { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TLayoutArquivo { laCNAB240, laCNAB400, laOutro };
// Each test value lies two above its live counterpart: tmRemessa 0 and tmRemessaTeste 2, tmRetorno
// 1 and tmRetornoTeste 3.
enum TTipoMovimento { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

// edOutros is 25, not the last ordinal, so no single bound separates it from the named kinds.
enum TEspecieDocumento {
    edAluguel, edApoliceSeguro, edCheque, edContrato, edContribuicaoConfederativa, edCosseguros,
    edDividaAtivaEstado, edDividaAtivaMunicipio, edDividaAtivaUniao, edDuplicataMercantil,
    edDuplicataMercantialIndicacao, edDuplicataRural, edDuplicataServico,
    edDuplicataServicoIndicacao, edFatura, edLetraCambio, edMensalidadeEscolar,
    edNotaCreditoComercial, edNotaCreditoExportacao, edNotaCreditoIndustrial, edNotaCreditoRural,
    edNotaDebito, edNotaPromissoria, edNotaPromissoriaRural, edNotaSeguro, edOutros,
    edParcelaConsorcio, edRecibo, edTriplicataMercantil, edTriplicataServico, edWarrant
};

// Ordinals 0-13 are remittance requests, 14-70 what a return file reports.
enum TTipoOcorrencia {
    toRemessaRegistrar, toRemessaBaixar, toRemessaDebitarEmConta, toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento, toRemessaConcederDesconto, toRemessaCancelarDesconto,
    toRemessaAlterarVencimento, toRemessaProtestar, toRemessaCancelarInstrucaoProtesto,
    toRemessaDispensarJuros, toRemessaAlterarNomeEnderecoSacado, toRemessaAlterarNumeroControle,
    // The border between requests and reports: toRemessaOutrasOcorrencias is 13,
    // toRetornoRegistroConfirmado 14. A request added before it raises every return ordinal by
    // one.
    toRemessaOutrasOcorrencias, toRetornoRegistroConfirmado, toRetornoRegistroRecusado,
    toRetornoComandoRecusado, toRetornoLiquidado, toRetornoLiquidadoEmCartorio,
    toRetornoLiquidadoParcialmente, toRetornoLiquidadoSaldoRestante, toRetornoLiquidadoSemRegistro,
    toRetornoLiquidadoPorConta, toRetornoBaixaSolicitada, toRetornoBaixado,
    toRetornoBaixadoPorDevolucao, toRetornoBaixadoFrancoPagamento, toRetornoBaixaPorProtesto,
    toRetornoRecebimentoInstrucaoBaixar, toRetornoBaixaOuLiquidacaoEstornada, toRetornoTituloEmSer,
    // Receipt of an instruction and its effect are separate neighbours, here 31 and 32, so the
    // first alone does not mean the abatement was granted.
    toRetornoRecebimentoInstrucaoConcederAbatimento, toRetornoAbatimentoConcedido,
    toRetornoRecebimentoInstrucaoCancelarAbatimento, toRetornoAbatimentoCancelado,
    toRetornoRecebimentoInstrucaoConcederDesconto, toRetornoDescontoConcedido,
    toRetornoRecebimentoInstrucaoCancelarDesconto, toRetornoDescontoCancelado,
    toRetornoRecebimentoInstrucaoAlterarDados, toRetornoDadosAlterados,
    toRetornoRecebimentoInstrucaoAlterarVencimento, toRetornoVencimentoAlterado,
    toRetornoAlteracaoDadosNovaEntrada, toRetornoAlteracaoDadosBaixa,
    toRetornoRecebimentoInstrucaoProtestar, toRetornoProtestado,
    toRetornoRecebimentoInstrucaoSustarProtesto, toRetornoProtestoSustado,
    toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, toRetornoDebitoEmConta,
    toRetornoRecebimentoInstrucaoAlterarNomeSacado, toRetornoNomeSacadoAlterado,
    toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, toRetornoEnderecoSacadoAlterado,
    toRetornoEncaminhadoACartorio, toRetornoRetiradoDeCartorio,
    toRetornoRecebimentoInstrucaoDispensarJuros, toRetornoJurosDispensados,
    toRetornoManutencaoTituloVencido, toRetornoRecebimentoInstrucaoAlterarTipoCobranca,
    toRetornoTipoCobrancaAlterado, toRetornoDespesasProtesto, toRetornoDespesasSustacaoProtesto,
    toRetornoDebitoCustasAntecipadas, toRetornoCustasCartorioDistribuidor, toRetornoCustasEdital,
    toRetornoProtestoOuSustacaoEstornado, toRetornoDebitoTarifas, toRetornoAcertoDepositaria,
    toRetornoOutrasOcorrencias
};

}  // namespace bankslip
