// Slip output: preview, print, PDF file and page images of a title's slip.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bankslip/gbBancos.h"
#include "bankslip/gbPrepararBoleto.h"
#include "bankslip/gbTitulo.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PrivateDir.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/Translation.h"

namespace bankslip {

namespace {

struct FormPreparado {
    FormBoleto form;
    explicit FormPreparado(TgbTitulo& t, ModeloBoleto m) : form(m) { Preparar(t, form); }
};

// Every page of the form; a printer or PDF writer gets a new page between them.
void DesenharEm(QPagedPaintDevice& dispositivo, const FormBoleto& form, double escala) {
    QPainter p;
    if (!p.begin(&dispositivo)) throw core::Exception("Não foi possível iniciar a impressão do boleto");
    p.scale(escala, escala);
    for (int pagina = 0; pagina < form.Paginas(); ++pagina) {
        if (pagina > 0) dispositivo.newPage();
        form.Desenhar(p, pagina);
    }
    p.end();
}

void ImprimirForm(const FormBoleto& form) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setFullPage(true);
    impressora.setDocName(QString::fromStdString(form.TituloRelatorio));
    DesenharEm(impressora, form, impressora.resolution() / 96.0);
}

void VisualizarForm(const FormBoleto& form) {
    ui::RequireDisplay("preview of \"" + form.TituloRelatorio + "\"");
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setFullPage(true);
    ui::UseQtTranslations(ui::ActiveLanguage());
    QPrintPreviewDialog previa(&impressora);
    previa.setWindowTitle(QString::fromStdString(form.TituloRelatorio));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, [&form](QPrinter* p) {
        DesenharEm(*p, form, p->resolution() / 96.0);
    });
    previa.exec();
}

// Only letters, digits, hyphen and underscore reach a file name.
std::string ParteSegura(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (std::isalnum(c) || c == '-' || c == '_') out += static_cast<char>(c);
    return out;
}

// The user's own slip folder under the temporary folder.
std::string PastaBoletos() {
    std::string pasta = QDir::tempPath().toStdString() + "/corvanta-boletos-" + std::to_string(getuid());
    core::EnsurePrivateDir(pasta);
    return pasta;
}

// Creates the file exclusively; a name taken within the same second gets a counter.
std::pair<int, std::string> CriarArquivoExclusivo(const std::string& pasta, const std::string& base) {
    for (int n = 0; n < 10000; ++n) {
        std::string caminho = pasta + "/" + base + (n ? "_" + std::to_string(n) : "") + ".pdf";
        int fd = open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return {fd, caminho};
        if (errno != EEXIST) throw core::Exception("Não foi possível criar o arquivo " + caminho + ": " + std::strerror(errno));
    }
    throw core::Exception("Não foi possível criar o arquivo do boleto em " + pasta);
}

}  // namespace

std::string NomeArquivoPDF(const TgbTitulo& t) {
    std::string carimbo;
    for (char c : core::FormatDateTime("ddddd tt", core::Now()))
        if (c >= '0' && c <= '9') carimbo += c;
    return "Tit" + ParteSegura(t.NossoNumero) + ParteSegura(t.NumeroDocumento) + carimbo;
}

void TgbTitulo::Visualizar() {
    GarantirAplicacao();
    FormPreparado f(*this, ModeloDoTitulo(*this));
    VisualizarForm(f.form);
}

void TgbTitulo::Imprimir() {
    GarantirAplicacao();
    FormPreparado f(*this, ModeloDoTitulo(*this));
    ImprimirForm(f.form);
}

std::string TgbTitulo::GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                                std::vector<std::string>& MensagemInstrucao) {
    (void)OrigemGeracao;  // the printer choice is the user's: the PDF never goes through a printer
    GarantirAplicacao();
    std::string pasta = PastaBoletos();
    std::string base = NomeArquivoPDF(*this);
    FormPreparado f(*this, ModeloDoTitulo(*this));
    MensagemInstrucao.clear();
    if (auto* memo = f.form.Achar("txtInstrucoes")) MensagemInstrucao = memo->linhas;
    auto [fd, caminho] = CriarArquivoExclusivo(pasta, base);
    {
        QFile arquivo;
        if (!arquivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw core::Exception("Não foi possível gravar o arquivo " + caminho);
        }
        QPdfWriter pdf(&arquivo);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(96);
        pdf.setTitle(QString::fromStdString(f.form.TituloRelatorio));
        pdf.setCreator("Corvanta");
        DesenharEm(pdf, f.form, 1.0);
        arquivo.close();
        if (arquivo.error() != QFileDevice::NoError) throw core::Exception("Não foi possível gravar o arquivo " + caminho);
    }
    char op = Operacao.empty() ? '\0' : Operacao[0];
    if (op == 'I') ImprimirForm(f.form);
    else if (op == 'V') VisualizarForm(f.form);
    return caminho;
}

namespace {

QImage PretoEBranco(const QImage& imagem) {
    return imagem.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
}

}  // namespace

// Both images show the standard form, whatever the bank.
std::unique_ptr<QImage> TgbTitulo::ImagemBoleto() {
    FormBoleto form(ModeloBoleto::Padrao);
    PrepararBoleto(*this, form);
    QImage pagina(FormBoleto::kLarguraPagina, FormBoleto::kAlturaPagina, QImage::Format_RGB32);
    QPainter p(&pagina);
    form.Desenhar(p, 0);
    p.end();
    return std::make_unique<QImage>(PretoEBranco(pagina));
}

std::unique_ptr<QImage> TgbTitulo::ImagemFichaCompensacao() {
    FormBoleto form(ModeloBoleto::Padrao);
    PrepararBoleto(*this, form);
    // The cut follows where the compensation slip was laid out, whichever parts are enabled.
    const auto lugar = form.Disposicao("bandDetalhe");
    constexpr int kEsquerda = 35, kDireita = 762;
    const int w = FormBoleto::kLarguraPagina, h = FormBoleto::kAlturaPagina - lugar.topo;
    QImage ficha(w, h, QImage::Format_RGB32);
    // Columns 35-762 of the slip fill the image's width. The page is drawn at that scale rather
    // than its picture stretched, so the bars keep whole pixels and a scanner reads them.
    QPainter p(&ficha);
    p.scale(static_cast<double>(w) / (kDireita - kEsquerda), 1.0);
    p.translate(-kEsquerda, -lugar.topo);
    form.Desenhar(p, lugar.pagina);
    p.end();
    return std::make_unique<QImage>(PretoEBranco(ficha).convertToFormat(QImage::Format_RGB32));
}

}  // namespace bankslip
