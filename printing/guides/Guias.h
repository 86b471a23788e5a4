// The transit guide sheets, one accessor per print export, the guide routines the exports call,
// and the memo-lines flow of the guides (`TGuiaLinhas`, run by `DriverGuiaLinhas`).
#pragma once
#include <string>
#include <vector>

#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

// ---- sheets ----
const TLayoutDocumentoSanitario& LayoutGuiaMavesto();
const TLayoutDocumentoSanitario& LayoutGuiaTesvar();
const TLayoutDocumentoSanitario& LayoutGuiaMavestoNerib();
const TLayoutDocumentoSanitario& LayoutGuiaMavestoGaltera();
const TLayoutDocumentoSanitario& LayoutGuiaUlvora();
const TLayoutDocumentoSanitario& LayoutGuiaUlvoraNorte();
const TLayoutDocumentoSanitario& LayoutGuiaRostani();
const TLayoutDocumentoSanitario& LayoutGuiaPirvel();
const TLayoutDocumentoSanitario& LayoutGuiaLumbra();
const TLayoutDocumentoSanitario& LayoutGuiaJastel();
const TLayoutDocumentoSanitario& LayoutGuiaJastelPara();
const TLayoutDocumentoSanitario& LayoutGuiaQuelba();
const TLayoutDocumentoSanitario& LayoutGuiaHosmar();
const TLayoutDocumentoSanitario& LayoutGuiaHosmarIvreta();
const TLayoutDocumentoSanitario& LayoutGuiaGaltera();
const TLayoutDocumentoSanitario& LayoutGuiaFenWa();
const TLayoutDocumentoSanitario& LayoutGuiaEskaro();
const TLayoutDocumentoSanitario& LayoutGuiaTelvoriBeef();
const TLayoutDocumentoSanitario& LayoutGuiaAmbrelAlimentos();
const TLayoutDocumentoSanitario& LayoutGuiaAvulsoRostani();

// ---- settings of the plants' registration texts ----
// Pirvel's inspection registration text (label and number) as its frame prints it; the
// environment variable CORVANTA_GUIA_PIRVEL_REGISTRO replaces the deployment's default.
std::string RegistroInspecaoPirvel();
// The Lumbra plant's SIF number after "LUMBRA - S.I.F.: "; CORVANTA_GUIA_LUMBRA_SIF replaces it.
std::string SifLumbra();

// ---- the item query of the Ulvora guide ----
// The fixed reload text: the invoices of the orders of key 0 by product and composition line,
// with the invoice range ("101 a 104") and consignee and destination ("DIVERSOS" when they differ).
std::string TextoRecarregaRelatorio();
// Closes the query, puts the reload text in its SQL and opens it; the query keeps it.
void RecarregaRelatorio(db::Query& Q_Relatorio);

// ---- the memo-lines flow of the guides ----
// Items from the first item row; a frame and a new page whenever the item area is full (or,
// with `QuebraPorNota`, the invoice changes); a closing line; the observation line by line
// with a label on the first line of each page; the frame once more. The observation is built on
// a copy of the memo (`TImpressao::MemoImpressao`): the host's memo is never changed by the
// print, except where a sheet asks for its text back trimmed or joined, on every path.
struct TGuiaLinhas {
    int PrimeiraLinha = 0;
    int LinhasItens = 0;        // item lines before the frame
    int LinhasObservacao = 0;   // observation lines before the frame
    int LinhasFechamento = 0;   // page "not full" for the closing line (0: LinhasItens)
    TPasso Preparacao = nullptr;  // before First
    TPasso Cabecalho = nullptr;   // after First: header values and the memo copy
    bool Carimba = false;         // stamp the batches of key 0 once, when there are items
    bool Devolve = false;         // write the saved and accumulated fields after every item
    bool QuebraPorNota = false;
    const char* CampoQuantidade = "QUANTIDADE";  // what the page's quantity total sums
    TPasso MolduraNota = nullptr;  // the frame that closes an invoice
    TPasso Moldura = nullptr;      // the page frame
    TEnchimento Fechamento;        // the closing line
    // The observation lines, from imp.MemoImpressao.
    std::vector<std::string> (*Linhas)(TImpressao&) = nullptr;
    const char* Rotulo = "OBS:";
    int ColunaRotulo = 0;
    print::FontSet FonteRotulo;
    // The text of line j; false prints nothing (the row is still used).
    bool (*TextoLinha)(TImpressao&, const std::string& linha, int j, std::string& texto) = nullptr;
    int ColunaTexto = 0;
    // The line starts where the label ends on paper: a [normal] label on a 17 cpi page is wider
    // than its characters count in columns, and a line at ColunaTexto would cover its end.
    bool TextoAposRotulo = false;
    print::FontSet FonteTexto;
    // What the form gets back in Memo1 after the print, on every path: nullptr leaves it alone.
    std::string (*MemoDevolvido)(const std::string& salvo) = nullptr;
    TPasso Final = nullptr;  // after the last frame
    // Lines a page holds before the frame chosen at run time begins, when that frame begins
    // higher than LinhasItens allows for; nullptr: the counts above hold.
    int (*LinhasAntesDaMoldura)(const TImpressao&) = nullptr;
};

void DriverGuiaLinhas(TImpressao& imp);

// Lines of a text as a memo holds them: its line breaks; `largura` > 0 also wraps at blanks.
std::vector<std::string> LinhasDoTexto(const std::string& texto, int largura = 0);
