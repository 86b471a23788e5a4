// The slip forms: one A4 page of stacked parts (delivery receipt, payer's receipt, registration
// slip, compensation slip), each a list of named elements at positions in 96-dpi pixels. The
// preparations fill the elements by name; Desenhar lays the enabled parts out and paints them.
#pragma once
#include <QImage>
#include <string>
#include <vector>

class QPainter;

namespace bankslip {

enum class TipoElemento { Rotulo, Memo, Imagem, Linha, Pontilhado };

struct Elemento {
    std::string nome;
    TipoElemento tipo = TipoElemento::Rotulo;
    int x = 0, y = 0, w = 0, h = 0;  // a line runs from (x, y) to (x + w, y + h)
    double pontos = 6;
    bool negrito = false;
    int alinhamento = 0;  // Qt::Alignment flags
    std::string texto;
    std::vector<std::string> linhas;
    QImage imagem;
    bool visivel = true;
    bool opaco = false;  // bank-name labels hide what lies behind them
    int camada = 0;      // higher paints later (in front)
    bool barras = false; // a bar code: every module drawn at the same whole number of pixels
};

struct Parte {
    std::string nome;
    int topo = 0;
    int altura = 0;
    bool habilitada = true;
    std::vector<Elemento> elementos;
};

enum class ModeloBoleto { Padrao, Banestes, Caixa, SemRegistro };

class FormBoleto {
public:
    static constexpr int kLarguraPagina = 794;   // A4 at 96 dpi
    static constexpr int kAlturaPagina = 1123;
    static constexpr int kEsquerda = 38;

    explicit FormBoleto(ModeloBoleto modelo);

    ModeloBoleto modelo() const { return modelo_; }
    std::string TituloRelatorio;

    Elemento* Achar(const std::string& nome);
    // Setters that ignore names the form does not carry (variants lack some elements).
    void Texto(const std::string& nome, const std::string& texto);
    std::string TextoDe(const std::string& nome);
    void Visivel(const std::string& nome, bool visivel);
    void Fonte(const std::string& nome, double pontos);
    void Posicao(const std::string& nome, int x, int y);
    void Linhas(const std::string& nome, const std::vector<std::string>& linhas);
    void Figura(const std::string& nome, const QImage& imagem);
    Parte* AcharParte(const std::string& nome);

    // Where a part lands once disabled parts have given up their room: its page (from 0) and
    // its top on that page. A part that does not fit below the one before starts a new page.
    struct Lugar { int pagina = -1; int topo = 0; };
    Lugar Disposicao(const std::string& parte) const;
    int TopoDisposto(const std::string& parte) const { return Disposicao(parte).topo; }
    int Paginas() const;
    // Paints one page in form pixels; the caller scales the painter to its device.
    void Desenhar(QPainter& p, int pagina = 0) const;

private:
    ModeloBoleto modelo_;
    std::vector<Parte> partes_;
};

// Painting text needs a GUI application; the process has one, made by whoever needs it first.
void GarantirAplicacao();

// Our own neutral bank mark: the bank code and short name in a framed box (about 132 x 32).
QImage LogoBanco(const std::string& codigo);

}  // namespace bankslip
