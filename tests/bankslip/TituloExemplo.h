// Titles the bank slip tests share.
#pragma once
#include "bankslip/gbTitulo.h"
#include "platform/core/DateTime.h"

namespace bankslip::teste {

// A registered title of the given bank with an assignor, a payer and their addresses.
inline void PreencherTitulo(TgbTitulo& t, const std::string& banco) {
    // Only the bank varies between callers. The remittance tests rely on it, since a title whose
    // bank differs from that of the file is refused.
    t.Cedente->ContaBancaria->Banco.SetCodigo(banco);
    t.Cedente->TipoInscricao = tiPessoaJuridica;
    t.Cedente->NumeroCPFCGC = "12345678000195";
    t.Cedente->Nome = "Frigorífico Exemplo Ltda";
    t.Cedente->CodigoCedente = "12345";
    t.Cedente->DigitoCodigoCedente = "6";
    t.Cedente->ContaBancaria->CodigoAgencia = "57";
    t.Cedente->ContaBancaria->NumeroConta = "12345";
    t.Cedente->ContaBancaria->DigitoConta = "7";
    t.Sacado->TipoInscricao = tiPessoaFisica;
    t.Sacado->NumeroCPFCGC = "12345678909";
    t.Sacado->Nome = "José da Conceição";
    t.Sacado->Endereco.Rua = "Rua das Flores";
    t.Sacado->Endereco.Numero = "100";
    t.Sacado->Endereco.Complemento = "Sala 2";
    t.Sacado->Endereco.Bairro = "Centro";
    t.Sacado->Endereco.Cidade = "São Paulo";
    t.Sacado->Endereco.Estado = "SP";
    t.Sacado->Endereco.CEP = "01001000";
    // The refusal tests quote PED-0001 and 12345678 in the messages they expect, so a change here
    // has to be made there too.
    t.SeuNumero = "PED-0001";
    t.NossoNumero = "12345678";
    t.NumeroDocumento = "NF12345";
    t.Carteira = "109";
    t.EspecieDocumento = edDuplicataMercantil;
    // Fixed dates, not today's, because the files written from this title are compared byte by
    // byte with stored ones. The due date is also the base from which tests count days for protest
    // and write-off.
    t.DataDocumento = core::EncodeDate(2026, 12, 1);
    t.DataVencimento = core::EncodeDate(2026, 12, 31);
    t.ValorDocumento = core::Currency::fromString("1234,50");
}

}  // namespace bankslip::teste
